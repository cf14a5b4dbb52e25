/*
 * Fake network peers for the UPnP tests: an HTTP device on a loopback port and an SSDP responder.
 * The HTTP device serves a description, external-address answers and port-mapping SOAP answers, or
 * one of several misbehaviours. The SSDP responder answers M-SEARCH datagrams with the given
 * locations and raw replies. Both run a loop on a background thread started by CFakeServer::Serve,
 * which keeps the socket. Stop raises the shared cancel signal, joins the thread and closes the
 * socket, and each poll in the loops also watches that signal so a blocked wait returns when the
 * test ends.
 */
#include "tests/upnp/fake_gateway.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The standard SSDP port and multicast group, so searches sent the usual way reach the responder.
constexpr int kSsdpPort = 1900;
constexpr const char* kSsdpGroup = "239.255.255.250";
constexpr const char* kControlPath = "/ctl/IPConn";
constexpr const char* kServiceType = "urn:schemas-upnp-org:service:WANIPConnection:1";
// A request still incomplete after 64 KiB is dropped as empty.
constexpr std::size_t kMaxRequest = 64 * 1024;
// Each wait for more request bytes gives up after two seconds.
constexpr int kRequestWaitMs = 2000;

enum class Wait { Ready, Stopped, TimedOut };

// Polls the socket and the stop signal's descriptor together. A stop wins when both fire in one
// poll, EINTR restarts the poll, and a zero result or any other poll error counts as TimedOut. The
// default of -1 waits without limit.
Wait WaitFor(int fd, short events, const CCancelSignal& stop, int timeoutMs = -1) {
    pollfd fds[2] = {{fd, events, 0}, {stop.Fd(), POLLIN, 0}};
    for (;;) {
        int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Wait::TimedOut;
        return fds[1].revents != 0 ? Wait::Stopped : Wait::Ready;
    }
}

// One send call with its result discarded; MSG_NOSIGNAL stops a closed peer from raising SIGPIPE
// in the test process.
void SendAll(int fd, const std::string& data) {
    (void)::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
}

// Sends blocks of filler until the client leaves or the server stops.
void Stream(int fd, const CCancelSignal& stop) {
    // Waits for room before each 4 KiB block, so a client that stops reading leaves the thread
    // blocked in poll, where a stop can still end it; a send error after the client closes ends
    // the loop.
    const std::string block(4096, 'A');
    while (WaitFor(fd, POLLOUT, stop) == Wait::Ready)
        if (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) < 0)
            return;
}

// Always sets Content-Length and Connection: close, which matches the single request per
// connection in Run.
std::string Reply(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Cuts the body into 100-byte chunks with hex size lines; a 250-byte body gives sizes 64, 64 and
// 32, then the zero-size terminator.
std::string Chunked(const std::string& body) {
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t at = 0; at < body.size(); at += 100) {
        std::string piece = body.substr(at, 100);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        reply += size + piece + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

std::string SoapEnvelope(const std::string& inner) {
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
           inner + "</s:Body></s:Envelope>\r\n";
}

// UPnP errors travel as a SOAP fault inside a 500 reply, with the code and text placed in the
// UPnPError detail.
std::string SoapError(int code, const std::string& text) {
    return Reply(
        "500 Internal Server Error",
        SoapEnvelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</"
                     "faultstring><detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\">"
                     "<errorCode>" +
                     std::to_string(code) + "</errorCode><errorDescription>" + text +
                     "</errorDescription></UPnPError></detail></s:Fault>"));
}

// Serves one configured mapping as a 200 answer with NewEnabled 1 and lease 0; the text fields go
// in as given, without escaping.
std::string MappingEntry(const FakePortMapping& m) {
    return Reply(
        "200 OK",
        SoapEnvelope(
            "<u:GetGenericPortMappingEntryResponse xmlns:u=\"" + std::string(kServiceType) +
            "\"><NewRemoteHost></NewRemoteHost><NewExternalPort>" + std::to_string(m.externalPort) +
            "</NewExternalPort><NewProtocol>" + m.protocol + "</NewProtocol><NewInternalPort>" +
            std::to_string(m.internalPort) + "</NewInternalPort><NewInternalClient>" +
            m.internalClient +
            "</NewInternalClient><NewEnabled>1</NewEnabled><NewPortMappingDescription>" +
            m.description +
            "</NewPortMappingDescription><NewLeaseDuration>0</NewLeaseDuration>"
            "</u:GetGenericPortMappingEntryResponse>"));
}

// The index a GetGenericPortMappingEntry request asks for, or -1.
int RequestedIndex(const std::string& request) {
    // atoi reads the digits after the tag; a missing tag gives -1, and text that is not a number
    // gives 0.
    const std::string tag = "<NewPortMappingIndex>";
    std::size_t at = request.find(tag);
    return at == std::string::npos ? -1 : std::atoi(request.c_str() + at + tag.size());
}

// Reads one request (headers and a Content-Length body); empty when the
// client sends none in time.
std::string ReadRequest(int fd, const CCancelSignal& stop) {
    // Completeness is checked before each read, so a request already buffered returns without
    // waiting. Content-Length is found only in this exact spelling and only before the blank line;
    // otherwise the body length is 0. With headers ending at 100 and a length of 40, the request
    // returns once 144 bytes are held.
    std::string request;
    char buffer[4096];
    while (request.size() < kMaxRequest) {
        std::size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::size_t length = 0;
            std::size_t at = request.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::strtoul(request.c_str() + at + 16, nullptr, 10);
            if (request.size() >= end + 4 + length)
                return request;
        }
        // A timeout, a stop or the end of the stream gives an empty string, which Answer treats as
        // neither GET nor POST, so it sends nothing.
        if (WaitFor(fd, POLLIN, stop, kRequestWaitMs) != Wait::Ready)
            return {};
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        request.append(buffer, static_cast<std::size_t>(n));
    }
    return {};
}
} // namespace

