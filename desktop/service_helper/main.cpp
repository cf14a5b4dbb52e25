// tessary-service-helper install|remove
//
// Installs or removes the service's unit as root, for a desktop client that
// is not root; the client starts it through pkexec. It takes nothing but its
// verb: the service program is the one beside the helper itself.
#include "desktop/unit_file_steps.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::optional<UnitChange> change = argc == 2 ? ChangeOfVerb(argv[1]) : std::nullopt;
    if (!change) {
        std::fputs("usage: tessary-service-helper install|remove\n", stderr);
        return 2;
    }
    // Run through pkexec, the helper is root on behalf of whoever called it:
    // then no path comes from the environment.
    const CSystemdAccess access = std::getenv("PKEXEC_UID") != nullptr
                                      ? SystemSystemdAccess()
                                      : SystemdAccessFromEnvironment();
    return ChangeServiceUnit(access, *change) ? 0 : 1;
}
