/*
 * Creates a throwaway system group and user named after this process's id with the passwd tools,
 * and runs test actions in forked children that switch to that user. RunAs and WhyCannotRun use
 * the uid and gid that Create stored, so Create comes first. The destructor undoes only the steps
 * that succeeded, retrying while the password files are locked. RunProgram spawns the tools with
 * their output discarded, and FinishesWithin forks, polls and kills a child that overruns its
 * time.
 */
#include "tests/support/other_user.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The group an Outsider child switches to, one the test user was not given.
constexpr gid_t kNoGroup = 65534;
constexpr const char* kUserAdd = "/usr/sbin/useradd";
constexpr const char* kGroupAdd = "/usr/sbin/groupadd";

// The tools of the passwd package fail with 1 or 10 while another program
// holds the lock on /etc/passwd or /etc/group: try again for a while. done:
// another exit code that means there is nothing left to do.
bool RunUntilDone(const std::vector<std::string>& argv, int done = 0) {
    // 100 attempts 50 ms apart: about five seconds of waiting on a held lock before giving up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int rc = RunProgram(argv);
        if (rc == 0 || rc == done)
            return true;
        if (rc != 1 && rc != 10)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

constexpr int kNoSuchUserOrGroup = 6; // userdel, groupdel

} // namespace

int RunProgram(const std::vector<std::string>& argv) {
    // posix_spawn wants writable char* arguments ending in a null pointer, so the strings are
    // copied and their buffers passed.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (auto& a : copies)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // args[0] is taken as a path and not searched for in PATH, so callers pass full paths such as
    // kUserAdd.
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A wait interrupted by a signal is retried; a child that did not exit normally gives -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string COtherUser::WhyNot() {
    if (::geteuid() != 0)
        return "needs root, to create a test user and group and act as them";
    if (::access(kUserAdd, X_OK) != 0 || ::access(kGroupAdd, X_OK) != 0)
        return "needs useradd and groupadd (package passwd)";
    return std::string();
}

std::string COtherUser::CreateOrSayWhy(const std::string& purpose) {
    if (const std::string why = WhyNot(); !why.empty())
        return purpose + ": " + why;
    return Create() ? "" : "could not create a test user and group";
}

bool COtherUser::Create() {
    if (!WhyNot().empty())
        return false;
    // The pid keeps names apart between test processes running at once, e.g. pid 4321 gives
    // tsytest4321.
    m_name = "tsytest" + std::to_string(::getpid());
    if (!RunUntilDone({kGroupAdd, "--system", m_name}))
        return false;
    // Each flag is set as soon as its step succeeds, so the destructor removes a group even when
    // creating the user afterwards fails.
    m_groupCreated = true;
    if (!RunUntilDone({kUserAdd, "--system", "--no-create-home", "--gid", m_name, "--shell",
                       "/usr/sbin/nologin", m_name}))
        return false;
    m_userCreated = true;
    const passwd* user = ::getpwnam(m_name.c_str());
    if (user == nullptr)
        return false;
    m_uid = user->pw_uid;
    m_gid = user->pw_gid;
    // A uid of 0 would leave the children running as root, so it counts as failure.
    return m_uid != 0;
}

COtherUser::~COtherUser() {
    // userdel may remove the group with the user (USERGROUPS_ENAB).
    if (m_userCreated)
        RunUntilDone({"/usr/sbin/userdel", m_name}, kNoSuchUserOrGroup);
    // Exit code 6 counts as done here, as userdel may already have taken the group with it.
    if (m_groupCreated)
        RunUntilDone({"/usr/sbin/groupdel", m_name}, kNoSuchUserOrGroup);
}

std::string COtherUser::WhyCannotRun(const std::string& program) const {
    // The check runs in a child as the test user, so it meets that user's permissions on every
    // folder along the path.
    if (RunAs([&] { return ::access(program.c_str(), X_OK) == 0 ? 0 : 1; }) == 0)
        return std::string();
    return "the test user " + m_name + " cannot run " + program +
           " (is the build in a folder other users cannot enter?)";
}

int COtherUser::RunAs(const std::function<int()>& action, Membership membership) const {
    return FinishesWithin(
               [&] {
                   const gid_t gid = membership == Membership::Member ? m_gid : kNoGroup;
                   // Groups and gid are set while still root, since after setuid the child could
                   // no longer change them; 125 is the exit code for a failed switch.
                   if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(m_uid) != 0)
                       return 125;
                   return action();
               },
               10s)
        .value_or(-1);
}

std::optional<int> FinishesWithin(const std::function<int()>& action,
                                  std::chrono::milliseconds timeout) {
    std::fflush(nullptr); // nothing buffered for the child to write out again
    const pid_t child = ::fork();
    // A failed fork gives -1 as an exit code rather than nullopt, so it does not read as a
    // timeout.
    if (child < 0)
        return -1;
    // _exit ends the child without flushing stdio or running atexit handlers of the copied parent
    // state.
    if (child == 0)
        ::_exit(action());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // Polling with WNOHANG every 5 ms lets the deadline be checked; on timeout the child is
        // killed and then reaped so no zombie is left.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}
