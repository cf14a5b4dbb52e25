#include "service_control/systemd_access.h"

#include "platform/child_process.h"
#include "platform/test_knobs.h"

#include <chrono>
#include <sys/stat.h>

namespace {

// "systemctl start" waits until the service reports itself ready, which
// systemd itself gives 90 seconds by default; a request still running after
// two minutes is not coming back.
constexpr auto kSystemctlLimit = std::chrono::minutes(2);

std::string KnobOr(const char* knob, const std::string& fallback) {
    return platform::TestKnob(knob).value_or(fallback);
}

} // namespace

CSystemdAccess SystemSystemdAccess() {
    return {"/usr/bin/systemctl", "/usr/bin/pkexec", "/etc/systemd/system",
            TESSARY_PACKAGED_UNIT_FOLDER, "/run/systemd/system"};
}

CSystemdAccess SystemdAccessFromEnvironment() {
    const CSystemdAccess system = SystemSystemdAccess();
    return {KnobOr(kSystemctlVariable, system.systemctl), KnobOr(kPkexecVariable, system.pkexec),
            KnobOr(kUnitFolderVariable, system.unitFolder),
            KnobOr(kPackagedUnitFolderVariable, system.packagedUnitFolder),
            KnobOr(kSystemdRunningVariable, system.runningMark)};
}

bool SystemdIsRunning(const CSystemdAccess& access) {
    struct stat st {};
    return ::lstat(access.runningMark.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RunSystemctl(const CSystemdAccess& access, const std::vector<std::string>& arguments) {
    return platform::RunProgram(access.systemctl, arguments, kSystemctlLimit);
}
