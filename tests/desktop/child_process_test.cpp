// Running other programs: the verdict, the time limit, and a child that
// starts with clean signal handling whatever the parent set up.
#include "platform/child_process.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

bool Shell(const std::string& script, std::chrono::milliseconds limit = 10s) {
    return platform::RunProgram("/bin/sh", {"-c", script}, limit);
}

TEST(ChildProcess, SucceedsOnlyOnExitStatusZero) {
    EXPECT_TRUE(Shell("exit 0"));
    EXPECT_FALSE(Shell("exit 1"));
    EXPECT_FALSE(Shell("kill -KILL $$"));
    EXPECT_FALSE(platform::RunProgram("/nonexistent/program", {}, 10s));
    // Arguments reach the program as they are, no shell in between.
    EXPECT_TRUE(platform::RunProgram("/bin/sh",
                                     {"-c", "test \"$1\" = 'a b;$HOME'", "sh", "a b;$HOME"}, 10s));
}

TEST(ChildProcess, AChildPastTheLimitIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Shell("exec sleep 30", 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A parent that ignores SIGPIPE or blocks SIGTERM must not hand that on: the
// child dies of both signals as any program does.
TEST(ChildProcess, ChildStartsWithDefaultSignals) {
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t term, oldMask;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &term, &oldMask);

    EXPECT_FALSE(Shell("kill -PIPE $$; exit 0"));
    EXPECT_FALSE(Shell("kill -TERM $$; exit 0"));

    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
}

} // namespace
