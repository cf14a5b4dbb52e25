/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread. The handler only sets
 * a flag and writes one byte into a socket pair. A socket notifier watches the pair's read end
 * from the event loop, drains it and runs the callback. WatchSessionEnd needs the application
 * object, which owns the notifier; SessionEnding reads the flag.
 */
#include "desktop/session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_ending = 0;

// A flag and a write: all a signal handler may safely do here.
void OnSignal(int) {
    g_ending = 1;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

bool SessionEnding() {
    return g_ending != 0;
}

bool WatchSessionEnd(std::function<void()> onEnd) {
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return false;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [onEnd = std::move(onEnd)] {
                         char bytes[16];
                         // The read end is non-blocking, so the loop stops once nothing is queued:
                         // several signals close together give one onEnd call per wake-up, not one
                         // per signal.
                         while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
                         }
                         onEnd();
                     });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    return true;
}
