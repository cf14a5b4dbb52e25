/*
 * Implements the WSA-named socket calls and a few helpers over POSIX sockets. Every failing call
 * records a code in a per-thread slot that WSAGetLastError reads: errno values go through the
 * kErrnoCodes table in WinsockCodeOfErrno, resolver results through WinsockCodeOfLookup. Sockets
 * are IPv4 TCP and created close-on-exec; ConnectIPv4 and SendAll bound their waits by a time-out
 * of their own instead of blocking, while ReceiveBytes waits as long as the socket's receive
 * time-out lets it.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Per thread, so a failure on one thread never changes the code another thread reads.
thread_local int t_lastError = 0;

void SetLastErrorFromErrno() {
    t_lastError = WinsockCodeOfErrno(errno);
}

struct ErrnoCode {
    int error;
    int code;
};

// One table from errno to the socket error codes the error texts are kept under.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},           {EBADF, 10009},           {EACCES, 10013},
    {EPERM, 10013},           {EFAULT, 10014},          {EINVAL, 10022},
    {EMFILE, 10024},          {ENFILE, 10024},          {EINPROGRESS, 10036},
    {EALREADY, 10037},        {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},        {ENETUNREACH, 10051},
    {ENETRESET, 10052},       {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {EPIPE, 10054},           {ENOBUFS, 10055},         {ENOMEM, 10055},
    {EISCONN, 10056},         {ENOTCONN, 10057},        {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},       {EAGAIN, 10060},
    {ECONNREFUSED, 10061},    {ELOOP, 10062},           {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},
    {EUSERS, 10068},          {EDQUOT, 10069},          {ESTALE, 10070},
    {EREMOTE, 10071},
};

} // namespace

int WSAStartup(unsigned short requestedVersion, WSADATA* data) {
    // A send to a peer that has closed must fail with an error, not end the
    // program; every send also passes MSG_NOSIGNAL.
    std::signal(SIGPIPE, SIG_IGN);
    // The requested version is echoed back unchanged, and the call always reports success.
    if (data != nullptr)
        data->wVersion = requestedVersion;
    return 0;
}

int WSACleanup() {
    return 0;
}

int WSAGetLastError() {
    return t_lastError;
}
void WSASetLastError(int code) {
    t_lastError = code;
}

// A linear scan where the first match wins; an errno with no row, such as 2, comes back as 10002.
int WinsockCodeOfErrno(int error) {
    for (const auto& entry : kErrnoCodes)
        if (entry.error == error)
            return entry.code;
    return 10000 + error; // no text: logged with an empty error text
}

int WinsockCodeOfLookup(int gaiResult) {
    switch (gaiResult) {
    case EAI_NONAME:
        return 11001; // Host not found
    case EAI_AGAIN:
        return 11002; // temporary failure
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
        return 11004; // the name has no IPv4 address
    // Every other resolver failure becomes 11003.
    default:
        return 11003;
    }
}

namespace platform {

SOCKET CreateTcpSocket(SocketMode mode) {
    const int nonBlocking = mode == SocketMode::NonBlocking ? SOCK_NONBLOCK : 0;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | nonBlocking, 0);
    if (s < 0) {
        SetLastErrorFromErrno();
        return INVALID_SOCKET;
    }
    return s;
}

void SetSocketTimeouts(SOCKET s, std::chrono::milliseconds timeout) {
    // One time-out for both directions, split into seconds and microseconds: 1500 ms gives 1 s and
    // 500000 us; failures of setsockopt are not reported.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool ResolveFirstIPv4(const std::string& name, std::uint32_t& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &result);
    if (rc != 0 || result == nullptr) {
        // EAI_SYSTEM means the reason is in errno, so it goes through the errno table instead.
        t_lastError = rc == EAI_SYSTEM ? WinsockCodeOfErrno(errno) : WinsockCodeOfLookup(rc);
        if (result != nullptr)
            ::freeaddrinfo(result);
        return false;
    }
    // Only the first result is used; s_addr is already in network byte order, as ConnectIPv4
    // expects.
    address = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return true;
}

bool ConnectIPv4(SOCKET s, std::uint32_t address, int port, std::chrono::milliseconds timeout) {
    if (port < 1 || port > 65535) {
        t_lastError = WinsockCodeOfErrno(EINVAL); // never a wrapped-around port
        return false;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = address;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));

    // Connect without blocking, so that the socket's send time-out does not
    // cut the connect short, and wait for it within our own bound.
    const int flags = ::fcntl(s, F_GETFL);
    // The blocking mode is restored afterwards only when this call changed it.
    const bool wasBlocking = (flags & O_NONBLOCK) == 0;
    if (wasBlocking)
        ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    int error = rc == 0 ? 0 : errno;
    // The connect finishes in the background: writability within the time-out marks its end, and
    // SO_ERROR holds its outcome, 0 on success.
    if (error == EINPROGRESS) {
        pollfd pfd{s, POLLOUT, 0};
        int ready;
        do
            ready = ::poll(&pfd, 1, static_cast<int>(timeout.count()));
        while (ready < 0 && errno == EINTR);
        socklen_t length = sizeof error;
        // A poll that ran out of time is reported as ETIMEDOUT, through the errno table.
        if (ready == 0)
            error = ETIMEDOUT;
        else if (ready < 0 || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
    }
    if (wasBlocking)
        ::fcntl(s, F_SETFL, flags);
    if (error != 0) {
        t_lastError = WinsockCodeOfErrno(error);
        return false;
    }
    return true;
}

// Returns how many bytes went out: length on success, a shorter count with the error set on a hard
// failure or when the deadline passes.
int SendAll(SOCKET s, const char* data, int length, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int sent = 0;
    while (sent < length) {
        // Never blocks: the wait for room is the poll below, bounded by
        // what is left of the time-out.
        const ssize_t n =
            ::send(s, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        // EAGAIN, EWOULDBLOCK, EINTR and a send of 0 bytes fall through to waiting for room.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            SetLastErrorFromErrno();
            return sent;
        }
        // Rounded up, so 0.4 ms left becomes a 1 ms wait rather than an immediate time-out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd pfd{s, POLLOUT, 0};
        // Any poll result other than a time-out at the deadline goes back to the send, so an error
        // on the socket surfaces there.
        if (left.count() <= 0 || (::poll(&pfd, 1, static_cast<int>(left.count())) == 0 &&
                                  std::chrono::steady_clock::now() >= deadline)) {
            t_lastError = WinsockCodeOfErrno(ETIMEDOUT);
            return sent;
        }
    }
    return sent;
}

int ReceiveBytes(SOCKET s, char* buffer, int capacity) {
    ssize_t n;
    do
        n = ::recv(s, buffer, static_cast<size_t>(capacity), 0);
    while (n < 0 && errno == EINTR);
    // EINTR is retried above; 0 is passed on as the peer's orderly close.
    if (n < 0) {
        SetLastErrorFromErrno();
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

// Shuts both directions down before closing, and ignores both results.
void ShutdownAndClose(SOCKET s) {
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
}

} // namespace platform
