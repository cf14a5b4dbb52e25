// Installing and removing the service's unit: the steps that need root. The
// desktop client takes them itself when it runs as root; otherwise its helper
// program takes them, started through pkexec.
//
// The package carries the unit in the system's unit folder; installing then
// only enables it. A build installed elsewhere gets a unit written for it.
#pragma once

#include "service_control/systemd_access.h"

#include <optional>
#include <string>
#include <string_view>

enum class UnitChange { Install, Remove };

// The helper's verbs: "install" and "remove".
const char* VerbOf(UnitChange change);
std::optional<UnitChange> ChangeOfVerb(std::string_view verb);

// What a change came to. The values are the helper's exit statuses, which
// its callers (the desktop client, scripts) rely on.
enum class UnitChangeResult {
    Done = 0,
    Failed = 1,            // any other failure
    WrongUsage = 2,        // not one verb
    NotRoot = 3,           // the helper was not run as root
    SystemdNotRunning = 4, // a container, or a machine booted with another init
    NotInstalled = 5,      // removing a unit that is not there
    Untrusted = 6,         // the service program, or a folder above it, is not root's alone
};

struct CUnitChangeOutcome {
    UnitChangeResult result = UnitChangeResult::Done;
    std::string message; // one line: what went wrong and what to do ("" when done)

    bool Succeeded() const { return result == UnitChangeResult::Done; }
};

// Makes the service program beside the running program start at boot. Root
// runs that program at every start, so it and every folder above it must
// belong to root and be writable by nobody else, and systemd must be able to
// run it from its path; otherwise nothing is installed. When the package's
// unit runs that program, it is enabled; else a unit is written for it (mode
// 0644, atomically), systemd reloaded and the unit enabled, and taken away
// again when reloading or enabling fails.
CUnitChangeOutcome InstallServiceUnit(const CSystemdAccess& access);

// Stops the service and disables its unit; a unit we wrote is deleted and
// systemd reloaded. Stops at the first step that fails.
CUnitChangeOutcome RemoveServiceUnit(const CSystemdAccess& access);

// One of the two, when systemd runs the machine.
CUnitChangeOutcome ChangeServiceUnit(const CSystemdAccess& access, UnitChange change);
