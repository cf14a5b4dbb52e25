// What an account's fields may hold, as the account dialog and tessaryctl
// check them before an account is stored: the proposed server and port, the
// port's range, and text fields that are not empty and that accounts.dat can
// keep.
#pragma once

#include <string>

// What a new account starts with: the service's update server and port.
std::string DefaultUpdateServer();
constexpr int kDefaultUpdatePort = 3822;
constexpr int kMinUpdatePort = 1;
constexpr int kMaxUpdatePort = 65535;

bool IsUpdatePortInRange(int port);

// The text without white space at either end.
std::string TrimWhiteSpace(const std::string& text);

enum class TextFieldCheck {
    Accepted,
    Empty,      // nothing left once trimmed
    Unstorable, // a TAB or a line break, which would split its line in the file
};

// Trims the value in place, then judges it. The password is never trimmed
// and is not judged here.
TextFieldCheck CheckAccountTextField(std::string& value);

// The dialog's warnings for an unstorable user name or update server.
extern const char kUserNameUnstorable[];
extern const char kServerUnstorable[];
