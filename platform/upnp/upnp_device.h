// A UPnP device as the gateway search reports it: what its description says
// it is, and the port mappings it reported. Shared by reference count and
// never changed once built, so the search thread can hand it to the
// user-interface thread as it is.
#pragma once

#include <memory>
#include <string>
#include <vector>

// One port mapping of a gateway, as its GetGenericPortMappingEntry answer
// gave it (texts cleaned of control characters).
struct UPnPPortMapping {
    std::string protocol; // "TCP" or "UDP"
    int externalPort = 0;
    std::string internalClient; // the address the gateway forwards to
    int internalPort = 0;
    std::string description;
};

class CUPnPDevice {
public:
    CUPnPDevice(std::string deviceType, std::string modelName,
                std::vector<UPnPPortMapping> portMappings = {})
        : m_deviceType(std::move(deviceType)), m_modelName(std::move(modelName)),
          m_portMappings(std::move(portMappings)) {}

    // The root device's type, e.g. "urn:schemas-upnp-org:device:InternetGatewayDevice:1".
    const std::string& DeviceType() const { return m_deviceType; }
    const std::string& ModelName() const { return m_modelName; }
    // Empty when the device has no connection service, has none, or refused.
    const std::vector<UPnPPortMapping>& PortMappings() const { return m_portMappings; }

private:
    std::string m_deviceType;
    std::string m_modelName;
    std::vector<UPnPPortMapping> m_portMappings;
};

// A counted reference to a device; null for none.
using UPnPDeviceRef = std::shared_ptr<const CUPnPDevice>;
