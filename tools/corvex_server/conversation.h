// The server's side of one connection, without sockets: the greeting, the
// login check and the standard answer to each command line.
#pragma once

#include "text/text.h"
#include "tools/corvex_server/corvex_server.h"

#include <chrono>
#include <string>
#include <vector>

namespace corvex {

struct Conversation {
    std::string salt; // as sent in the greeting
    bool loggedIn = false;
    Account account; // the logged-in account, as it was at the login
};

// "$1$" and 8 random characters of the crypt alphabet.
std::string FreshSalt();
std::string GreetingLine(const std::string& salt);
// The third token of the first line of a greeting text, or "" when it has
// another token count.
std::string SaltOfGreeting(const std::string& text);

// True when hash is the 22-character MD5-crypt hash of the digest text with
// this salt (with or without its leading "$1$").
bool LoginHashMatches(const std::string& digest, const std::string& salt, const std::string& hash);

Command KindOf(const CStringList& tokens);

// Applies the command to the conversation and gives the server's own answer.
// accounts is only looked at for a login.
Reply StandardReply(Command kind, const CStringList& tokens, const std::vector<Account>& accounts,
                    std::chrono::milliseconds hostChunkGap, Conversation& conversation);

// The host lines and the end line, packed as whole lines into chunks of at
// most limit bytes (a single longer line gets a chunk of its own).
std::vector<std::string> HostListChunks(const std::vector<HostEntry>& hosts, size_t limit = 8000);

} // namespace corvex
