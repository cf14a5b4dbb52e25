// Reading a device: its description, its port mapping answers, and the two
// together against fake devices on the loopback address.
#include "platform/upnp/device_description.h"
#include "platform/upnp/device_reader.h"
#include "platform/upnp/external_address.h"
#include "platform/upnp/port_mappings.h"
#include "tests/upnp/fake_gateway.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
// Lets a parsed mapping be checked against the fake mapping it was served from, by protocol, both
// ports, internal client and description.
bool operator==(const UPnPPortMapping& a, const FakePortMapping& b) {
    return a.protocol == b.protocol && a.externalPort == b.externalPort &&
           a.internalClient == b.internalClient && a.internalPort == b.internalPort &&
           a.description == b.description;
}

// Wraps the given fields in a minimal SOAP envelope with a GetGenericPortMappingEntryResponse
// element, so only the fields differ between the parser cases.
std::string SoapAnswer(const std::string& fields) {
    return "<?xml version=\"1.0\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body><u:GetGenericPortMappingEntryResponse xmlns:u=\"urn:x\">" +
           fields + "</u:GetGenericPortMappingEntryResponse></s:Body></s:Envelope>";
}

std::string Fields(const std::string& protocol, const std::string& external,
                   const std::string& internal, const std::string& description = "Web") {
    return "<NewExternalPort>" + external + "</NewExternalPort><NewProtocol>" + protocol +
           "</NewProtocol><NewInternalPort>" + internal +
           "</NewInternalPort><NewInternalClient>192.168.1.20</NewInternalClient>"
           "<NewPortMappingDescription>" +
           description + "</NewPortMappingDescription>";
}
} // namespace

// Parses the fake's own description text directly, so no HTTP round trip is involved.
TEST(ParseDeviceDescription, ReadsTheRootDeviceAndItsConnectionService) {
    CFakeHttpDevice device(FakeDeviceConfig{});
    std::optional<DeviceDescription> description =
        ParseDeviceDescription(device.DescriptionXml(), device.DescriptionUrl());
    ASSERT_TRUE(description.has_value());
    // The embedded WAN device comes later and has a type and model name too.
    EXPECT_EQ(description->deviceType, kFakeGatewayType);
    EXPECT_EQ(description->modelName, "Fakeway 3000");
    // The description holds the relative path "/ctl/IPConn" two embedded devices deep; it is
    // expected back resolved against the description URL into the full form the fake reports.
    EXPECT_EQ(description->controlUrl, device.ControlUrl());
    EXPECT_EQ(description->serviceType, "urn:schemas-upnp-org:service:WANIPConnection:1");
}

// Refused inputs are empty text, text that is not XML, a device without a deviceType, and a
// deviceType made only of control bytes in unclosed markup.
TEST(ParseDeviceDescription, RefusesWhatIsNoDescriptionAndBoundsTheTexts) {
    for (std::string text : {std::string(), std::string("this is { not ] xml & at < all"),
                             std::string("<root><device><modelName>M</modelName></device></root>"),
                             std::string("<root><device><deviceType>\x01\x02</deviceType>")})
        EXPECT_FALSE(ParseDeviceDescription(text, "http://127.0.0.1/").has_value()) << text;

    // A 10000-character model name must come back cut to 127 characters, and a device with no
    // connection service still parses, with an empty control URL.
    std::optional<DeviceDescription> minimal =
        ParseDeviceDescription("<root><device><deviceType>urn:x:device:Printer:1</deviceType>"
                               "<modelName>" +
                                   std::string(10000, 'M') + "</modelName></device></root>",
                               "http://127.0.0.1/");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->deviceType, "urn:x:device:Printer:1");
    EXPECT_EQ(minimal->modelName, std::string(127, 'M'));
    EXPECT_EQ(minimal->controlUrl, "");
}

