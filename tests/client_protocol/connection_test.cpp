/*
 * Tests the client's socket helpers over a local socket pair or a loopback listener. The areas
 * covered are splitting replies into lines, one receive per reply, the one-second silence
 * time-out, and logging instead of dying on a closed peer. Also covered are leaving no-connection
 * values alone, log-out, connect failures, the port range check, carrying a fragment across reads,
 * and mapping errno and lookup codes to Winsock error texts. Each test checks both the returned
 * values and the status log. The fixture selects the desktop string table so the logged texts
 * match the expected strings.
 */
#include "client/connection.h"
#include "client/logger.h"
#include "client/status.h"
#include "resources/string_table.h"

#include "tests/support/loopback.h"
#include "tests/support/status_log.h"
#include "tests/support/temp_data_folder.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The status log with time stamps removed, so expected text can be compared exactly; an empty
// string means nothing was logged.
std::string LogText() {
    return StatusLogWithoutTimeStamps();
}

// A connected pair: the client end gets the protocol's time-outs.
struct SocketPair {
    // -1 marks an end that is not open, and the destructor closes only ends at 0 or above. A test
    // that closes an end itself sets it to -1 so it is not closed twice.
    int client = -1, server = -1;
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            client = fds[0];
            server = fds[1];
            // Only the client end gets the 1000 ms time-out that the silence test measures. If
            // socketpair fails, both ends stay -1 and ServerSends fails its assertion.
            platform::SetSocketTimeouts(client, std::chrono::milliseconds(1000));
        }
    }
    ~SocketPair() {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }
    void ServerSends(const std::string& bytes) const {
        // An ASSERT inside a void helper returns only from this helper, not from the calling test.
        ASSERT_EQ(::send(server, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
    }
};

// Records each status message as its (wParam, lParam) pair in arrival order and ignores the
// message id. Tests can then compare the exact sequence of status string ids.
struct CountingWindow : platform::IMessageWindow {
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> statuses;
    void SendMessage(unsigned, std::uintptr_t wParam, std::intptr_t lParam) override {
        statuses.emplace_back(wParam, lParam);
    }
};

} // namespace

class ConnectionTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        SelectStringTable(StringTableKind::Desktop);
        // Called before any socket use as the client code expects; the result is not checked.
        WSAStartup(0x0002, nullptr);
    }
};

