/*
 * Fetches a description URL within the size limit, deadline and cancel signal, then parses it.
 * When the connection service's control URL is at the same host and port as the description, it
 * also reads the external address and port mappings through that service. The result is a shared,
 * immutable CUPnPDevice.
 */
#include "platform/upnp/device_reader.h"

#include "platform/upnp/device_description.h"
#include "platform/upnp/external_address.h"
#include "platform/upnp/port_mappings.h"

namespace {
// A description may name a control URL anywhere, the client's own machine
// included; control requests go only to where the description came from.
UPnPConnectionService ServiceAtOrigin(const DeviceDescription& description,
                                      const LocalHttpUrl& origin) {
    std::optional<LocalHttpUrl> control = ParseLocalHttpUrl(description.controlUrl);
    // A control URL on another host, or on another port of the same host, yields an empty service.
    if (!control || control->address != origin.address || control->port != origin.port)
        return {};
    return {description.controlUrl, description.serviceType};
}
} // namespace

UPnPDeviceRef ReadDevice(const std::string& descriptionUrl, const GatewaySearchLimits& limits,
                         SteadyTime deadline, const CCancelSignal& cancel) {
    std::optional<LocalHttpUrl> url = ParseLocalHttpUrl(descriptionUrl);
    if (!url)
        return nullptr;
    std::optional<HttpReply> reply =
        HttpExchange(*url, HttpRequest("GET", *url), limits.maxDescriptionBytes, deadline, cancel);
    // Only status 200 is accepted.
    if (!reply || reply->status != 200)
        return nullptr;
    std::optional<DeviceDescription> description =
        ParseDeviceDescription(reply->body, descriptionUrl);
    if (!description)
        return nullptr;
    UPnPConnectionService connection = ServiceAtOrigin(*description, *url);
    std::string externalAddress;
    std::vector<UPnPPortMapping> mappings;
    // Without a usable service, the device is still returned, with an empty address and no
    // mappings. Both reads share the same deadline and cancel signal.
    if (!connection.controlUrl.empty()) {
        ExternalAddressAnswer answer = ReadExternalAddress(
            connection.controlUrl, connection.serviceType, limits, deadline, cancel);
        // Only the address is kept from the answer.
        externalAddress = std::move(answer.address);
        mappings = ReadPortMappings(connection.controlUrl, connection.serviceType, limits, deadline,
                                    cancel);
    }
    return std::make_shared<const CUPnPDevice>(
        std::move(description->deviceType), std::move(description->modelName), std::move(mappings),
        std::move(externalAddress), std::move(connection));
}
