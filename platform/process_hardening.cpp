/*
 * Switches off the process's dumpable flag with a single prctl call.
 */
#include "platform/process_hardening.h"

#include <sys/prctl.h>

namespace platform {

bool MakeProcessUndumpable() {
    return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

} // namespace platform