// LF alone ends a line like CR LF, and empty lines are dropped. A lone CR inside a line is kept,
// and a last line without a terminator still counts. Bytes after a NUL are lost, so "abc\0def"
// gives only "abc".
TEST_F(ConnectionTest, RepliesSplitIntoLines) {
    struct Case {
        std::string bytes;
        CStringList lines;
    } cases[] = {
        {"101\r\n", {"101"}},
        {"101\n", {"101"}},
        {"a\r\n\r\nb\r\n", {"a", "b"}},
        {"x\ry\r\n", {"x\ry"}},
        {"\r\n101\r\n", {"101"}},
        {"one\r\ntwo", {"one", "two"}},
        {std::string("abc\0def\r\n", 9), {"abc"}},
    };
    for (const auto& c : cases) {
        SocketPair pair;
        pair.ServerSends(c.bytes);
        // Seeded with "stale" to show that ReceiveLines replaces the list rather than appending to
        // it.
        CStringList lines{"stale"};
        ReceiveLines(pair.client, lines);
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_EQ(LogText(), "");
}

// A single receive reads at most 8192 bytes, so the 9000-byte line comes as 8192 bytes, then 808
// (9000 - 8192) plus "next" on the second call.
TEST_F(ConnectionTest, OneReceiveIsOneReplyAndTheRestComesNext) {
    SocketPair pair;
    std::string big(9000, 'x');
    pair.ServerSends(big + "\r\nnext\r\n");
    CStringList lines;
    ReceiveLines(pair.client, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 8192u);
    ReceiveLines(pair.client, lines);
    EXPECT_EQ(lines, (CStringList{std::string(9000 - 8192, 'x'), "next"}));
}

TEST_F(ConnectionTest, SilenceTimesOutAfterASecondAndClosingIsQuiet) {
    SocketPair silent;
    CStringList lines{"stale"};
    const auto start = std::chrono::steady_clock::now();
    ReceiveLines(silent.client, lines);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(lines.empty());
    // The one-second time-out with margin for scheduling: at least 900 ms, under 1800 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(1800));
    EXPECT_EQ(LogText(), "Communications error while receiving. Connection timed out\n");

    // Cleared so the closing case's log is checked on its own.
    CLogger::ClearStatusLog();
    SocketPair closing;
    ::close(closing.server);
    closing.server = -1;
    ReceiveLines(closing.client, lines);
    EXPECT_TRUE(lines.empty());
    // A peer that closed cleanly gives an empty list and no log entry, unlike a time-out.
    EXPECT_EQ(LogText(), "");
}

TEST_F(ConnectionTest, SendingToAClosedPeerLogsInsteadOfKillingTheProgram) {
    SocketPair pair;
    ::close(pair.server);
    pair.server = -1;
    // By default, writing to a closed socket raises SIGPIPE. The test passes only if SendCommand
    // returns and logs its prefix followed by the error text.
    SendCommand(pair.client, "q\r\n", "Communications error while quitting. ");
    EXPECT_EQ(LogText(), "Communications error while quitting. Connection reset by peer\n");
}

TEST_F(ConnectionTest, NoConnectionValuesAreLeftAlone) {
    CountingWindow window;
    CStringList lines{"stale"};
    // 0 and -1 both mean no connection. Nothing is closed, LogOut returns false without posting a
    // status, and ReceiveLines still clears the list.
    for (SOCKET none : {0, -1}) {
        CloseConnection(none);
        EXPECT_FALSE(LogOut(none, &window));
        ReceiveLines(none, lines);
        EXPECT_TRUE(lines.empty());
    }
    EXPECT_TRUE(window.statuses.empty());
    // F_GETFD returns -1 on a closed descriptor, so this shows fd 0 survived CloseConnection(0).
    EXPECT_NE(::fcntl(0, F_GETFD), -1) << "standard input was closed";
}

TEST_F(ConnectionTest, LogOutSaysQuitThenReportsBothStatuses) {
    SocketPair pair;
    CountingWindow window;
    const int client = pair.client;
    pair.client = -1; // LogOut closes it
    EXPECT_TRUE(LogOut(client, &window));
    char buffer[16] = {};
    // Exactly the three bytes of the quit command reach the server.
    EXPECT_EQ(::recv(pair.server, buffer, sizeof buffer, 0), 3);
    EXPECT_STREQ(buffer, "q\r\n");
    EXPECT_EQ(window.statuses,
              (decltype(window.statuses){{IDS_LOGGING_OUT, 0}, {IDS_LOGGED_OUT, 0}}));
    EXPECT_EQ(LogText(), "Logging out...\nLogged out\n");
}

TEST_F(ConnectionTest, ConnectFailuresReportTheirErrorTexts) {
    CountingWindow window;
    // Nothing listens on this loopback port, which gives "Connection refused". A name under
    // .invalid never resolves, which gives the lookup text including the host name.
    EXPECT_EQ(ConnectToServer("127.0.0.1", ClosedLoopbackPort(), &window), INVALID_SOCKET);
    EXPECT_EQ(ConnectToServer("no-such-host.invalid", 3822, &window), INVALID_SOCKET);
    EXPECT_EQ(window.statuses,
              (decltype(window.statuses){{IDS_CONNECT_FAILED, 0}, {IDS_CONNECT_FAILED, 0}}));
    EXPECT_EQ(LogText(), "Failed to connect to server (Connection refused)\n"
                         "Could not find the update server (no-such-host.invalid). Please check "
                         "your configuration. (Host not found)\n");
}

// Issue 12, point 13: "Update port" is read from accounts.dat without a range
// check; taken as a 16-bit number, 65536 + P would reach port P.
TEST_F(ConnectionTest, PortOutsideOneTo65535FailsWithAClearErrorAndNoConnection) {
    int port = 0;
    // A real listener on port P: an attempt whose port wrapped to P would show up here as a
    // pending connection.
    const int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);

    CountingWindow window;
    std::string expectedLog;
    // 65536+P and 2*65536+P both equal P modulo 65536, while 0, -1 and P-65536 are all at or below
    // zero.
    for (const int wrong : {65536 + port, 2 * 65536 + port, 0, -1, -65536 + port}) {
        SCOPED_TRACE(wrong);
        const SOCKET s = ConnectToServer("127.0.0.1", wrong, &window);
        EXPECT_EQ(s, INVALID_SOCKET);
        // Closed so that a socket made by mistake does not leak into the later checks.
        if (s != INVALID_SOCKET)
            CloseConnection(s);
        expectedLog += "Failed to connect to server (Update port " + std::to_string(wrong) +
                       " is outside 1 to 65535)\n";
    }
    pollfd p{listener, POLLIN, 0};
    // poll returning 0 after 100 ms means no connection is waiting, so no wrapped port reached P.
    EXPECT_EQ(::poll(&p, 1, 100), 0) << "a connection reached port " << port;
    EXPECT_EQ(window.statuses.size(), 5u);
    for (const auto& status : window.statuses)
        EXPECT_EQ(status.first, IDS_CONNECT_FAILED);
    EXPECT_EQ(LogText(), expectedLog);
    ::close(listener);

    // The socket layer refuses such a port as well.
    SOCKET s = platform::CreateTcpSocket();
    // ConnectIPv4 refuses 65536+P on its own and leaves 10022 as the last error.
    EXPECT_FALSE(platform::ConnectIPv4(s, htonl(INADDR_LOOPBACK), 65536 + port, 1000ms));
    EXPECT_EQ(WSAGetLastError(), 10022);
    ::close(s);
}

