#include "platform/upnp/ssdp_discovery.h"

#include <algorithm>
#include <miniupnpc/miniupnpc.h>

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
} // namespace

std::vector<std::string> DiscoverGatewayLocations(const GatewaySearchLimits& limits) {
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
