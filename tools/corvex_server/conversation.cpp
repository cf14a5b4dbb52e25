/*
 * Implements the server's side of the line protocol without sockets. A fresh salt goes out in the
 * greeting; a login checks an MD5-crypt hash of the stored digest made with that salt and copies
 * the matched account into the Conversation, and later commands are answered from that copy.
 * StandardReply dispatches on the kind KindOf reads from the first token, and a host list is
 * packed into whole-line chunks that the server sends with a gap between them.
 */
#include "tools/corvex_server/conversation.h"

#include <crypt.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string_view>

namespace corvex {

namespace {

constexpr std::string_view kCryptAlphabet =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kMd5CryptPrefix = "$1$";
// Length of the hash part of an MD5-crypt result: the text after its last '$'.
constexpr size_t kHashLength = 22;

// A reply that is only a code, e.g. 504 gives "504\r\n".
std::string CodeLine(int code) {
    return FormatInt(code) + "\r\n";
}

Reply LoginReply(const CStringList& tokens, const std::vector<Account>& accounts,
                 Conversation& conversation) {
    if (tokens.size() != 3)
        return Text(CodeLine(504));
    // Cleared before the check, so a failed or refused second login leaves the connection logged
    // out.
    conversation.loggedIn = false;
    const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const Account& account) {
        return account.userName == tokens[1];
    });
    // An unknown user name and a wrong hash both get 500, with nothing to tell them apart.
    if (found == accounts.end() ||
        !LoginHashMatches(found->passwordDigest, conversation.salt, tokens[2]))
        return Text(CodeLine(500));
    // An account whose loginCode is not 100 is refused with that code even when its hash matched.
    if (found->loginCode != 100)
        return Text(CodeLine(found->loginCode));
    conversation.loggedIn = true;
    // A copy, so accounts set on the server later do not change what this connection answers.
    conversation.account = *found;
    return Text("100 " + found->serial + "\r\n");
}

Reply UpdateReply(const CStringList& tokens, const Conversation& conversation) {
    if (!conversation.loggedIn)
        return Text(CodeLine(503));
    if (tokens.size() != 2 && tokens.size() != 3)
        return Text(CodeLine(504));
    const auto& codes = conversation.account.updateCodes;
    const auto code = codes.find(tokens[1]);
    // With updateCodes {"g1": 7}, "u g1" gets "7\r\n"; a group with no entry gets "101\r\n".
    return Text(CodeLine(code == codes.end() ? 101 : code->second));
}

} // namespace

std::string FreshSalt() {
    // One generator per thread, seeded once, so connection threads never share its state.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kCryptAlphabet.size() - 1);
    std::string salt(kMd5CryptPrefix);
    for (int i = 0; i < 8; ++i)
        salt += kCryptAlphabet[pick(generator)];
    return salt;
}

std::string GreetingLine(const std::string& salt) {
    return "Corvex 1.0 " + salt + "\r\n";
}

std::string SaltOfGreeting(const std::string& text) {
    CStringList lines;
    // Splitting on both CR and LF makes the first token list the first line, whichever line end
    // the text uses.
    SplitTokens(text, "\r\n", lines);
    if (lines.empty())
        return {};
    CStringList tokens;
    SplitTokens(lines.front(), " \t", tokens);
    // "Corvex 1.0 $1$abcdefgh" gives "$1$abcdefgh".
    return tokens.size() == 3 ? tokens[2] : std::string();
}

bool LoginHashMatches(const std::string& digest, const std::string& salt, const std::string& hash) {
    if (hash.size() != kHashLength)
        return false;
    std::string setting = salt;
    if (setting.compare(0, kMd5CryptPrefix.size(), kMd5CryptPrefix) != 0)
        setting.insert(0, kMd5CryptPrefix);
    // Each call gets its own crypt_data, so several connection threads can check logins at once.
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_rn(digest.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
    // crypt_rn reports failure either as null or as a string starting with '*'.
    if (result == nullptr || result[0] == '*')
        return false;
    const std::string_view text(result);
    return text.substr(text.rfind('$') + 1) == hash;
}

Command KindOf(const CStringList& tokens) {
    if (tokens.empty())
        return Command::Unknown;
    const std::string& word = tokens.front();
    // Only the first token counts, compared exactly and case-sensitively; each reply checks the
    // token count itself.
    if (word == "l")
        return Command::Login;
    if (word == "h")
        return Command::Hosts;
    if (word == "u")
        return Command::Update;
    if (word == "q")
        return Command::Quit;
    return Command::Unknown;
}

Reply StandardReply(Command kind, const CStringList& tokens, const std::vector<Account>& accounts,
                    std::chrono::milliseconds hostChunkGap, Conversation& conversation) {
    switch (kind) {
    case Command::Login:
        return LoginReply(tokens, accounts, conversation);
    case Command::Hosts:
        // The token count is checked before the login, so "h x" gets 504 even when logged out.
        if (tokens.size() != 1)
            return Text(CodeLine(504));
        if (!conversation.loggedIn)
            return Text(CodeLine(503));
        return Chunks(HostListChunks(conversation.account.hosts), hostChunkGap);
    case Command::Update:
        return UpdateReply(tokens, conversation);
    // No bytes are sent; the server closes the connection after this reply.
    case Command::Quit: {
        Reply reply;
        reply.closeAfter = true;
        return reply;
    }
    case Command::Greeting:
        return Text(GreetingLine(conversation.salt));
    case Command::Unknown:
        break;
    }
    return Text(CodeLine(504));
}

std::vector<std::string> HostListChunks(const std::vector<HostEntry>& hosts, size_t limit) {
    std::vector<std::string> lines;
    for (const auto& host : hosts) {
        std::string line = "200 " + host.name + " " + host.type + " " + host.group;
        if (!host.staticAddress.empty())
            line += " " + host.staticAddress;
        lines.push_back(line + "\r\n");
    }
    lines.push_back("OK\r\n");

    std::vector<std::string> chunks(1);
    for (const auto& line : lines) {
        // A chunk that is still empty always takes the line, so a line longer than limit gets a
        // chunk of its own. With limit 8000 and 30-byte lines, 266 lines fill 7980 bytes and the
        // 267th starts a new chunk.
        if (!chunks.back().empty() && chunks.back().size() + line.size() > limit)
            chunks.emplace_back();
        chunks.back() += line;
    }
    return chunks;
}

} // namespace corvex
