#include "desktop/service_control.h"

#include "desktop/unit_file_steps.h"
#include "platform/child_process.h"
#include "platform/program_paths.h"
#include "service/service_unit.h"

#include <chrono>
#include <unistd.h>

namespace {

// The helper program installed beside the client.
constexpr const char* kHelperName = "tessary-service-helper";

// pkexec waits while the administrator types the password.
constexpr auto kAuthorisationLimit = std::chrono::minutes(5);

// Writing and removing the unit needs root: as root the client takes the
// steps itself, otherwise its helper takes them, once pkexec has asked for
// the administrator's password.
bool ChangeInstallation(UnitChange change) {
    const CSystemdAccess access = SystemdAccessFromEnvironment();
    if (::geteuid() == 0)
        return ChangeServiceUnit(access, change).Succeeded();
    if (!SystemdIsRunning(access))
        return false; // no password asked for a change that cannot be made
    const std::string helper = platform::ProgramBeside(platform::OwnProgramPath(), kHelperName);
    return platform::RunProgram(access.pkexec, {helper, VerbOf(change)}, kAuthorisationLimit);
}

// Starting and stopping need no root: systemd asks polkit, whose rule lets
// the tessary group do it.
bool RequestForUnit(std::vector<std::string> arguments) {
    const CSystemdAccess access = SystemdAccessFromEnvironment();
    if (!SystemdIsRunning(access))
        return false;
    arguments.push_back(kServiceUnitName);
    return RunSystemctl(access, arguments);
}

} // namespace

bool InstallService() {
    return ChangeInstallation(UnitChange::Install);
}

bool RemoveService() {
    return ChangeInstallation(UnitChange::Remove);
}

bool StartService() {
    return RequestForUnit({"start"});
}

bool StopService() {
    return RequestForUnit({"stop", "--no-block"});
}

bool RestartService() {
    const bool stopped = StopService();
    const bool started = StartService();
    return stopped && started;
}
