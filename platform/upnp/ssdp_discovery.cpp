#include "platform/upnp/ssdp_discovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <miniupnpc/miniupnpc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const char* const kGatewayTypes[] = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1",
    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    nullptr,
};
// An empty path keeps the library from asking a local SSDP cache daemon:
// what we show is what answers on the network now.
constexpr const char* kNoSsdpDaemon = "";
constexpr unsigned char kMulticastTtl = 2;
constexpr const char* kSsdpGroup = "239.255.255.250";
constexpr unsigned short kSsdpPort = 1900;

// The library reports a failed send with perror, on standard error, which is
// the service's journal: a machine with no route to the SSDP group (no
// default route yet, a container) would get a line at every search. Such a
// network has no gateway to find, so it is not searched. Connecting a
// datagram socket only looks the route up; nothing is sent.
bool SsdpGroupReachable() {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(kSsdpPort);
    ::inet_pton(AF_INET, kSsdpGroup, &group.sin_addr);
    const bool reachable =
        ::connect(s, reinterpret_cast<const sockaddr*>(&group), sizeof group) == 0;
    ::close(s);
    return reachable;
}
} // namespace

std::vector<std::string> DiscoverGatewayLocations(const GatewaySearchLimits& limits) {
    if (!SsdpGroupReachable())
        return {};
    int error = 0;
    UPNPDev* devices =
        upnpDiscoverDevices(kGatewayTypes, static_cast<int>(limits.discovery.count()), nullptr,
                            kNoSsdpDaemon, UPNP_LOCAL_PORT_ANY, 0, kMulticastTtl, &error, 1);
    // The library puts each new reply at the head of its list.
    std::vector<std::string> locations;
    for (const UPNPDev* device = devices; device != nullptr; device = device->pNext)
        if (device->descURL != nullptr && device->descURL[0] != '\0')
            locations.emplace_back(device->descURL);
    freeUPNPDevlist(devices);
    std::reverse(locations.begin(), locations.end());

    std::vector<std::string> unique;
    for (std::string& location : locations)
        if (std::find(unique.begin(), unique.end(), location) == unique.end() &&
            unique.size() < limits.maxDevices)
            unique.push_back(std::move(location));
    return unique;
}
