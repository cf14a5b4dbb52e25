// A UPnP device as the gateway search reports it: what its description says
// it is, its connection service, and what that service reported: the
// external address and the port mappings. Shared by reference count and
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

// The WAN IP (or PPP) connection service of a gateway: where its control
// requests go (always the address and port its description came from).
struct UPnPConnectionService {
    std::string controlUrl; // absolute; empty for none
    std::string serviceType;
};

// Whether a device type names an Internet gateway device (case matters, and
// the name may stand anywhere in the type).
inline bool IsInternetGatewayType(const std::string& deviceType) {
    return deviceType.find("InternetGatewayDevice") != std::string::npos;
}

class CUPnPDevice {
public:
    CUPnPDevice(std::string deviceType, std::string modelName,
                std::vector<UPnPPortMapping> portMappings = {}, std::string externalAddress = {},
                UPnPConnectionService connection = {})
        : m_deviceType(std::move(deviceType)), m_modelName(std::move(modelName)),
          m_portMappings(std::move(portMappings)), m_externalAddress(std::move(externalAddress)),
          m_connection(std::move(connection)) {}

    // The root device's type, e.g. "urn:schemas-upnp-org:device:InternetGatewayDevice:1".
    const std::string& DeviceType() const { return m_deviceType; }
    const std::string& ModelName() const { return m_modelName; }
    // Empty when the device has no connection service, has none, or refused.
    const std::vector<UPnPPortMapping>& PortMappings() const { return m_portMappings; }
    // Dotted IPv4 as the connection service answered it; empty when the
    // device has no such service or gave no usable answer.
    const std::string& ExternalAddress() const { return m_externalAddress; }
    const UPnPConnectionService& Connection() const { return m_connection; }

private:
    std::string m_deviceType;
    std::string m_modelName;
    std::vector<UPnPPortMapping> m_portMappings;
    std::string m_externalAddress;
    UPnPConnectionService m_connection;
};

// A counted reference to a device; null for none.
using UPnPDeviceRef = std::shared_ptr<const CUPnPDevice>;
