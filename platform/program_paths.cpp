/*
 * Derives paths from the running program's own location and checks text for forms that other
 * programs' configuration files can hold; IsUtf8 decodes each sequence from its lead byte and
 * rejects it unless it is the shortest encoding of a valid scalar value.
 */
#include "platform/program_paths.h"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// The length of the UTF-8 sequence that starts with this byte; 0 for a byte
// that starts none.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xe0) == 0xc0)
        return 2;
    if ((lead & 0xf0) == 0xe0)
        return 3;
    if ((lead & 0xf8) == 0xf0)
        return 4;
    return 0;
}

} // namespace

bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = SequenceLength(lead);
        if (length == 0 || i + length > text.size())
            return false;
        // The lead keeps 7 - length payload bits: for C3 A9, 0xC3 & 0x1F = 3, then (3 << 6) | 0x29
        // = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length, the smallest code each length may carry: C0 80 decodes to 0, below
        // 0x80, so it is rejected as overlong.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

std::string OwnProgramPath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no NUL, and a result that fills the whole buffer may be cut short, so it gives
    // "".
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramBeside(const std::string& programPath, const std::string& name) {
    auto slash = programPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : programPath.substr(0, slash);
    return folder + "/" + name;
}

bool UsableProgramPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace platform
