// SSDP discovery of the Internet gateway devices of the local network.
#pragma once

#include "platform/upnp/search_limits.h"

#include <string>
#include <vector>

// Multicasts searches for both versions of the Internet gateway device type
// and collects the replies for limits.discovery (the library waits up to
// twice that while replies keep coming). The description URLs of the
// devices that replied, in the order they replied, each once, at most
// limits.maxDevices of them. Blocks for the whole time; nothing interrupts
// it.
std::vector<std::string> DiscoverGatewayLocations(const GatewaySearchLimits& limits);
