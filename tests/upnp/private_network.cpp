#include "tests/upnp/private_network.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <net/route.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Reads errno at once, so it has to be called straight after the failing call, before anything
// else can change errno.
bool Fail(std::string& reason, const std::string& step) {
    reason = step + ": " + std::strerror(errno);
    return false;
}

bool OnlyLoopback(std::string& reason) {
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr)
        return Fail(reason, "listing the interfaces");
    bool only = true;
    // Each interface other than lo overwrites the reason, so the last one found is reported. The
    // list is freed in either case.
    for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i)
        if (std::strcmp(i->if_name, "lo") != 0) {
            reason = std::string("unexpected interface ") + i->if_name + " in the new namespace";
            only = false;
        }
    ::if_freenameindex(interfaces);
    return only;
}

void SetAddress(sockaddr& target, const char* address) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &in.sin_addr);
    std::memcpy(&target, &in, sizeof in);
}
} // namespace

bool EnterPrivateNetwork(std::string& reason) {
    if (::unshare(CLONE_NEWNET) != 0)
        return Fail(reason, "unshare(CLONE_NEWNET)");
    if (!OnlyLoopback(reason))
        return false;
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return Fail(reason, "socket");
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first, so setting UP and MULTICAST keeps the others. If the read
    // fails, the set is skipped.
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &loopback) == 0;
    loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP | IFF_MULTICAST);
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &loopback) == 0;
    if (!ok) {
        Fail(reason, "bringing loopback up");
        ::close(s);
        return false;
    }
    // SSDP's multicast group is reached through loopback: 224.0.0.0/4 via lo.
    rtentry route{};
    SetAddress(route.rt_dst, "224.0.0.0");
    SetAddress(route.rt_genmask, "240.0.0.0");
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    ok = ::ioctl(s, SIOCADDRT, &route) == 0;
    if (!ok)
        Fail(reason, "adding the multicast route");
    ::close(s);
    return ok;
}
