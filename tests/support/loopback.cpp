#include "tests/support/loopback.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binds a new socket to a free loopback port; the port goes to *port.
int BindToFreePort(int* port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With sin_port left 0 the kernel chooses the port, and getsockname reports the choice in
    // network byte order, hence the ntohs below.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0)
            ::close(s);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return s;
}

} // namespace

int ClosedLoopbackPort() {
    int port = 0;
    const int s = BindToFreePort(&port);
    if (s >= 0)
        ::close(s);
    return port;
}

int ListenOnLoopback(int backlog, int* port) {
    const int s = BindToFreePort(port);
    if (s >= 0 && ::listen(s, backlog) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}
