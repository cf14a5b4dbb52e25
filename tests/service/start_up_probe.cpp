// Loaded into Tessarysvc by the service tests (LD_PRELOAD) to act at the
// moment the program starts up: its constructor runs while the dynamic
// loader starts the libraries, before the program's own constructors and
// main(). Only the C library is used, so that it loads into any build.
//
// TESSARY_TEST_RAISE_AT_LOAD=<n>: sends signal n to the process right there,
//   as a control request that comes while the program is still starting.
// TESSARY_TEST_STARTED_FD=<fd>: writes one byte to the descriptor and closes
//   it, so that a test can send a signal from outside right after start.
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

[[gnu::constructor]] void AtLoad() {
    if (const char* signalNumber = std::getenv("TESSARY_TEST_RAISE_AT_LOAD"))
        ::kill(::getpid(), std::atoi(signalNumber));
    if (const char* fd = std::getenv("TESSARY_TEST_STARTED_FD")) {
        const char started = 's';
        [[maybe_unused]] ssize_t ignored = ::write(std::atoi(fd), &started, 1);
        ::close(std::atoi(fd));
    }
}

} // namespace
