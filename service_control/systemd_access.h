// Where the desktop client and its helper find systemd, and the requests they
// send it through systemctl.
#pragma once

#include <string>
#include <vector>

struct CSystemdAccess {
    std::string systemctl;          // the program that sends systemd our requests
    std::string pkexec;             // the program that runs our helper as root
    std::string unitFolder;         // where we write the unit of a build installed elsewhere
    std::string packagedUnitFolder; // where the installed package keeps its unit
    std::string runningMark;        // a folder that exists only while systemd runs the machine
};

// Test knobs (platform::TestKnob) that replace the paths above, for tests
// that run recording stand-ins and unit folders of their own. Builds without
// test knobs (the package's) never read them.
constexpr const char* kSystemctlVariable = "TESSARY_SYSTEMCTL";
constexpr const char* kPkexecVariable = "TESSARY_PKEXEC";
constexpr const char* kUnitFolderVariable = "TESSARY_UNIT_DIR";
constexpr const char* kPackagedUnitFolderVariable = "TESSARY_PACKAGED_UNIT_DIR";
constexpr const char* kSystemdRunningVariable = "TESSARY_SYSTEMD_RUNNING_DIR";

// The system's own paths.
CSystemdAccess SystemSystemdAccess();
// The system's paths, each replaced by its test knob when that is set.
CSystemdAccess SystemdAccessFromEnvironment();

// Whether systemd is the running service manager: the check systemd's own
// tools make (a container or a machine booted with another init fails it).
bool SystemdIsRunning(const CSystemdAccess& access);

// Runs systemctl with the arguments; true when it succeeded in time.
bool RunSystemctl(const CSystemdAccess& access, const std::vector<std::string>& arguments);
