/*
 * Gives a new account its default server and port, checks the port's range, and trims text fields
 * and judges whether accounts.dat can keep them, using the settings file's storability test.
 */
#include "config/account_fields.h"

#include "config/settings_file.h"
#include "resources/web_domain.h"

#include <cctype>

const char kUserNameUnstorable[] = "The user name cannot contain tabs or line breaks.";
const char kServerUnstorable[] = "The update server cannot contain tabs or line breaks.";

std::string DefaultUpdateServer() {
    return std::string("update.") + TESSARY_WEB_DOMAIN;
}

// The bounds are inclusive: 1 and 65535 pass, 0 and 65536 do not.
bool IsUpdatePortInRange(int port) {
    return port >= kMinUpdatePort && port <= kMaxUpdatePort;
}

// Each byte is cast to unsigned char, as isspace requires for bytes above 127; "  ab \n" gives
// "ab", and text made only of spaces gives "".
std::string TrimWhiteSpace(const std::string& text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::string::size_type first = 0;
    std::string::size_type last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

TextFieldCheck CheckAccountTextField(std::string& value) {
    value = TrimWhiteSpace(value);
    if (value.empty())
        return TextFieldCheck::Empty;
    // The check runs on the trimmed value, so surrounding spaces never make a field unstorable.
    return IsStorableValue(value) ? TextFieldCheck::Accepted : TextFieldCheck::Unstorable;
}
