/*
 * Parses and vets URLs sent by devices. Only http is taken, with a dotted IPv4 host in a local
 * range, an optional port, and a path of printable characters. ParseLocalHttpUrl splits off the
 * scheme, authority and path, then checks the port with ParsePortNumber and the host with
 * inet_pton and IsLocalNetworkAddress. The LocalHttpUrl it fills is what HttpRequest and
 * HttpExchange use.
 */
#include "platform/upnp/local_url.h"

#include "text/text.h"

#include <arpa/inet.h>
#include <charconv>

namespace {
constexpr std::string_view kScheme = "http://";
// Longer URLs are refused before any other parsing.
constexpr std::size_t kMaxUrlLength = 2048;

// Only characters that can go into a request line unchanged.
bool IsSafePath(std::string_view path) {
    for (unsigned char c : path)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::optional<int> ParsePortNumber(std::string_view text, int lowest) {
    int port = 0;
    // Leading zeros parse, so "080" is 80. Spaces or trailing text fail, and a negative number
    // falls below lowest.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < lowest || port > 65535)
        return std::nullopt;
    return port;
}

bool IsLocalNetworkAddress(std::uint32_t address) {
    std::uint32_t host = ntohl(address);
    auto in = [host](std::uint32_t network, int bits) {
        return (host >> (32 - bits)) == (network >> (32 - bits));
    };
    return in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) || in(0xA9FE0000, 16) ||
           in(0x7F000000, 8);
}

std::optional<LocalHttpUrl> ParseLocalHttpUrl(std::string_view url) {
    if (url.size() > kMaxUrlLength || url.size() < kScheme.size() ||
        !EqualsNoCase(url.substr(0, kScheme.size()), kScheme))
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // No slash after the authority means the root path.
    std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);

    LocalHttpUrl parsed;
    std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
        std::optional<int> port = ParsePortNumber(authority.substr(colon + 1));
        if (!port)
            return std::nullopt;
        parsed.port = *port;
        authority = authority.substr(0, colon);
    }
    // inet_pton takes only the dotted quad: no names, no "127.1" or hex forms.
    std::string host(authority);
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1 || !IsLocalNetworkAddress(address.s_addr) ||
        !IsSafePath(path))
        return std::nullopt;
    parsed.address = address.s_addr;
    // Always carries the port, including 80 when none was given.
    parsed.hostPort = host + ":" + std::to_string(parsed.port);
    parsed.path = std::string(path);
    return parsed;
}
