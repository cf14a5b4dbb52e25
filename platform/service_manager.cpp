#include "platform/service_manager.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned long kStopControl = SERVICE_CONTROL_STOP;
constexpr unsigned long kUserControlBase = 128;
// How long a stopped service's thread gets to leave its loop before the
// process ends without it.
constexpr int kStopGraceMs = 1000;

thread_local unsigned long t_lastError = 0;

// What the dispatcher and the calls made from the service share.
struct Dispatcher {
    std::mutex mutex;
    bool active = false;
    std::string serviceName;
    std::string socketPath;
    LPHANDLER_FUNCTION handler = nullptr;
    SERVICE_STATUS_HANDLE handle = 0;
    SERVICE_STATUS_HANDLE lastHandle = 0;
    bool reported = false;    // the service has reported a status
    bool stopped = false;     // SERVICE_STOPPED was reported
    bool serviceDone = false; // the service routine returned
    int wakeFd = -1;          // written whenever the dispatcher has to look again
};

Dispatcher& TheDispatcher() {
    static Dispatcher dispatcher;
    return dispatcher;
}

void Wake(int fd) {
    const std::uint64_t one = 1;
    // An eventfd write only fails when the counter would overflow: it is
    // then readable anyway.
    [[maybe_unused]] ssize_t ignored = ::write(fd, &one, sizeof one);
}

void DrainWake(int fd) {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t ignored = ::read(fd, &count, sizeof count);
}

sigset_t ControlSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP})
        sigaddset(&set, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        sigaddset(&set, s);
    return set;
}

} // namespace

void BlockControlSignals() {
    const sigset_t controls = ControlSignals();
    ::pthread_sigmask(SIG_BLOCK, &controls, nullptr);
}

namespace {

// Signals that came in but were never handed on stay pending; take them off
// before unblocking, so they cannot end the process behind our back.
void DiscardPendingSignals(const sigset_t& set) {
    const timespec now{0, 0};
    while (::sigtimedwait(&set, nullptr, &now) > 0) {
    }
}

// Waits until the fd is readable or the time is up; false on time-out.
bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// Reads the next control signal; 0 when none could be read.
unsigned long ReadControl(int signalFd) {
    signalfd_siginfo info{};
    ssize_t n;
    do {
        n = ::read(signalFd, &info, sizeof info);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof info))
        return 0;
    return ControlCodeOfSignal(static_cast<int>(info.ssi_signo));
}

// Hands control requests to the handler until the service has stopped.
void DispatchControls(Dispatcher& d, int signalFd) {
    for (;;) {
        LPHANDLER_FUNCTION handler;
        {
            std::lock_guard lock(d.mutex);
            if (d.stopped || d.serviceDone)
                return;
            handler = d.reported ? d.handler : nullptr;
        }
        // Until the handler is registered and the service has reported its
        // first status, signals wait in the pending set.
        pollfd fds[2] = {{d.wakeFd, POLLIN, 0}, {signalFd, POLLIN, 0}};
        int r = ::poll(fds, handler != nullptr ? 2 : 1, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN)
            DrainWake(d.wakeFd);
        if (handler != nullptr && (fds[1].revents & POLLIN)) {
            unsigned long code = ReadControl(signalFd);
            if (code != 0)
                handler(code);
        }
    }
}

bool ServiceDone(Dispatcher& d) {
    std::lock_guard lock(d.mutex);
    return d.serviceDone;
}

// Gives the service thread a moment to leave its loop; true once it has.
bool AwaitServiceEnd(Dispatcher& d) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopGraceMs);
    while (!ServiceDone(d)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (WaitReadable(d.wakeFd, static_cast<int>(left.count())))
            DrainWake(d.wakeFd);
    }
    return true;
}

bool FillAddress(const std::string& path, sockaddr_un& address, socklen_t& length) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        errno = path.empty() ? EINVAL : ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@')
        address.sun_path[0] = '\0'; // abstract namespace: no terminating NUL counted
    else
        length += 1;
    return true;
}

} // namespace

unsigned long GetLastError() {
    return t_lastError;
}
void SetLastError(unsigned long error) {
    t_lastError = error;
}

unsigned long ControlCodeOfSignal(int signalNumber) {
    switch (signalNumber) {
    case SIGTERM:
    case SIGINT:
        return kStopControl;
    case SIGUSR1:
        return SERVICE_CONTROL_PAUSE;
    case SIGUSR2:
        return SERVICE_CONTROL_CONTINUE;
    case SIGHUP:
        return SERVICE_CONTROL_INTERROGATE;
    default:
        break;
    }
    if (signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX)
        return kUserControlBase + static_cast<unsigned long>(signalNumber - SIGRTMIN);
    return 0;
}

