// One device found by discovery, read from its description URL: what it is
// and, when it has a connection service, its port mappings.
#pragma once

#include "platform/upnp/http_exchange.h"
#include "platform/upnp/search_limits.h"
#include "platform/upnp/upnp_device.h"

#include <string>

// Null when the URL is not one of the local network's or the description
// cannot be fetched or read by the deadline.
UPnPDeviceRef ReadDevice(const std::string& descriptionUrl, const GatewaySearchLimits& limits,
                         SteadyTime deadline, const CCancelSignal& cancel);
