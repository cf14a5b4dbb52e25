/*
 * Maps the server's numeric reply codes to outcomes and status ids by looking them up in small
 * tables; a code found in no table is an invalid response.
 */
#include "client/reply_codes.h"

namespace {

struct CodeStatus {
    int code;
    unsigned status;
};

// The login command's refusal codes; 504 is also in the update table, with the same status.
constexpr CodeStatus kLoginRefusals[] = {
    {500, IDS_INVALID_LOGIN},
    {501, IDS_ACCOUNT_EXPIRED},
    {502, IDS_ACCOUNT_LOCKED},
    {504, IDS_INVALID_SYNTAX},
};

constexpr CodeStatus kUpdateReplies[] = {
    {101, IDS_UPDATE_SUCCESSFUL}, {400, IDS_TRY_AGAIN_LATER}, {503, IDS_LOGIN_REQUIRED},
    {504, IDS_INVALID_SYNTAX},    {520, IDS_HOST_INVALID},    {521, IDS_IP_INVALID},
    {522, IDS_IP_UNDETERMINED},
};

constexpr int kLoginSuccess = 100;
constexpr int kHostLine = 200;

// The longest name the DNS allows. A longer name, or one holding a control
// character, is no host name: it would reach hosts.dat, the logs, the
// journal and the terminal that shows them.
constexpr std::string::size_type kMaxHostNameLength = 253;

bool IsPlausibleHostName(const std::string& name) {
    // Counted in bytes, not characters.
    if (name.size() > kMaxHostNameLength)
        return false;
    // Only C0 control bytes and DEL are refused; bytes of 0x80 and above pass.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

} // namespace

int ReplyCode(const CStringList& tokens) {
    // A missing code reads as 0, which no table lists.
    return tokens.empty() ? 0 : AtoI(tokens[0]);
}

LoginOutcome ClassifyLoginReply(const CStringList* tokens) {
    // More than two tokens is never a valid login reply.
    if (tokens == nullptr || tokens->empty() || tokens->size() > 2)
        return {false, IDS_INVALID_RESPONSE};
    const int code = ReplyCode(*tokens);
    // Code 100 alone, without the serial token, is not a success.
    if (code == kLoginSuccess)
        return tokens->size() == 2 ? LoginOutcome{true, 0}
                                   : LoginOutcome{false, IDS_INVALID_RESPONSE};
    for (const auto& refusal : kLoginRefusals)
        if (refusal.code == code)
            return {false, refusal.status};
    return {false, IDS_INVALID_RESPONSE};
}

UpdateOutcome ClassifyUpdateReply(const CStringList* tokens) {
    if (tokens == nullptr)
        return {IDS_UPDATE_FAILED, true};
    // A reply of more than one token, or an unlisted code, goes out without a host index.
    if (tokens->size() > 1)
        return {IDS_INVALID_RESPONSE, false};
    const int code = ReplyCode(*tokens);
    for (const auto& reply : kUpdateReplies)
        if (reply.code == code)
            return {reply.status, true};
    return {IDS_INVALID_RESPONSE, false};
}

HostLineKind ClassifyHostLine(const CStringList& tokens) {
    // Any one-token line ends the list, whatever the token; an empty token list is invalid.
    if (tokens.size() == 1)
        return HostLineKind::End;
    // For example "200 name type group" (four tokens), or the same with an address (five).
    if ((tokens.size() == 4 || tokens.size() == 5) && ReplyCode(tokens) == kHostLine &&
        IsPlausibleHostName(tokens[1]))
        return HostLineKind::Host;
    return HostLineKind::Invalid;
}
