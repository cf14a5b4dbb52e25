// The port mappings of a gateway, read entry by entry with its connection
// service's GetGenericPortMappingEntry action.
#pragma once

#include "platform/upnp/http_exchange.h"
#include "platform/upnp/search_limits.h"
#include "platform/upnp/upnp_device.h"

#include <optional>
#include <string>
#include <vector>

// The SOAP request for the entry at index; nothing for a service type that
// could not go into a header unchanged.
std::optional<std::string> PortMappingEntryRequest(const LocalHttpUrl& control,
                                                   const std::string& serviceType, int index);

// The entry an answer carries; nothing for an error answer (713, "no entry
// at that index", ends every list) or one without a protocol and ports.
std::optional<UPnPPortMapping> ParsePortMappingEntry(const HttpReply& reply);

// Entries 0, 1, ... until the first answer without an entry, at most
// limits.maxPortMappings of them. Empty when the control URL is not one of
// the local network's.
std::vector<UPnPPortMapping> ReadPortMappings(const std::string& controlUrl,
                                              const std::string& serviceType,
                                              const GatewaySearchLimits& limits,
                                              SteadyTime deadline, const CCancelSignal& cancel);