CFakeServer::~CFakeServer() {
    // Stopping here means a fake that goes out of scope leaves no running thread or open listening
    // socket.
    Stop();
}

void CFakeServer::Serve(int socket) {
    // Stored before the thread starts, because Run reads m_socket from that thread.
    m_socket = socket;
    m_thread = std::thread([this] { Run(); });
}

void CFakeServer::Stop() {
    // Raising first wakes the thread from any poll so the join can return. The socket is closed
    // only after the join, so Run never polls a closed descriptor. A second call finds nothing to
    // join or close.
    m_stop.Raise();
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

std::vector<FakePortMapping> TwoFakeMappings() {
    return {{"TCP", 8080, "192.168.1.20", 80, "Web server"},
            {"UDP", 27015, "192.168.1.31", 27015, "Game"}};
}

CFakeHttpDevice::CFakeHttpDevice(FakeDeviceConfig config) : m_config(std::move(config)) {
    // Binding port 0 on loopback lets the kernel pick a free port, which getsockname reads back.
    // On any failure the listener is closed and no thread starts.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return;
    }
    m_port = ntohs(address.sin_port);
    Serve(listener);
}

std::string CFakeHttpDevice::DescriptionUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/desc.xml";
}

std::string CFakeHttpDevice::ControlUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + kControlPath;
}

// The connection service sits two embedded devices deep, below a WAN device with its own model
// name, so a parser must walk the nesting. A configured control URL replaces the default relative
// path exactly as given.
std::string CFakeHttpDevice::DescriptionXml() const {
    return "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion><device>"
           "<deviceType>" +
           m_config.deviceType +
           "</deviceType><friendlyName>Fake device</friendlyName>"
           "<manufacturer>Tessary tests</manufacturer><modelName>" +
           m_config.modelName +
           "</modelName><UDN>uuid:fake-device</UDN><deviceList><device>"
           "<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
           "<modelName>Inner WAN device</modelName><deviceList><device>"
           "<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
           "<serviceList><service><serviceType>" +
           kServiceType +
           "</serviceType><serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
           "<controlURL>" +
           (m_config.controlUrl.empty() ? std::string(kControlPath) : m_config.controlUrl) +
           "</controlURL><eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL>"
           "</service></serviceList></device></deviceList></device></deviceList>"
           "</device></root>\r\n";
}

void CFakeHttpDevice::SetExternalAddress(const std::string& address) {
    // The lock is needed because AddressReply reads this field on the server thread.
    std::lock_guard lock(m_addressLock);
    m_config.externalAddress = address;
}

std::string CFakeHttpDevice::AddressReply() {
    // Counted before the reply is built; GarbageAddress then overrides whatever address was set.
    ++m_addressRequests;
    std::string address;
    {
        std::lock_guard lock(m_addressLock);
        address = m_config.externalAddress;
    }
    if (m_config.behaviour == FakeBehaviour::GarbageAddress)
        address = "203.0.113.<b>7</b>\x01 or so";
    return Reply("200 OK",
                 SoapEnvelope("<u:GetExternalIPAddressResponse xmlns:u=\"" +
                              std::string(kServiceType) + "\"><NewExternalIPAddress>" + address +
                              "</NewExternalIPAddress></u:GetExternalIPAddressResponse>"));
}

void CFakeHttpDevice::Run() {
    // Each accepted connection counts as one request even if it sends nothing, and is shut down
    // and closed once Answer returns; a failed accept just goes back to waiting.
    while (WaitFor(m_socket, POLLIN, m_stop) == Wait::Ready) {
        int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        ++m_requests;
        Answer(connection);
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }
}

