#include "platform/upnp/device_reader.h"

#include "platform/upnp/device_description.h"
#include "platform/upnp/port_mappings.h"

UPnPDeviceRef ReadDevice(const std::string& descriptionUrl, const GatewaySearchLimits& limits,
                         SteadyTime deadline, const CCancelSignal& cancel) {
    std::optional<LocalHttpUrl> url = ParseLocalHttpUrl(descriptionUrl);
    if (!url)
        return nullptr;
    std::optional<HttpReply> reply =
        HttpExchange(*url, HttpRequest("GET", *url), limits.maxDescriptionBytes, deadline, cancel);
    if (!reply || reply->status != 200)
        return nullptr;
    std::optional<DeviceDescription> description =
        ParseDeviceDescription(reply->body, descriptionUrl);
    if (!description)
        return nullptr;
    std::vector<UPnPPortMapping> mappings;
    if (!description->controlUrl.empty())
        mappings = ReadPortMappings(description->controlUrl, description->serviceType, limits,
                                    deadline, cancel);
    return std::make_shared<const CUPnPDevice>(
        std::move(description->deviceType), std::move(description->modelName), std::move(mappings));
}
