// What the search accepts from the network as text to show and as places to
// connect to.
#include "platform/upnp/device_text.h"
#include "platform/upnp/local_url.h"

#include <gtest/gtest.h>

// Only the five named entities are undone, and only once: "&amp;amp;" gives "&amp;", and unknown
// or unterminated ones stay. Each run of control bytes becomes one space, including NUL, DEL, ESC
// and the two-byte C1 control in the sixth row. Runs at either end are dropped. Other multibyte
// text passes unchanged, and the text after an ESC such as "[31m" is kept.
TEST(CleanDeviceText, UndoesEntitiesAndReplacesControlRunsByOneSpace) {
    struct Case {
        std::string raw;
        std::string expected;
        // clang-format off
    } cases[] = {
        {"Fakeway 3000", "Fakeway 3000"},
        {"AT&amp;T &lt;Box&gt; &quot;N&apos;", "AT&T <Box> \"N'"},
        {"&amp;amp; &unknown; &amp", "&amp; &unknown; &amp"},
        {"Fake\x01way", "Fake way"},
        {"\t\r\n Model \x7f\x1b[31mX\n", "Model [31mX"},
        {"C1\xc2\x85next \xc2\xa0kept", "C1 next \xc2\xa0kept"},
        {"\x01\x02\x03", ""},
        {"", ""},
        {"R\xc3\xa9seau", "R\xc3\xa9seau"},
        {std::string("nul\0inside", 10), "nul inside"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(CleanDeviceText(c.raw), c.expected) << "raw: '" << c.raw << "'";
}

// Accepted URLs give host:port, with 80 filled in when no port is given, and the path, with "/"
// when it is empty; the scheme is matched without regard to case. Only four-part decimal addresses
// in the loopback, private and link-local ranges pass, as the 172.31/172.32 pair shows. User info,
// other schemes, ports outside 1 to 65535 or not plain digits, and paths with spaces, control
// bytes or excessive length are refused.
TEST(ParseLocalHttpUrl, TakesHttpToLocalIPv4AddressesOnly) {
    struct Case {
        std::string url;
        bool accepted;
        std::string hostPort;
        std::string path;
        // clang-format off
    } cases[] = {
        {"http://192.168.1.1:5000/rootDesc.xml", true, "192.168.1.1:5000", "/rootDesc.xml"},
        {"HTTP://10.0.0.1/desc?x=1", true, "10.0.0.1:80", "/desc?x=1"},
        {"http://127.0.0.1:8080", true, "127.0.0.1:8080", "/"},
        {"http://172.31.255.255:1/x", true, "172.31.255.255:1", "/x"},
        {"http://169.254.3.4/x", true, "169.254.3.4:80", "/x"},
        // Outside the local ranges, or needing a name look-up.
        {"http://172.32.0.1/x", false, "", ""},
        {"http://8.8.8.8/desc.xml", false, "", ""},
        {"http://example.com/desc.xml", false, "", ""},
        {"http://127.1/x", false, "", ""},
        {"http://0x7f000001/x", false, "", ""},
        {"http://user@192.168.1.1/x", false, "", ""},
        {"https://192.168.1.1/x", false, "", ""},
        {"ftp://192.168.1.1/x", false, "", ""},
        // Ports.
        {"http://192.168.1.1:0/x", false, "", ""},
        {"http://192.168.1.1:65536/x", false, "", ""},
        {"http://192.168.1.1:80a/x", false, "", ""},
        {"http://192.168.1.1:/x", false, "", ""},
        {"http://192.168.1.1:-80/x", false, "", ""},
        // Paths that could not go into a request line unchanged.
        {"http://192.168.1.1/a b", false, "", ""},
        {"http://192.168.1.1/a\r\nHost: evil", false, "", ""},
        {"http://192.168.1.1/a\x7f", false, "", ""},
        {"http://192.168.1.1/" + std::string(3000, 'a'), false, "", ""},
        {"", false, "", ""},
        {"http://", false, "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::optional<LocalHttpUrl> url = ParseLocalHttpUrl(c.url);
        ASSERT_EQ(url.has_value(), c.accepted) << c.url;
        if (url) {
            EXPECT_EQ(url->hostPort, c.hostPort) << c.url;
            EXPECT_EQ(url->path, c.path) << c.url;
        }
    }
}