void CFakeHttpDevice::Answer(int connection) {
    // The cases up to NotXml answer without reading the request; the remaining behaviours read one
    // request and route on its method and SOAPAction.
    switch (m_config.behaviour) {
    case FakeBehaviour::Garbage:
        static const char kGarbage[] = "\x00\x01\xff\xfe garbage \r\n\r\n<<<>>>";
        // The explicit length keeps the leading NUL byte, which a C-string conversion would drop.
        SendAll(connection, std::string(kGarbage, sizeof kGarbage - 1));
        return;
    case FakeBehaviour::Stall:
        // Holds the connection until the client leaves or the test ends.
        while (WaitFor(connection, POLLIN, m_stop) == Wait::Ready) {
            char byte;
            if (::recv(connection, &byte, 1, 0) <= 0)
                return;
        }
        return;
    case FakeBehaviour::Endless:
        // There is no Content-Length, so the body has no stated end and the filler keeps it open.
        SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<root>");
        Stream(connection, m_stop);
        return;
    case FakeBehaviour::HugeLength:
        // Claims a two-billion-byte body, then sends filler until the client leaves.
        SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n<root>");
        Stream(connection, m_stop);
        return;
    case FakeBehaviour::NotXml:
        SendAll(connection, Reply("200 OK", "this is { not ] xml & at < all"));
        return;
    case FakeBehaviour::Serve:
    case FakeBehaviour::RefuseMappings:
    case FakeBehaviour::GarbageAddress:
        break;
    }
    std::string request = ReadRequest(connection, m_stop);
    // A GET for any path gets the description; the chunked setting sends the same XML with chunked
    // transfer encoding.
    if (request.rfind("GET ", 0) == 0) {
        SendAll(connection,
                m_config.chunked ? Chunked(DescriptionXml()) : Reply("200 OK", DescriptionXml()));
    } else if (request.rfind("POST ", 0) == 0 &&
               request.find("#GetExternalIPAddress\"") != std::string::npos) {
        // The configured delay is slept in 5 ms steps, so a stop can cut it short.
        const auto answerAt =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_addressDelayMs);
        while (std::chrono::steady_clock::now() < answerAt && !m_stop.Raised())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SendAll(connection, AddressReply());
    } else if (request.rfind("POST ", 0) == 0) {
        // Any other POST is treated as a mapping-entry request. RefuseMappings answers 606 for
        // every index. Otherwise an index past the end, or a missing one (-1), gets 713.
        int index = RequestedIndex(request);
        if (m_config.behaviour == FakeBehaviour::RefuseMappings)
            SendAll(connection, SoapError(606, "Action not authorized"));
        else if (index >= 0 && index < static_cast<int>(m_config.mappings.size()))
            SendAll(connection, MappingEntry(m_config.mappings[static_cast<std::size_t>(index)]));
        else
            SendAll(connection, SoapError(713, "SpecifiedArrayIndexInvalid"));
    }
}

CFakeSsdpResponder::CFakeSsdpResponder(std::vector<std::string> locations,
                                       std::vector<std::string> rawReplies)
    : m_locations(std::move(locations)), m_rawReplies(std::move(rawReplies)) {
    // Binds UDP 1900 on all addresses with SO_REUSEADDR so the port can be shared, and joins the
    // SSDP group on the loopback interface. A failure stores the errno text in m_error and starts
    // no thread.
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kSsdpPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq group{};
    ::inet_pton(AF_INET, kSsdpGroup, &group.imr_multiaddr);
    group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        m_error = std::string("SSDP responder: ") + std::strerror(errno);
        if (s >= 0)
            ::close(s);
        return;
    }
    Serve(s);
}

void CFakeSsdpResponder::Run() {
    char buffer[2048];
    while (WaitFor(m_socket, POLLIN, m_stop) == Wait::Ready) {
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer - 1, 0,
                               reinterpret_cast<sockaddr*>(&sender), &length);
        if (n <= 0)
            continue;
        std::string request(buffer, static_cast<std::size_t>(n));
        if (request.rfind("M-SEARCH", 0) != 0)
            continue;
        ++m_searches;
        std::string target;
        // The ST value runs from after "\r\nST:" and any spaces to the next CRLF; without an ST
        // header the target stays empty.
        std::size_t at = request.find("\r\nST:");
        if (at != std::string::npos) {
            std::size_t start = request.find_first_not_of(' ', at + 5);
            target = request.substr(start, request.find("\r\n", start) - start);
        }
        // Replies go back unicast to the sender's address and port.
        auto send = [&](const std::string& datagram) {
            ::sendto(m_socket, datagram.data(), datagram.size(), 0,
                     reinterpret_cast<sockaddr*>(&sender), length);
        };
        // One reply per location, each with a USN made distinct by its index and echoing the
        // search target. The raw replies follow exactly as given, so malformed datagrams can be
        // served.
        for (std::size_t i = 0; i < m_locations.size(); ++i)
            send("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + target +
                 "\r\nUSN: uuid:fake-" + std::to_string(i) + "::" + target +
                 "\r\nEXT:\r\nSERVER: Linux/6 UPnP/1.1 FakeGateway/1\r\nLOCATION: " +
                 m_locations[i] + "\r\n\r\n");
        for (const std::string& raw : m_rawReplies)
            send(raw);
    }
}