// Rejected rows leave the expected fields empty because they are never compared.
TEST(ParsePortMappingEntry, TakesOnlyWholeEntries) {
    struct Case {
        int status;
        std::string body;
        bool entry;
        std::string protocol;
        int external;
        int internal;
        std::string description;
        // clang-format off
    } cases[] = {
        {200, SoapAnswer(Fields("TCP", "8080", "80")), true, "TCP", 8080, 80, "Web"},
        {200, SoapAnswer(Fields("UDP", "0", "5000", "Any\x01port")), true, "UDP", 0, 5000,
         "Any port"},
        {500, SoapAnswer(Fields("TCP", "8080", "80")), false, "", 0, 0, ""},
        {200, SoapAnswer(Fields("", "8080", "80")), false, "", 0, 0, ""},
        {200, SoapAnswer(Fields("TCP", "80a", "80")), false, "", 0, 0, ""},
        {200, SoapAnswer(Fields("TCP", "70000", "80")), false, "", 0, 0, ""},
        {200, SoapAnswer(Fields("TCP", "8080", "0")), false, "", 0, 0, ""},
        {200, SoapAnswer(Fields("TCP", "8080", "-1")), false, "", 0, 0, ""},
        {200, "not xml", false, "", 0, 0, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The parser takes a status and body pair. A 500 status is refused even with a valid body,
        // and a control byte in the description ("Any\x01port") comes back as a space. External
        // port 0 is accepted, but internal port 0 is refused, and an external port of 70000 is
        // refused as outside the port range.
        std::optional<UPnPPortMapping> mapping = ParsePortMappingEntry({c.status, c.body});
        // ASSERT stops the whole test at the first row whose presence is wrong, and prints the
        // body that caused it.
        ASSERT_EQ(mapping.has_value(), c.entry) << c.body;
        if (mapping) {
            EXPECT_EQ(mapping->protocol, c.protocol);
            EXPECT_EQ(mapping->externalPort, c.external);
            EXPECT_EQ(mapping->internalPort, c.internal);
            EXPECT_EQ(mapping->internalClient, "192.168.1.20");
            EXPECT_EQ(mapping->description, c.description);
        }
    }
}

// The expected request is exact to the byte: the control path in the request line, host and port
// in Host, Connection: close, and a quoted SOAPAction of the type plus
// "#GetGenericPortMappingEntry". The Content-Length counts the body including its trailing CRLF.
TEST(PortMappingEntryRequest, IsOneSoapCallAndTakesOnlyPlainServiceTypes) {
    LocalHttpUrl control = *ParseLocalHttpUrl("http://192.168.1.1:5000/ctl/IPConn");
    const std::string type = "urn:schemas-upnp-org:service:WANIPConnection:1";
    const std::string body =
        "<?xml version=\"1.0\"?>\r\n<s:Envelope "
        "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
        "<u:GetGenericPortMappingEntry xmlns:u=\"" +
        type +
        "\"><NewPortMappingIndex>3"
        "</NewPortMappingIndex></u:GetGenericPortMappingEntry></s:Body></s:Envelope>\r\n";
    EXPECT_EQ(PortMappingEntryRequest(control, type, 3),
              "POST /ctl/IPConn HTTP/1.1\r\nHost: 192.168.1.1:5000\r\nConnection: close\r\n"
              "Content-Type: text/xml; charset=\"utf-8\"\r\n"
              "SOAPAction: \"" +
                  type +
                  "#GetGenericPortMappingEntry\"\r\n"
                  "Content-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    // Types that could leave the quoted SOAPAction header or the xmlns attribute (a quote, a CRLF
    // with a header, an angle bracket) get no request, and so do empty and 200-character types.
    for (std::string hostile :
         {std::string(), type + "\"", type + "\r\nX: y", type + "<a>", std::string(200, 'a')})
        EXPECT_FALSE(PortMappingEntryRequest(control, hostile, 0).has_value()) << hostile;
}

// Each row runs ReadDevice against a live fake. A limit of 1 yields only the first of two
// mappings. Refused mapping requests still yield a device with no mappings. Model names are
// compared after cleaning, e.g. "R&amp;D &lt;1&gt;" becomes "R&D <1>".
TEST(ReadDevice, ReadsTypeModelAndPortMappings) {
    struct Case {
        const char* name;
        FakeDeviceConfig config;
        std::size_t maxMappings;
        bool read;
        std::string modelName;
        std::vector<FakePortMapping> mappings;
        // clang-format off
    } cases[] = {
        {"gateway", {kFakeGatewayType, "Fakeway 3000", TwoFakeMappings()}, 64, true,
         "Fakeway 3000", TwoFakeMappings()},
        {"no mappings", {kFakeGatewayType, "Fakeway 3000", {}}, 64, true, "Fakeway 3000", {}},
        {"at most the limit", {kFakeGatewayType, "Fakeway 3000", TwoFakeMappings()}, 1, true,
         "Fakeway 3000", {TwoFakeMappings()[0]}},
        {"mappings refused",
         {kFakeGatewayType, "Fakeway 3000", TwoFakeMappings(), FakeBehaviour::RefuseMappings},
         64, true, "Fakeway 3000", {}},
        {"control characters", {kFakeGatewayType, "\x1b[2JFake\x01way\t\r\n3000\x7f", {}}, 64,
         true, "[2JFake way 3000", {}},
        {"entities", {kFakeGatewayType, "R&amp;D &lt;1&gt;", {}}, 64, true, "R&D <1>", {}},
        {"not xml", {kFakeGatewayType, "", {}, FakeBehaviour::NotXml}, 64, false, "", {}},
        {"garbage", {kFakeGatewayType, "", {}, FakeBehaviour::Garbage}, 64, false, "", {}},
        {"endless", {kFakeGatewayType, "", {}, FakeBehaviour::Endless}, 64, false, "", {}},
        {"huge", {kFakeGatewayType, "", {}, FakeBehaviour::HugeLength}, 64, false, "", {}},
        {"no device type", {"", "Fakeway", {}}, 64, false, "", {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Attaches the row name to every failure in this iteration; otherwise the loop gives no
        // clue which row failed.
        SCOPED_TRACE(c.name);
        CFakeHttpDevice device(c.config);
        ASSERT_TRUE(device.Started());
        GatewaySearchLimits limits;
        limits.maxPortMappings = c.maxMappings;
        CCancelSignal cancel;
        // The endless and huge-length fakes keep sending until the client leaves, so those rows
        // can only end with ReadDevice giving up and returning nullptr.
        UPnPDeviceRef read = ReadDevice(device.DescriptionUrl(), limits, Clock::now() + 5s, cancel);
        ASSERT_EQ(read != nullptr, c.read);
        if (!read)
            continue;
        // The device type is expected exactly as configured, while the model name is expected
        // cleaned.
        EXPECT_EQ(read->DeviceType(), c.config.deviceType);
        EXPECT_EQ(read->ModelName(), c.modelName);
        ASSERT_EQ(read->PortMappings().size(), c.mappings.size());
        for (std::size_t i = 0; i < c.mappings.size(); ++i)
            EXPECT_TRUE(read->PortMappings()[i] == c.mappings[i]) << "mapping " << i;
    }
}

// No server runs here; a public address, a name that needs a look-up and a string that is not a
// URL must all be refused up front.
TEST(ReadDevice, ConnectsOnlyWithinTheLocalNetwork) {
    GatewaySearchLimits limits;
    CCancelSignal cancel;
    for (const char* url : {"http://8.8.8.8/desc.xml", "http://router.example/desc.xml", "junk"})
        EXPECT_EQ(ReadDevice(url, limits, Clock::now() + 5s, cancel), nullptr) << url;
}

TEST(ParseExternalAddress, TakesOnlyAPlainDottedAddress) {
    auto answer = [](const std::string& address) {
        return "<?xml version=\"1.0\"?><s:Envelope "
               "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
               "<u:GetExternalIPAddressResponse xmlns:u=\"urn:x\"><NewExternalIPAddress>" +
               address +
               "</NewExternalIPAddress></u:GetExternalIPAddressResponse></s:Body></s:Envelope>";
    };
    struct Case {
        int status;
        std::string body;
        std::optional<std::string> address;
    } cases[] = {
        {200, answer("203.0.113.5"), "203.0.113.5"},
        {200, answer("100.64.0.1"), "100.64.0.1"}, // reported as it is; the log says what it is
        {500, answer("203.0.113.5"), std::nullopt},
        {200, answer("0.0.0.0"), std::nullopt}, // the WAN link is down
        {200, answer(""), std::nullopt},
        {200, answer("203.0.113"), std::nullopt},
        {200, answer("203.0.113.256"), std::nullopt},
        {200, answer("203.0.113.05"), std::nullopt},
        {200, answer(" 203.0.113.5"), std::nullopt},
        {200, answer("203.0.113.5\r\n[Service] forged"), std::nullopt},
        {200, answer("gateway.example"), std::nullopt},
        {200, answer("::1"), std::nullopt},
        {200, "not xml at all", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseExternalAddress({c.status, c.body}), c.address) << c.body;
}

TEST(ReadDevice, AsksTheGatewayForItsExternalAddress) {
    CFakeHttpDevice gateway(FakeDeviceConfig{});
    // GarbageAddress answers with markup and a control byte in place of an address.
    CFakeHttpDevice garbage({kFakeGatewayType, "Fakeway 3000", {}, FakeBehaviour::GarbageAddress});
    ASSERT_TRUE(gateway.Started() && garbage.Started());
    CCancelSignal cancel;
    // {} passes default GatewaySearchLimits.
    UPnPDeviceRef read = ReadDevice(gateway.DescriptionUrl(), {}, Clock::now() + 5s, cancel);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ExternalAddress(), "203.0.113.5");
    EXPECT_EQ(read->Connection().controlUrl, gateway.ControlUrl());
    // Exactly one address request per read, so ReadDevice asks once and does not retry.
    EXPECT_EQ(gateway.AddressRequests(), 1);

    read = ReadDevice(garbage.DescriptionUrl(), {}, Clock::now() + 5s, cancel);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ExternalAddress(), "");
    // The garbage answer empties only the address; the device itself is still returned.
    EXPECT_EQ(garbage.AddressRequests(), 1);
}

// A description may point its control URL anywhere, the client's own
// machine included: no control request may follow it there.
TEST(ReadDevice, SendsControlRequestsOnlyWhereTheDescriptionCameFrom) {
    CFakeHttpDevice elsewhere(FakeDeviceConfig{});
    ASSERT_TRUE(elsewhere.Started());
    for (const std::string& controlUrl :
         {elsewhere.ControlUrl(),
          "http://127.0.0.2:" + std::to_string(elsewhere.Port()) + "/ctl"}) {
        SCOPED_TRACE(controlUrl);
        FakeDeviceConfig config{kFakeGatewayType, "Fakeway 3000", TwoFakeMappings()};
        config.controlUrl = controlUrl;
        CFakeHttpDevice pointing(config);
        ASSERT_TRUE(pointing.Started());
        CCancelSignal cancel;
        UPnPDeviceRef read = ReadDevice(pointing.DescriptionUrl(), {}, Clock::now() + 5s, cancel);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ModelName(), "Fakeway 3000"); // still shown, without its service
        EXPECT_EQ(read->Connection().controlUrl, "");
        EXPECT_EQ(read->ExternalAddress(), "");
        EXPECT_TRUE(read->PortMappings().empty());
        // Each accepted connection counts once, so 1 means only the description GET arrived.
        EXPECT_EQ(pointing.Requests(), 1); // the description only
    }
    // Zero requests here shows that neither control URL was followed.
    EXPECT_EQ(elsewhere.Requests(), 0);
}
