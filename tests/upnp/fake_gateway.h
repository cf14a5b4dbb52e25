// A fake UPnP network for the tests: devices that serve their description
// and port-mapping answers over HTTP on 127.0.0.1, each in one of the ways a
// device can behave or misbehave, and an SSDP responder that answers every
// M-SEARCH with one reply per device plus any raw datagrams. The responder
// listens on the SSDP port and group: run it only inside the test's own
// network namespace.
#pragma once

#include "platform/upnp/cancel_signal.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr const char* kFakeGatewayType = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";
constexpr const char* kFakeWanDeviceType = "urn:schemas-upnp-org:device:WANDevice:1";

struct FakePortMapping {
    std::string protocol;
    int externalPort = 0;
    std::string internalClient;
    int internalPort = 0;
    std::string description;
};

enum class FakeBehaviour {
    Serve,          // the description; port mappings by index, error 713 after the last
    RefuseMappings, // the description; every port-mapping request refused (error 606)
    Garbage,        // bytes that are not HTTP, then the connection closes
    NotXml,         // a 200 reply whose body is not XML
    Stall,          // takes the connection and never answers
    Endless,        // a 200 reply whose body never ends
    HugeLength,     // a Content-Length of 2 GB, the body streamed until the client leaves
    GarbageAddress, // the description; GetExternalIPAddress answered with no address in it
};

struct FakeDeviceConfig {
    std::string deviceType = kFakeGatewayType;
    std::string modelName = "Fakeway 3000"; // written into the XML as it is
    std::vector<FakePortMapping> mappings;
    FakeBehaviour behaviour = FakeBehaviour::Serve;
    bool chunked = false; // Serve the description in chunked encoding
    // What GetExternalIPAddress answers (SetExternalAddress changes it).
    std::string externalAddress = "203.0.113.5";
    // When set, the description names this (absolute) control URL instead
    // of the device's own.
    std::string controlUrl = "";
};

// The two mappings the tests' gateway usually holds.
std::vector<FakePortMapping> TwoFakeMappings();

// A socket served by a thread of its own until the object goes away.
class CFakeServer {
public:
    virtual ~CFakeServer();

protected:
    CFakeServer() = default;
    CFakeServer(const CFakeServer&) = delete;
    CFakeServer& operator=(const CFakeServer&) = delete;
    // Takes the socket and starts serving it with Run().
    void Serve(int socket);
    virtual void Run() = 0;
    // Stop() must be called by the derived class's destructor: the thread
    // may still be in its Run().
    void Stop();

    int m_socket = -1;
    CCancelSignal m_stop; // raised when the server is to end

private:
    std::thread m_thread;
};

// One device's HTTP server on 127.0.0.1 (a port of the system's choice).
class CFakeHttpDevice : public CFakeServer {
public:
    explicit CFakeHttpDevice(FakeDeviceConfig config);
    ~CFakeHttpDevice() override { Stop(); }

    bool Started() const { return m_socket >= 0; }
    int Port() const { return m_port; }
    std::string DescriptionUrl() const;
    std::string ControlUrl() const;
    int Requests() const { return m_requests; }
    // GetExternalIPAddress requests answered.
    int AddressRequests() const { return m_addressRequests; }
    void SetExternalAddress(const std::string& address);
    // From now on GetExternalIPAddress is answered this much later (a slow
    // device), or sooner when the device stops.
    void SetAddressDelay(std::chrono::milliseconds delay) { m_addressDelayMs = delay.count(); }
    // The description Serve sends.
    std::string DescriptionXml() const;

private:
    void Run() override;
    void Answer(int connection);
    std::string AddressReply();

    FakeDeviceConfig m_config;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_addressRequests{0};
    std::atomic<long long> m_addressDelayMs{0};
    std::mutex m_addressLock; // the external address changes while the device serves
};

// Answers M-SEARCH requests on 239.255.255.250:1900 (loopback).
class CFakeSsdpResponder : public CFakeServer {
public:
    // Per M-SEARCH: one reply naming each location (with the request's
    // search target), then each raw datagram as it is.
    CFakeSsdpResponder(std::vector<std::string> locations,
                       std::vector<std::string> rawReplies = {});
    ~CFakeSsdpResponder() override { Stop(); }

    // Empty once listening, else what failed.
    const std::string& Error() const { return m_error; }
    int Searches() const { return m_searches; }

private:
    void Run() override;

    std::vector<std::string> m_locations;
    std::vector<std::string> m_rawReplies;
    std::string m_error;
    std::atomic<int> m_searches{0};
};
