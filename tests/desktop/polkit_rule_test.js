// The polkit rule of the service, run against a stand-in of polkit's rule
// interface: members of the tessary group may start, stop and restart
// Tessary.service and nothing else; everything else is left to polkit.
// Usage: node polkit_rule_test.js <rules file>
'use strict';
const fs = require('fs');

const Result = { YES: 'yes', NO: 'no', AUTH_ADMIN: 'auth_admin', NOT_HANDLED: null };
const rules = [];
const polkit = { Result, addRule: (rule) => rules.push(rule) };
new Function('polkit', fs.readFileSync(process.argv[2], 'utf8'))(polkit);

function decide(actionId, details, groups) {
    const action = { id: actionId, lookup: (key) => details[key] };
    const subject = { user: 'alice', isInGroup: (group) => groups.includes(group) };
    for (const rule of rules) {
        const result = rule(action, subject);
        if (result !== undefined && result !== null)
            return result;
    }
    return null;
}

const manageUnits = 'org.freedesktop.systemd1.manage-units';
const cases = [
    // action, unit, verb, groups, expected
    [manageUnits, 'Tessary.service', 'start', ['tessary'], 'yes'],
    [manageUnits, 'Tessary.service', 'stop', ['users', 'tessary'], 'yes'],
    [manageUnits, 'Tessary.service', 'restart', ['tessary'], 'yes'],
    [manageUnits, 'Tessary.service', 'reload', ['tessary'], null],
    [manageUnits, 'Tessary.service', 'try-restart', ['tessary'], null],
    [manageUnits, 'Tessary.service', 'start', ['users'], null],
    [manageUnits, 'tessary.service', 'start', ['tessary'], null],
    [manageUnits, 'Tessary.service.bak', 'start', ['tessary'], null],
    [manageUnits, 'ssh.service', 'stop', ['tessary'], null],
    [manageUnits, undefined, 'start', ['tessary'], null],
    ['org.freedesktop.systemd1.manage-unit-files', 'Tessary.service', undefined, ['tessary'], null],
    ['org.freedesktop.systemd1.reload-daemon', undefined, undefined, ['tessary'], null],
    ['org.olvanse.tessary.manage-service', undefined, undefined, ['tessary'], null],
];

let failures = 0;
for (const [actionId, unit, verb, groups, expected] of cases) {
    const got = decide(actionId, { unit, verb }, groups);
    if (got !== expected) {
        failures++;
        console.log(`FAIL ${actionId} unit=${unit} verb=${verb} groups=${groups}: ` +
                    `expected ${expected}, got ${got}`);
    }
}
console.log(`${cases.length - failures} of ${cases.length} decisions as expected`);
process.exit(failures === 0 ? 0 : 1);
