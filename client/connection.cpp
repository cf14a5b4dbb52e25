/*
 * Carries the update protocol over one TCP socket. ConnectToServer checks the port, creates the
 * socket, resolves the server's first IPv4 address and connects within its own time-out. Replies
 * are read one receive at a time and split into lines. SendCommand sends each command whole or
 * says whether the session must be dropped. Failures go to the window's status and the log.
 */
#include "client/connection.h"

#include "client/logger.h"
#include "client/status.h"
#include "resources/string_table.h"

#include <cerrno>

namespace {

using namespace std::chrono_literals;
constexpr auto kSocketTimeout = 1000ms;
// What a connect may take before it counts as timed out (about what the
// system gave the program elsewhere).
constexpr auto kConnectTimeout = 21000ms;
constexpr int kReceiveBufferSize = 8192;
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

std::string LastErrorText() {
    return WinsockErrorText(WSAGetLastError());
}

} // namespace

std::string WinsockErrorText(int code) {
    // Only codes from 10000 to 11004 are looked up in the string table; any other code gives "",
    // so callers append nothing.
    if (code < 10000 || code > 11004)
        return std::string();
    return LoadResString(static_cast<unsigned>(code));
}

SOCKET ConnectToServer(const std::string& server, int port, HWND window) {
    if (port < kMinPort || port > kMaxPort) {
        // Taken as a 16-bit number it would reach another port.
        ReportStatus(window, IDS_CONNECT_FAILED, 0,
                     "Update port " + std::to_string(port) + " is outside " +
                         std::to_string(kMinPort) + " to " + std::to_string(kMaxPort));
        return INVALID_SOCKET;
    }
    SOCKET s = platform::CreateTcpSocket();
    if (s == INVALID_SOCKET) {
        // The error text is read before PostStatus and the log call, which could leave another
        // error code behind.
        const std::string error = LastErrorText();
        PostStatus(window, IDS_CONNECT_FAILED, 0);
        CLogger::Log("Communications error while initializing socket. " + error);
        return INVALID_SOCKET;
    }
    platform::SetSocketTimeouts(s, kSocketTimeout);

    std::uint32_t address = 0;
    if (!platform::ResolveFirstIPv4(server, address)) {
        const std::string error = LastErrorText();
        PostStatus(window, IDS_CONNECT_FAILED, 0);
        CLogger::Log("Could not find the update server (" + server +
                     "). Please check your configuration. (" + error + ")");
        // The socket exists from here on, so each later failure closes it before returning -1.
        CloseConnection(s);
        return INVALID_SOCKET;
    }
    if (!platform::ConnectIPv4(s, address, port, kConnectTimeout)) {
        const std::string error = LastErrorText();
        ReportStatus(window, IDS_CONNECT_FAILED, 0, error);
        CloseConnection(s);
        return INVALID_SOCKET;
    }
    return s;
}

namespace {

// One receive of at most 8192 bytes; the text ends at its first NUL byte.
// "" when nothing came (an error is logged).
std::string ReceiveText(SOCKET s) {
    // One byte more than a receive may fill, so the terminating NUL always fits.
    char buffer[kReceiveBufferSize + 1];
    int received = platform::ReceiveBytes(s, buffer, kReceiveBufferSize);
    if (received == SOCKET_ERROR) {
        CLogger::Log("Communications error while receiving. " + LastErrorText());
        // An error counts as nothing received, so the text is "".
        received = 0;
    }
    buffer[received] = '\0';
    // The string stops at the first NUL: "ok\0x" gives "ok".
    return std::string(buffer);
}

// CR LF becomes LF, then the text is split at LF; empty lines disappear.
void SplitReplyLines(std::string_view text, CStringList& lines) {
    std::string joined;
    joined.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is skipped, and a lone CR stays: "a\r\nb\rc" becomes
        // "a\nb\rc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        joined += text[i];
    }
    SplitTokens(joined, "\n", lines);
}

} // namespace

void ReceiveLines(SOCKET s, CStringList& lines) {
    lines.clear();
    if (IsNoConnection(s))
        return;
    SplitReplyLines(ReceiveText(s), lines);
}

bool ReceiveCompleteLines(SOCKET s, std::string& fragment, CStringList& lines) {
    lines.clear();
    if (IsNoConnection(s))
        return false;
    const std::string received = ReceiveText(s);
    const std::string text = fragment + received;
    // For example, fragment "12" and received "3\n45" give text "123\n45", the line "123" and the
    // new fragment "45".
    const auto lastLineEnd = text.rfind('\n');
    if (lastLineEnd == std::string::npos) {
        fragment = text;
    } else {
        fragment = text.substr(lastLineEnd + 1);
        SplitReplyLines(std::string_view(text).substr(0, lastLineEnd + 1), lines);
    }
    // This is judged on this receive alone, so a leftover fragment is not taken for a reply.
    return !received.empty();
}

void CloseConnection(SOCKET s) {
    if (!IsNoConnection(s))
        platform::ShutdownAndClose(s);
}

SendOutcome SendCommand(SOCKET s, const std::string& command, const char* errorPrefix) {
    const int length = static_cast<int>(command.size());
    const int sent = platform::SendAll(s, command.data(), length, kSocketTimeout);
    if (sent == length)
        return SendOutcome::Sent;
    const int error = WSAGetLastError();
    CLogger::Log(errorPrefix + WinsockErrorText(error));
    const bool timedOut = error == WinsockCodeOfErrno(ETIMEDOUT);
    // 3 of 5 bytes sent gives MustAbandon, and so does 0 sent with ETIMEDOUT; 0 sent with any
    // other error gives Failed.
    return sent > 0 || timedOut ? SendOutcome::MustAbandon : SendOutcome::Failed;
}

bool LogOut(SOCKET s, HWND window) {
    if (IsNoConnection(s))
        return false;
    ReportStatus(window, IDS_LOGGING_OUT);
    // The outcome is ignored: the connection is closed whatever the send did.
    SendCommand(s, "q\r\n", "Communications error while quitting. ");
    // The caller's copy of the socket value is now stale and must be dropped, as
    // CAccountSession::Close does.
    CloseConnection(s);
    ReportStatus(window, IDS_LOGGED_OUT);
    return true;
}
