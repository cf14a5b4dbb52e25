#include "service_control/service_control.h"

#include "service_control/unit_file_steps.h"
#include "platform/child_process.h"
#include "platform/program_paths.h"
#include "platform/test_knobs.h"
#include "service/service_unit.h"

#include <chrono>
#include <unistd.h>

namespace {

// The helper program installed beside the client.
constexpr const char* kHelperName = "tessary-service-helper";

// pkexec waits while the administrator types the password.
constexpr auto kAuthorisationLimit = std::chrono::minutes(5);

// pkexec's own exit statuses; the helper's are its UnitChangeResult.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;
constexpr int kHelperNotRoot = static_cast<int>(UnitChangeResult::NotRoot);
constexpr int kHelperNoSystemd = static_cast<int>(UnitChangeResult::SystemdNotRunning);
constexpr int kHelperUntrusted = static_cast<int>(UnitChangeResult::Untrusted);

// Tests take the way through pkexec (a stand-in) although they run as root.
bool TakesStepsItself() {
    return ::geteuid() == 0 && !platform::TestKnob("TESSARY_INSTALL_THROUGH_PKEXEC");
}

// Writing and removing the unit needs root: as root the client takes the
// steps itself, otherwise its helper takes them, once pkexec has asked for
// the administrator's password.
ServiceChangeOutcome ChangeInstallation(UnitChange change) {
    const CSystemdAccess access = SystemdAccessFromEnvironment();
    if (!SystemdIsRunning(access))
        return ServiceChangeOutcome::SystemdNotRunning; // no password asked in vain
    if (TakesStepsItself())
        return OutcomeOfHelperStatus(static_cast<int>(ChangeServiceUnit(access, change).result));
    const std::string helper = platform::ProgramBeside(platform::OwnProgramPath(), kHelperName);
    return OutcomeOfHelperStatus(platform::RunProgramForExitStatus(
        access.pkexec, {helper, VerbOf(change)}, kAuthorisationLimit));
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

ServiceChangeOutcome OutcomeOfHelperStatus(int exitStatus) {
    switch (exitStatus) {
    case 0:
        return ServiceChangeOutcome::Done;
    case kPkexecDismissed:
        return ServiceChangeOutcome::Cancelled;
    case kPkexecNotAuthorised:
    case kHelperNotRoot:
        return ServiceChangeOutcome::NotPermitted;
    case kHelperNoSystemd:
        return ServiceChangeOutcome::SystemdNotRunning;
    case kHelperUntrusted:
        return ServiceChangeOutcome::UntrustedFolder;
    default:
        return ServiceChangeOutcome::Failed;
    }
}

ServiceChangeOutcome InstallServiceWithOutcome() {
    return ChangeInstallation(UnitChange::Install);
}

bool InstallService() {
    return InstallServiceWithOutcome() == ServiceChangeOutcome::Done;
}

bool RemoveService() {
    return ChangeInstallation(UnitChange::Remove) == ServiceChangeOutcome::Done;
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
