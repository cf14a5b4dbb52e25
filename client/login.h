// The greeting, the login and the password digests they work from.
#pragma once

#include "config/account_list.h"
#include "platform/message_window.h"
#include "platform/sockets.h"

#include <string>

// The 22-character MD5-crypt hash of the stored digest under the greeting's
// salt ("$1$" optional), or "" when the salt leaves no hash.
std::string LoginHash(const std::string& digest, const std::string& salt);

// Reads the greeting "Corvex <token> <salt>"; true with the salt when valid.
bool ReadGreeting(SOCKET s, HWND window, std::string& salt);

// Logs the account in; true with the server's serial token.
bool LogIn(SOCKET s, const CAccount& account, const std::string& salt, std::string& serialToken,
           HWND window);
