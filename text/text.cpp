/*
 * Locale-free text routines: tokenizing, atoi-style integer reading that saturates, ASCII
 * case-blind comparison, integer formatting, and cutting UTF-8 text at a character start.
 * ParseLeadingInteger only checks the field's shape and then reads it with AtoI, so both follow
 * the same sign and saturation rules.
 */
#include "text/text.h"

#include <climits>

void SplitTokens(std::string_view text, std::string_view delimiters, CStringList& tokens) {
    tokens.clear();
    std::string_view::size_type pos = 0;
    while (pos < text.size()) {
        auto start = text.find_first_not_of(delimiters, pos);
        if (start == std::string_view::npos)
            break;
        auto end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.emplace_back(text.substr(start, end - start));
        // pos now points at a delimiter or the end, and the next find_first_not_of skips the whole
        // run of delimiters. With "," as the delimiter, "a,,b" gives "a" and "b".
        pos = end;
    }
}

namespace {
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

int AtoI(std::string_view text) {
    std::string_view::size_type i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at INT_MAX+1 keeps long digit strings from overflowing long long and still
        // allows INT_MIN. "99999999999" reads as INT_MAX, and "-99999999999" as INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturate, keep reading digits
    }
    if (negative)
        return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

std::optional<int> ParseLeadingInteger(std::string_view text) {
    std::string_view::size_type i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Without this check, AtoI would return 0 for "x", the same as for "0".
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return std::nullopt;
    return AtoI(text);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::string_view::size_type i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string FormatInt(long long value) {
    return std::to_string(value);
}

std::string_view::size_type Utf8PrefixLength(std::string_view text,
                                             std::string_view::size_type maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    // Step back over continuation bytes (10xxxxxx) to the start of the
    // character the cut falls into; at most three, whatever the bytes are.
    std::string_view::size_type length = maxBytes;
    // text[length] is in range because length < size here. Example: "aé" (61 C3 A9) with maxBytes
    // 2 gives text[2] = A9, a continuation byte, so length steps back to 1 and the cut falls
    // before the é.
    for (int back = 0;
         back < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
         ++back)
        --length;
    return length;
}
