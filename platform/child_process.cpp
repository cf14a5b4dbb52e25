#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// How often a running child is looked at: short against the programs we
// run (tens of milliseconds), long enough to cost nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// How long a killed child is given to go.
constexpr auto kKillGrace = std::chrono::seconds(1);

class CSpawnAttributes {
public:
    CSpawnAttributes() {
        ::posix_spawnattr_init(&m_attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&m_attributes, &all);
        ::posix_spawnattr_setsigmask(&m_attributes, &none);
        ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~CSpawnAttributes() { ::posix_spawnattr_destroy(&m_attributes); }
    CSpawnAttributes(const CSpawnAttributes&) = delete;
    CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Waits for the child until the deadline; true, with its wait status, once
// it ended.
bool Reap(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
    for (;;) {
        pid_t waited = ::waitpid(child, &status, WNOHANG);
        if (waited == child)
            return true;
        if (waited < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

// The child's exit status once it ended within the limit, or -1.
int WaitWithin(pid_t child, std::chrono::milliseconds limit) {
    int status = 0;
    if (Reap(child, std::chrono::steady_clock::now() + limit, status))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A child that became root (pkexec's) cannot be killed by us: rather than
    // wait on for it, give up after a moment.
    ::kill(child, SIGKILL);
    Reap(child, std::chrono::steady_clock::now() + kKillGrace, status);
    return -1;
}

} // namespace

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                std::chrono::milliseconds limit) {
    return RunProgramForExitStatus(program, arguments, limit) == 0;
}

int RunProgramForExitStatus(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    CSpawnAttributes attributes;
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, attributes.Get(), argv.data(), environ) !=
        0)
        return -1;
    return WaitWithin(child, limit);
}

} // namespace platform
