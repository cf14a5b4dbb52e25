// Process-wide protections both programs take at start.
#pragma once

namespace platform {

// Makes the process undumpable (prctl PR_SET_DUMPABLE 0): no core dump is
// written when it crashes, and other processes of the same user can neither
// attach to it nor read its memory or /proc files. The programs hold the
// accounts' password digests, and a digest logs in as well as the password.
// True when it took effect.
bool MakeProcessUndumpable();

} // namespace platform