std::string NotificationOfStatus(const SERVICE_STATUS& status) {
    switch (status.dwCurrentState) {
    case SERVICE_STOPPED:
        return "STOPPING=1\nSTATUS=Stopped";
    case SERVICE_START_PENDING:
        return "STATUS=Starting";
    case SERVICE_STOP_PENDING:
        return "STOPPING=1\nSTATUS=Stopping";
    case SERVICE_RUNNING:
        return "READY=1\nSTATUS=Running";
    case SERVICE_CONTINUE_PENDING:
        return "STATUS=Continuing";
    case SERVICE_PAUSE_PENDING:
        return "STATUS=Pausing";
    case SERVICE_PAUSED:
        return "STATUS=Paused";
    default:
        return "STATUS=State " + std::to_string(status.dwCurrentState);
    }
}

// The notification protocol is one datagram per message; the receiver learns
// our pid from the credentials the kernel attaches.
bool SendNotification(const std::string& socketPath, const std::string& text) {
    sockaddr_un address;
    socklen_t length = 0;
    if (!FillAddress(socketPath, address, length))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ssize_t sent = ::sendto(fd, text.data(), text.size(), MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&address), length);
    int error = errno;
    ::close(fd);
    errno = error;
    return sent == static_cast<ssize_t>(text.size());
}

bool StartServiceCtrlDispatcherA(const SERVICE_TABLE_ENTRYA* table) {
    if (table == nullptr || table[0].lpServiceName == nullptr ||
        table[0].lpServiceProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const char* socket = std::getenv("NOTIFY_SOCKET");
    if (socket == nullptr || *socket == '\0') {
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return false;
    }

    Dispatcher& d = TheDispatcher();
    {
        std::lock_guard lock(d.mutex);
        if (d.active) {
            SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
            return false;
        }
        d.active = true;
        d.serviceName = table[0].lpServiceName;
        d.socketPath = socket;
        d.handler = nullptr;
        d.handle = ++d.lastHandle;
        d.reported = false;
        d.stopped = false;
        d.serviceDone = false;
        d.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    // Nothing we start may inherit it.
    ::unsetenv("NOTIFY_SOCKET");

    // Blocked before the service thread exists, so every thread inherits it
    // and only the signalfd below ever receives these signals.
    const sigset_t controls = ControlSignals();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &controls, &previous);
    int signalFd = ::signalfd(-1, &controls, SFD_CLOEXEC | SFD_NONBLOCK);

    if (d.wakeFd < 0 || signalFd < 0) {
        unsigned long error = static_cast<unsigned long>(errno);
        if (signalFd >= 0)
            ::close(signalFd);
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        std::lock_guard lock(d.mutex);
        if (d.wakeFd >= 0)
            ::close(d.wakeFd);
        d.wakeFd = -1;
        d.active = false;
        SetLastError(error);
        return false;
    }

    LPSERVICE_MAIN_FUNCTIONA serviceMain = table[0].lpServiceProc;
    std::thread service([&d, serviceMain, name = d.serviceName]() mutable {
        char* argv[] = {name.data(), nullptr};
        serviceMain(1, argv);
        std::lock_guard lock(d.mutex);
        d.serviceDone = true;
        Wake(d.wakeFd);
    });

    DispatchControls(d, signalFd);

    if (!AwaitServiceEnd(d)) {
        // Still inside an update run: it ends with the process, and nothing
        // may be torn down under it.
        std::fflush(nullptr);
        ::_exit(0);
    }
    service.join();

    ::close(signalFd);
    DiscardPendingSignals(controls);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::lock_guard lock(d.mutex);
    ::close(d.wakeFd);
    d.wakeFd = -1;
    d.handler = nullptr;
    d.handle = 0;
    d.active = false;
    return true;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerA(const char* serviceName,
                                                  LPHANDLER_FUNCTION handler) {
    Dispatcher& d = TheDispatcher();
    std::lock_guard lock(d.mutex);
    if (!d.active) {
        SetLastError(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
        return 0;
    }
    if (handler == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (serviceName == nullptr || ::strcasecmp(serviceName, d.serviceName.c_str()) != 0) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    d.handler = handler;
    Wake(d.wakeFd);
    return d.handle;
}

bool SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS* status) {
    Dispatcher& d = TheDispatcher();
    std::string socketPath;
    {
        std::lock_guard lock(d.mutex);
        if (!d.active || handle == 0 || handle != d.handle || d.handler == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (status == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        socketPath = d.socketPath;
    }
    bool sent = SendNotification(socketPath, NotificationOfStatus(*status));
    unsigned long error = static_cast<unsigned long>(errno);
    {
        // Reported (or tried to): controls may reach the handler now.
        std::lock_guard lock(d.mutex);
        if (!d.reported) {
            d.reported = true;
            Wake(d.wakeFd);
        }
    }
    if (status->dwCurrentState == SERVICE_STOPPED) {
        // Told the manager (or tried to): the dispatcher may return now.
        std::lock_guard lock(d.mutex);
        d.stopped = true;
        Wake(d.wakeFd);
    }
    if (!sent)
        SetLastError(error);
    return sent;
}

} // namespace platform
