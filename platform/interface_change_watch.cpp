#include "platform/interface_change_watch.h"

#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace platform {

CInterfaceChangeWatch::CInterfaceChangeWatch() {
    CFileDescriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                    NETLINK_ROUTE));
    if (!socket.IsOpen())
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return;
    m_socket.Reset(socket.Release());
}

bool CInterfaceChangeWatch::ChangedSinceLastLook() {
    if (!m_socket.IsOpen())
        return true;
    // The news itself is not read: any message means "list again". A buffer
    // of one byte is enough, as the rest of a datagram is dropped.
    bool changed = false;
    for (;;) {
        char byte;
        const ssize_t got = ::recv(m_socket.Get(), &byte, sizeof byte, MSG_DONTWAIT | MSG_TRUNC);
        if (got >= 0) {
            changed = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return changed;
        return true; // ENOBUFS: news was lost; anything else: assume a change
    }
}

} // namespace platform
