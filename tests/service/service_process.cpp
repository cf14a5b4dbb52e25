/*
 * Starts the service program as a child process and receives the datagrams it sends to a
 * notification socket. NotifySocket binds a Unix datagram socket at a file path and hands out one
 * datagram per Receive, waiting with poll. ServiceProcess builds the child's environment from this
 * process's, minus NOTIFY_SOCKET, JOURNAL_STREAM and any name being replaced, plus the added
 * entries. It then spawns the child directly, or forks and drops to a given user and group first.
 * Signal and WaitForExit act on the stored pid until the child is reaped; the destructor kills and
 * reaps one still running.
 */
#include "tests/service/service_process.h"

#include "client/logger.h"
#include "tests/support/temp_data_folder.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The inherited environment is copied from here, since the child gets an explicit envp.
extern char** environ;

NotifySocket::NotifySocket(std::string path) : m_path(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that does not fit sun_path with its terminating NUL leaves m_fd at -1, so IsOpen
    // reports false.
    if (m_path.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
    ::unlink(m_path.c_str());
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // On a failed bind the descriptor is closed and m_fd reset, so the destructor neither closes
    // nor unlinks.
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// The path is unlinked only when the socket was bound, leaving alone a file this object never
// created.
NotifySocket::~NotifySocket() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
}

std::string NotifySocket::Receive(std::chrono::milliseconds timeout) {
    pollfd p{m_fd, POLLIN, 0};
    // The open check comes first, so poll never sees a -1 descriptor; a timeout or poll error also
    // yields an empty string.
    if (m_fd < 0 || ::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return std::string();
    char buffer[4096];
    // A datagram longer than the buffer is cut to 4096 bytes, the rest discarded by the datagram
    // socket.
    ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

ServiceProcess::~ServiceProcess() {
    // SIGKILL then a blocking waitpid, so no zombie outlives the object.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ServiceProcess::Start(const std::string& notifySocket) {
    return Start(notifySocket, Options());
}

bool ServiceProcess::Start(const std::string& notifySocket, const Options& options) {
    std::vector<std::string> added = options.environment;
    if (!notifySocket.empty())
        added.push_back("NOTIFY_SOCKET=" + notifySocket);
    struct stat journal {};
    // fstat both checks the descriptor and gives the device and inode that JOURNAL_STREAM names as
    // "dev:ino".
    const bool toJournal = options.journalFd >= 0 && ::fstat(options.journalFd, &journal) == 0;
    if (toJournal)
        added.push_back("JOURNAL_STREAM=" + std::to_string(journal.st_dev) + ":" +
                        std::to_string(journal.st_ino));
    auto replaced = [&](const char* variable) {
        const char* equals = std::strchr(variable, '=');
        // The length includes the '=', so "PATHX=..." does not match an added "PATH=..."; an entry
        // without '=' gets 0 and is never replaced by name.
        const size_t nameLength =
            equals != nullptr ? static_cast<size_t>(equals - variable) + 1 : 0;
        // These two are always dropped, so an empty notify path or no journal descriptor passes
        // neither on, even when set here.
        if (std::strncmp(variable, "NOTIFY_SOCKET=", 14) == 0 ||
            std::strncmp(variable, "JOURNAL_STREAM=", 15) == 0)
            return true;
        for (const auto& a : added)
            if (nameLength > 0 && a.compare(0, nameLength, variable, nameLength) == 0)
                return true;
        return false;
    };
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e)
        if (!replaced(*e))
            variables.push_back(*e);
    // Added entries come after the kept ones, so each name appears once.
    variables.insert(variables.end(), added.begin(), added.end());
    std::vector<char*> envp;
    // envp points into the strings of variables, which stay alive until the spawn or exec has used
    // them.
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = TESSARY_SERVICE_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    if (!options.asUser) {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (toJournal)
            ::posix_spawn_file_actions_adddup2(&actions, options.journalFd, STDERR_FILENO);
        const bool started =
            ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        ::posix_spawn_file_actions_destroy(&actions);
        return started;
    }
    // Flushed before fork so buffered output is not written a second time from the child.
    std::fflush(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        if (toJournal)
            ::dup2(options.journalFd, STDERR_FILENO);
        const gid_t gid = options.gid;
        // Groups and gid are dropped before the uid, as they can no longer be changed after
        // setuid; any failure, or a failed execve, ends the child with 127.
        if (::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(options.uid) == 0)
            ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    // A failed fork leaves m_pid at -1 and reports false.
    return m_pid > 0;
}

void ServiceProcess::Signal(int signalNumber) const {
    if (m_pid > 0)
        ::kill(m_pid, signalNumber);
}

int ServiceProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (m_pid > 0) {
        // WNOHANG lets the loop check the deadline; m_pid is cleared once reaped, so Signal and
        // the destructor then do nothing.
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // A child ended by a signal also gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(10ms);
    }
    return -1; // the destructor kills it
}

std::string ProgramLogLines() {
    std::string log = ReadWholeFile(CLogger::ProgramLogPath());
    // Every '\r' is removed, turning CR LF into LF.
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
    return log;
}

bool WaitForProgramLog(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The whole file is reread on each 10 ms try; text already present returns true even with a
    // zero timeout.
    while (ProgramLogLines().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}
