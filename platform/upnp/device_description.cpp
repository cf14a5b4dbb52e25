/*
 * Reads the root device's type and model name with miniupnpc's name/value parser. It then runs the
 * IGD parser to find the first connection service, and makes that service's control URL absolute
 * against the description URL. A text without a device type yields nothing.
 */
#include "platform/upnp/device_description.h"

#include "platform/upnp/device_text.h"

#include <climits>
#include <cstring>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpreplyparse.h>

namespace {
// The name/value parser lists the leaf elements last first, so the last
// match in its list is the first in the document: the root device's own,
// which comes before the devices embedded in it.
std::string FirstValue(const NameValueParserData& data, const char* name) {
    // Keeps overwriting, so the last match in the list wins.
    const char* value = nullptr;
    for (const NameValue* entry = data.l_head; entry != nullptr; entry = entry->l_next)
        if (std::strcmp(entry->name, name) == 0)
            value = entry->value;
    return value != nullptr ? CleanDeviceText(value) : std::string();
}

struct ConnectionService {
    std::string controlUrl;
    std::string serviceType;
};

ConnectionService FindConnectionService(std::string_view xml, const std::string& descriptionUrl) {
    IGDdatas igd{};
    parserootdesc(xml.data(), static_cast<int>(xml.size()), &igd);
    // Without both a service type and a control URL, the service stays empty.
    if (igd.first.servicetype[0] == '\0' || igd.first.controlurl[0] == '\0')
        return {};
    UPNPUrls urls{};
    // Resolves a relative control URL against descriptionUrl. FreeUPNPUrls releases the strings it
    // allocates, so the URL is copied into a std::string first.
    GetUPNPUrls(&urls, &igd, descriptionUrl.c_str(), 0);
    ConnectionService service;
    if (urls.controlURL != nullptr) {
        service.controlUrl = urls.controlURL;
        service.serviceType = igd.first.servicetype;
    }
    FreeUPNPUrls(&urls);
    return service;
}
} // namespace

std::optional<DeviceDescription> ParseDeviceDescription(std::string_view xml,
                                                        const std::string& descriptionUrl) {
    // Longer texts are rejected because both parsers take an int length.
    if (xml.empty() || xml.size() > INT_MAX)
        return std::nullopt;
    NameValueParserData data{};
    ParseNameValue(xml.data(), static_cast<int>(xml.size()), &data);
    DeviceDescription description;
    description.deviceType = FirstValue(data, "deviceType");
    description.modelName = FirstValue(data, "modelName");
    // The list is freed only after both values have been copied out.
    ClearNameValueList(&data);
    if (description.deviceType.empty())
        return std::nullopt;
    ConnectionService service = FindConnectionService(xml, descriptionUrl);
    description.controlUrl = std::move(service.controlUrl);
    description.serviceType = std::move(service.serviceType);
    return description;
}
