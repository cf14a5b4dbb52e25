// What the search reads from a device's description document.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DeviceDescription {
    std::string deviceType; // of the root device, cleaned for display
    std::string modelName;  // of the root device, cleaned for display
    // The WAN IP (or PPP) connection service that lists the port mappings:
    // its control URL made absolute, and its service type. Both empty when
    // the device has no such service.
    std::string controlUrl;
    std::string serviceType;
};

// Nothing when the text names no device type: not a device description.
// Texts longer than 127 bytes are cut there (the parser's limit), and a
// malformed document yields whatever could be read before the damage.
std::optional<DeviceDescription> ParseDeviceDescription(std::string_view xml,
                                                        const std::string& descriptionUrl);
