// The addresses a device on the local network may send us to: plain http to
// an IPv4 address of a private, link-local or loopback range. Anything else
// in an SSDP reply or a description (host names, which would need a blocking
// look-up, or public addresses) is refused, so a hostile reply cannot make
// the search resolve names or reach out of the local network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LocalHttpUrl {
    std::uint32_t address = 0; // network byte order
    int port = 80;
    std::string hostPort; // "a.b.c.d:port", for the Host header
    std::string path;     // starts with '/'; no spaces or control characters
};

std::optional<LocalHttpUrl> ParseLocalHttpUrl(std::string_view url);

// A decimal port number from lowest to 65535, nothing else around it.
std::optional<int> ParsePortNumber(std::string_view text, int lowest = 1);

// 10/8, 172.16/12, 192.168/16, 169.254/16 and 127/8 (network byte order).
bool IsLocalNetworkAddress(std::uint32_t address);
