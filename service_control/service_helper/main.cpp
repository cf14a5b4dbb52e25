// tessary-service-helper install|remove
//
// Installs or removes the service's unit as root, for a desktop client that
// is not root (which starts it through pkexec) and for an administrator. It
// takes nothing but its verb: the service program is the one beside the
// helper itself. The exit status says what happened (UnitChangeResult); any
// other than 0 comes with one line on standard error.
#include "service_control/unit_file_steps.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kProgramName = "tessary-service-helper";

int Refuse(UnitChangeResult result, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
    return static_cast<int>(result);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<UnitChange> change = argc == 2 ? ChangeOfVerb(argv[1]) : std::nullopt;
    if (!change)
        return Refuse(UnitChangeResult::WrongUsage, "usage: tessary-service-helper install|remove");
    if (::geteuid() != 0)
        return Refuse(UnitChangeResult::NotRoot,
                      std::string("must run as root: sudo ") + argv[0] + " " + argv[1]);
    // Run through pkexec, the helper is root on behalf of whoever called it:
    // then no path comes from the environment, not even in a test build.
    const CSystemdAccess access = std::getenv("PKEXEC_UID") != nullptr
                                      ? SystemSystemdAccess()
                                      : SystemdAccessFromEnvironment();
    const CUnitChangeOutcome outcome = ChangeServiceUnit(access, *change);
    if (!outcome.Succeeded())
        return Refuse(outcome.result, outcome.message);
    return 0;
}
