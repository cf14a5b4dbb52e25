// Tessarysvc as a child process, started the way systemd starts it, and the
// notification socket it reports to.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

using namespace std::chrono_literals;

// A datagram socket the test owns, in place of systemd's.
class NotifySocket {
public:
    explicit NotifySocket(std::string path);
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    // The next notification, or "" when none came in time.
    std::string Receive(std::chrono::milliseconds timeout = 5s);

private:
    std::string m_path;
    int m_fd = -1;
};

class ServiceProcess {
public:
    ServiceProcess() = default;
    ~ServiceProcess(); // kills a program still running
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the program with this process's environment, plus NOTIFY_SOCKET
    // when the path is not empty.
    bool Start(const std::string& notifySocket);

    struct Options {
        std::vector<std::string> environment; // "NAME=value" added (or replacing)
        bool asUser = false;                  // run as this user and group
        uid_t uid = 0;
        gid_t gid = 0;
        // When set, the program's standard error, named in JOURNAL_STREAM as
        // systemd names the journal's stream; without one no JOURNAL_STREAM
        // is passed on.
        int journalFd = -1;
    };
    bool Start(const std::string& notifySocket, const Options& options);
    pid_t Pid() const { return m_pid; }
    void Signal(int signalNumber) const;
    // The exit code, or -1 when it did not end normally in time (it is
    // killed then).
    int WaitForExit(std::chrono::milliseconds timeout = 5s);

private:
    pid_t m_pid = -1;
};

// Waits until tessary.log holds the text.
bool WaitForProgramLog(const std::string& text, std::chrono::milliseconds timeout = 5s);
// tessary.log with its CR LF line ends made LF.
std::string ProgramLogLines();
