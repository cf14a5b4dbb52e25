/*
 * Reads the server's greeting for its salt, derives the login hash from the stored digest with
 * MD5-crypt, and sends the login command whose reply yields the serial token. ReadGreeting must
 * run first on the socket, since LogIn needs its salt.
 */
#include "client/login.h"

#include "client/connection.h"
#include "client/logger.h"
#include "client/reply_codes.h"
#include "client/status.h"

#include <crypt.h>
#include <memory>

namespace {
constexpr const char* kMd5CryptPrefix = "$1$";
} // namespace

std::string LoginHash(const std::string& digest, const std::string& salt) {
    // A salt that already carries the "$1$" prefix is used as it stands; "abcd" becomes the
    // setting "$1$abcd".
    std::string setting = salt.rfind(kMd5CryptPrefix, 0) == 0 ? salt : kMd5CryptPrefix + salt;
    // crypt_rn keeps its state in the caller's buffer: runs may overlap.
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_rn(digest.c_str(), setting.c_str(), data.get(), sizeof *data);
    if (result == nullptr || result[0] != '$')
        return std::string(); // a salt the scheme cannot take
    // The hash is the third token of the crypt result split at '$'; fewer tokens give "".
    CStringList fields;
    SplitTokens(result, "$", fields);
    return fields.size() >= 3 ? fields[2] : std::string();
}

bool ReadGreeting(SOCKET s, HWND window, std::string& salt) {
    if (IsNoConnection(s))
        return false;
    CStringList lines;
    ReceiveLines(s, lines);
    if (lines.empty()) {
        ReportStatus(window, IDS_INVALID_RESPONSE);
        return false;
    }
    CStringList tokens;
    SplitTokens(lines[0], kReplyDelimiters, tokens);
    // Only the first line counts: exactly three tokens, the first "Corvex", the third taken as the
    // salt.
    if (tokens.size() == 3 && tokens[0] == "Corvex") {
        salt = tokens[2];
        ReportStatus(window, IDS_WELCOME_RECEIVED);
        return true;
    }
    ReportStatus(window, IDS_INVALID_RESPONSE);
    return false;
}

bool LogIn(SOCKET s, const CAccount& account, const std::string& salt, std::string& serialToken,
           HWND window) {
    ReportStatus(window, IDS_LOGGING_IN, 0, account.m_userName + "@" + account.m_updateServer);
    if (IsNoConnection(s))
        return false;
    const std::string hash = LoginHash(account.m_password, salt);
    if (hash.empty())
        return false;
    if (SendCommand(s, "l " + account.m_userName + " " + hash + "\r\n",
                    "Communications error while authenticating. ") == SendOutcome::MustAbandon)
        return false;

    CStringList lines, tokens;
    ReceiveLines(s, lines);
    if (!lines.empty())
        SplitTokens(lines[0], kReplyDelimiters, tokens);
    // No reply line passes null, which the classifier reports as an invalid response.
    const LoginOutcome outcome = ClassifyLoginReply(lines.empty() ? nullptr : &tokens);
    if (outcome.loggedIn) {
        // Indexing is in range: a logged-in outcome requires exactly two tokens, code 100 and the
        // serial token.
        serialToken = tokens[1];
        return true;
    }
    ReportStatus(window, outcome.status);
    return false;
}
