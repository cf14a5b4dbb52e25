/*
 * Reads a gateway's port mapping table one index at a time. Each round builds a
 * GetGenericPortMappingEntry request for the next index, exchanges it over HTTP, and parses the
 * reply's name-value list into a mapping. Text fields pass through CleanDeviceText and ports
 * through ParsePortNumber. The loop stops at the first request that cannot be built, at the first
 * failed or unusable reply, or at the entry limit, and keeps what it has read so far.
 */
#include "platform/upnp/port_mappings.h"

#include "platform/upnp/device_text.h"
#include "platform/upnp/soap_request.h"

#include <climits>
#include <miniupnpc/upnpreplyparse.h>

namespace {
std::optional<int> PortValue(NameValueParserData& data, const char* name, int lowest) {
    const char* value = GetValueFromNameValueList(&data, name);
    // A missing field and an out-of-range one both give nothing.
    return value != nullptr ? ParsePortNumber(value, lowest) : std::nullopt;
}

std::string CleanValue(NameValueParserData& data, const char* name) {
    const char* value = GetValueFromNameValueList(&data, name);
    // A missing field reads as an empty string.
    return value != nullptr ? CleanDeviceText(value) : std::string();
}
} // namespace

std::optional<std::string> PortMappingEntryRequest(const LocalHttpUrl& control,
                                                   const std::string& serviceType, int index) {
    return SoapActionRequest(control, serviceType, "GetGenericPortMappingEntry",
                             "<NewPortMappingIndex>" + std::to_string(index) +
                                 "</NewPortMappingIndex>");
}

std::optional<UPnPPortMapping> ParsePortMappingEntry(const HttpReply& reply) {
    // Any status but 200 gives nothing. The size bound keeps the int cast from overflowing.
    if (reply.status != 200 || reply.body.size() > INT_MAX)
        return std::nullopt;
    NameValueParserData data{};
    ParseNameValue(reply.body.data(), static_cast<int>(reply.body.size()), &data);
    UPnPPortMapping mapping;
    mapping.protocol = CleanValue(data, "NewProtocol");
    mapping.internalClient = CleanValue(data, "NewInternalClient");
    mapping.description = CleanValue(data, "NewPortMappingDescription");
    // External port 0 stands for "any port" on some gateways.
    std::optional<int> external = PortValue(data, "NewExternalPort", 0);
    std::optional<int> internal = PortValue(data, "NewInternalPort", 1);
    // Every value has been copied out before the list is cleared.
    ClearNameValueList(&data);
    // The internal client and description may be empty. Only the protocol and both ports are
    // required.
    if (mapping.protocol.empty() || !external || !internal)
        return std::nullopt;
    mapping.externalPort = *external;
    mapping.internalPort = *internal;
    return mapping;
}

std::vector<UPnPPortMapping> ReadPortMappings(const std::string& controlUrl,
                                              const std::string& serviceType,
                                              const GatewaySearchLimits& limits,
                                              SteadyTime deadline, const CCancelSignal& cancel) {
    std::vector<UPnPPortMapping> mappings;
    std::optional<LocalHttpUrl> control = ParseLocalHttpUrl(controlUrl);
    if (!control)
        return mappings;
    // The index is the count read so far, so entries are asked for as 0, 1, 2 in order. With
    // maxPortMappings at 64, at most 64 requests are sent.
    while (mappings.size() < limits.maxPortMappings) {
        std::optional<std::string> request =
            PortMappingEntryRequest(*control, serviceType, static_cast<int>(mappings.size()));
        if (!request)
            break;
        std::optional<HttpReply> reply =
            HttpExchange(*control, *request, limits.maxReplyBytes, deadline, cancel);
        std::optional<UPnPPortMapping> entry;
        if (reply)
            entry = ParsePortMappingEntry(*reply);
        // A lost reply ends the list just as the error answer past the last entry does.
        if (!entry)
            break;
        mappings.push_back(std::move(*entry));
    }
    return mappings;
}
