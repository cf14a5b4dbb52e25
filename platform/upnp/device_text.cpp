/*
 * CleanDeviceText makes device text displayable. It decodes the five predefined XML entities,
 * replaces each run of control characters with one space, and trims spaces at both ends.
 */
#include "platform/upnp/device_text.h"

#include <array>
#include <utility>

namespace {
// Only these five entities are decoded; numeric character references are left as they are.
constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{{
    {"&amp;", '&'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&quot;", '"'},
    {"&apos;", '\''},
}};

// The length of the control character at the start of text (C0, DEL, or a
// C1 character in UTF-8), or 0.
std::size_t ControlLength(std::string_view text) {
    auto c = static_cast<unsigned char>(text[0]);
    if (c < 0x20 || c == 0x7f)
        return 1;
    // C1 controls U+0080 to U+009F are encoded in UTF-8 as 0xC2 followed by 0x80 to 0x9F.
    if (c == 0xc2 && text.size() > 1) {
        auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= 0x9f)
            return 2;
    }
    return 0;
}

std::string DecodeEntities(std::string_view raw) {
    std::string text;
    while (!raw.empty()) {
        bool decoded = false;
        for (const auto& [entity, character] : kEntities)
            if (raw.substr(0, entity.size()) == entity) {
                text += character;
                raw.remove_prefix(entity.size());
                decoded = true;
                break;
            }
        if (!decoded) {
            text += raw.front();
            raw.remove_prefix(1);
        }
    }
    return text;
}
} // namespace

std::string CleanDeviceText(std::string_view raw) {
    std::string decoded = DecodeEntities(raw);
    std::string clean;
    std::string_view rest = decoded;
    while (!rest.empty()) {
        std::size_t control = ControlLength(rest);
        if (control == 0) {
            clean += rest.front();
            rest.remove_prefix(1);
            continue;
        }
        // Collapses runs and never doubles a space: "a\t\nb" becomes "a b", and so does "a \tb".
        if (clean.empty() || clean.back() != ' ')
            clean += ' ';
        rest.remove_prefix(control);
    }
    std::size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Trims both ends, e.g. "  x  " becomes "x".
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}