// Issue 12, point 9: the host-list reply is read whole lines at a time.
TEST_F(ConnectionTest, CompleteLinesCarryTheFragmentOfAReadToTheNext) {
    SocketPair pair;
    std::string fragment;
    CStringList lines{"stale"};
    // The first read holds one whole line plus "2"; the "2" is kept as the fragment, not taken as
    // a line.
    pair.ServerSends("200 a A g\r\n2");
    ReceiveCompleteLines(pair.client, fragment, lines);
    EXPECT_EQ(lines, CStringList{"200 a A g"});
    EXPECT_EQ(fragment, "2");
    // This read ends in CR without LF, so no line is complete yet and everything waits in the
    // fragment.
    pair.ServerSends("00 b A g\r");
    ReceiveCompleteLines(pair.client, fragment, lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fragment, "200 b A g\r");
    pair.ServerSends("\nOK\r\n");
    ReceiveCompleteLines(pair.client, fragment, lines);
    EXPECT_EQ(lines, (CStringList{"200 b A g", "OK"})); // the CR LF met across the reads
    EXPECT_EQ(fragment, "");
    EXPECT_EQ(LogText(), "");
}

// errno and getaddrinfo codes are first turned into Winsock codes, then into texts. EAGAIN reads
// as a time-out, since a receive time-out reports it.
TEST(WinsockErrors, MapOntoTheirTexts) {
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfErrno(ECONNREFUSED)), "Connection refused");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfErrno(EAGAIN)), "Connection timed out");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfErrno(ECONNRESET)), "Connection reset by peer");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfErrno(ENETUNREACH)), "Network is unreachable");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfErrno(EHOSTUNREACH)), "No Route to Host");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfLookup(EAI_NONAME)), "Host not found");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfLookup(EAI_AGAIN)), "Non-Authoritative Host not found");
    EXPECT_EQ(WinsockErrorText(WinsockCodeOfLookup(EAI_FAIL)),
              "Non-Recoverable errors: FORMERR, REFUSED, NOTIMP");
    // Codes without a text, including 0, give an empty string.
    EXPECT_EQ(WinsockErrorText(10050), "");
    EXPECT_EQ(WinsockErrorText(0), "");
}
