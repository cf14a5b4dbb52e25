// The update run end to end against the local Corvex server.
#include "client/update_cycle.h"

#include "tests/client_protocol/run_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using corvex::Command;
using Statuses = std::vector<CRecordingWindow::Status>;

namespace {
// The lines the server received, with the login hash (different every time) cut off.
std::vector<std::string> Commands(const corvex::Server& server) {
    server.WaitUntilIdle(); // the server may still be reading the client's last line
    std::vector<std::string> lines = server.ReceivedLines();
    // A login line starts "l "; cutting it at the last space drops the hash, so "l u1 <hash>"
    // becomes "l u1".
    for (auto& line : lines)
        if (line.rfind("l ", 0) == 0)
            line = line.substr(0, line.rfind(' '));
    return lines;
}

// A server that answers the greeting and any login, then takes nothing for a
// while, with a receive buffer as small as the system allows: a long command
// fills the way to it and the client's send() takes only part of it. Then it
// reads all that comes until the client closes.
class StallingServer {
public:
    // Binds the loopback address with port 0, so the system picks a free port, read back with
    // getsockname.
    explicit StallingServer(std::chrono::milliseconds stall) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int smallest = 1; // raised to the system's least
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The serving thread starts only once the port is known.
        m_thread = std::thread([this, stall] { Serve(stall); });
    }
    // Shutting the listener down lets a Serve still waiting in accept4 return, so the join can
    // finish even when no client came.
    ~StallingServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }
    // What came after the login line, once the client has closed.
    std::string ReceivedAfterLogin() {
        // Waits for Serve to end, which happens once the client closes or the 10 s receive
        // time-out passes; after this the destructor finds the thread not joinable.
        m_thread.join();
        return m_received;
    }

private:
    // Serves a single connection, then returns.
    void Serve(std::chrono::milliseconds stall) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // A 10 s receive time-out, so Serve cannot wait forever on a client that never closes.
        const timeval patience{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        Send(fd, "Corvex token $1$abcdefgh\r\n");
        // Reads the login line one byte at a time up to its '\n', so nothing beyond it is taken
        // off the socket before the stall.
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
        }
        Send(fd, "100 S\r\n");
        // While this sleeps nothing is read, so the long command backs up in the small buffer and
        // the client's send stalls.
        std::this_thread::sleep_for(stall);
        char buffer[65536];
        ssize_t n;
        // Ends when recv returns 0 on the client's close, or fails on error or time-out.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            m_received.append(buffer, static_cast<size_t>(n));
        ::close(fd);
    }
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the result is discarded on purpose.
    static void Send(int fd, const std::string& text) {
        (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

    int m_listener = -1;
    int m_port = 0;
    std::string m_received;
    std::thread m_thread;
};

} // namespace

class UpdateRunTest : public RunTest {};

// send() may take only part of a command. What it left out must not be
// followed by the next command, which the server would read as the rest of
// the cut line: a command not out within the time-out abandons the session.
TEST_F(UpdateRunTest, ACommandNotOutWithinTheTimeOutAbandonsTheSession) {
    using namespace std::chrono_literals;
    // The stall outlasts the time the client allows a command to go out, as the expected
    // "Connection timed out" line shows.
    StallingServer server(1500ms);
    m_data.accounts.Add(LocalAccount(0, "S", server.Port()));
    // Far more than the socket buffers between the two ends hold.
    const std::string hugeGroup(8 << 20, 'g');
    // The group is 8 << 20, 8,388,608 bytes, so its command cannot fit in the buffers.
    m_data.hosts.Add(LocalHost(0, "huge", hugeGroup));
    m_data.hosts.Add(LocalHost(0, "next", "g2"));

    UpdateHostsProc(&m_window, m_data);

    const std::string received = server.ReceivedAfterLogin();
    // Less than the whole group arrived, so the command was cut.
    EXPECT_LT(received.size(), hugeGroup.size());
    // Neither the next host's command nor the quit line followed the cut.
    EXPECT_EQ(received.find("u g2"), std::string::npos);
    EXPECT_EQ(received.find("q\r\n"), std::string::npos);
    Statuses statuses = m_window.Statuses();
    ASSERT_FALSE(statuses.empty());
    // The second number is the host's position in the host list, 0 for huge.
    EXPECT_EQ(statuses.back(), (CRecordingWindow::Status{IDS_UPDATE_FAILED, 0}));
    const std::string log = StatusLogWithoutTimeStamps();
    // No line names "next", so after the time-out the run tried no further host.
    EXPECT_EQ(log.substr(log.find("Updating hosts...")),
              "Updating hosts...\n"
              "Communications sending host update message. Connection timed out\n"
              "Update failed (huge)\n");
}

// The server knows serial 7F3A and the local account says "none"; the mismatch makes the run fetch
// the host list ("h") before updating.
TEST_F(UpdateRunTest, NewAccountFetchesItsHostsThenUpdatesThem) {
    m_server.SetAccounts({ServerAccount("7F3A", {{"a.example", "A", "g1", ""},
                                                 {"mx.example", "MX", "g2", "5.6.7.8"},
                                                 {"b.example", "A", "g1", ""}})});
    m_data.accounts.Add(LocalAccount(0, "none"));
    m_data.hosts.Add(LocalHost(9, "other.example", "g1")); // another account's
    m_data.hosts.Add(LocalHost(0, "old.example", "g1"));   // no longer listed
    SaveData();

    // 0 is the expected return of this whole run.
    EXPECT_EQ(UpdateHostsProc(&m_window, m_data), 0);

    EXPECT_EQ(StatusLogWithoutTimeStamps(), "Connecting to server... (" + ServerDetail() +
                                                ")\n"
                                                "Received welcome message\n"
                                                "Logging in... (u1@127.0.0.1)\n"
                                                "Retrieving hosts from the server...\n"
                                                "Retreived new host from the server (a.example)\n"
                                                "Retreived new host from the server (mx.example)\n"
                                                "Retreived new host from the server (b.example)\n"
                                                "Finished retrieving hosts from the server\n"
                                                "Updating hosts...\n"
                                                "Update successful (a.example)\n"
                                                "Host is up to date (mx.example)\n"
                                                "Update successful (b.example)\n"
                                                "Logging out...\n"
                                                "Logged out\n");
    // The number is the host's position in the list after the fetch: other.example 0, a 1, mx 2, b
    // 3. mx.example comes with its own address and gets only a log line, no status.
    EXPECT_EQ(m_window.Statuses(), (Statuses{{IDS_CONNECTING, 0},
                                             {IDS_WELCOME_RECEIVED, 0},
                                             {IDS_LOGGING_IN, 0},
                                             {IDS_RETRIEVING_HOSTS, 0},
                                             {IDS_HOST_RETRIEVED, 0},
                                             {IDS_HOST_RETRIEVED, 0},
                                             {IDS_HOST_RETRIEVED, 0},
                                             {IDS_RETRIEVE_FINISHED, 0},
                                             {IDS_UPDATING_HOSTS, 0},
                                             {IDS_UPDATE_SUCCESSFUL, 1},
                                             {IDS_UPDATE_SUCCESSFUL, 3},
                                             {IDS_LOGGING_OUT, 0},
                                             {IDS_LOGGED_OUT, 0}}));
    // One "u g1" for each of a and b; mx sends nothing.
    EXPECT_EQ(Commands(m_server), (std::vector<std::string>{"l u1", "h", "u g1", "u g1", "q"}));

    // After the fetch the account stores the server's serial 7F3A.
    EXPECT_EQ(ReadWholeFile(AccountsFilePath()),
              "Account ID\t0\r\nSerial\t7F3A\r\nUser name\tu1\r\nPassword\t" +
                  PasswordDigest("pw") + "\r\nUpdate server\t127.0.0.1\r\nUpdate port\t" +
                  std::to_string(m_server.Port()) + "\r\n");
    // old.example is dropped and the other account's host is kept in front; the fetched hosts
    // follow in the server's order, mx stored with address type 2 and its address.
    EXPECT_EQ(ReadWholeFile(HostsFilePath()),
              "Host name\tother.example\r\nAccount ID\t9\r\nHost type\tA\r\nGroup\tg1\r\n"
              "Address type\t0\r\nInterface number\t-1\r\nIP address\t\r\nNo updates\t0\r\n"
              "Host name\ta.example\r\nAccount ID\t0\r\nHost type\tA\r\nGroup\tg1\r\n"
              "Address type\t0\r\nInterface number\t-1\r\nIP address\t\r\nNo updates\t0\r\n"
              "Host name\tmx.example\r\nAccount ID\t0\r\nHost type\tMX\r\nGroup\tg2\r\n"
              "Address type\t2\r\nInterface number\t-1\r\nIP address\t5.6.7.8\r\n"
              "No updates\t0\r\n"
              "Host name\tb.example\r\nAccount ID\t0\r\nHost type\tA\r\nGroup\tg1\r\n"
              "Address type\t0\r\nInterface number\t-1\r\nIP address\t\r\nNo updates\t0\r\n");
}

TEST_F(UpdateRunTest, WithoutAWindowTheLogHoldsTheServiceTexts) {
    // With the service table the texts differ in punctuation, such as "message." and "Logging
    // out..".
    SelectStringTable(StringTableKind::Service);
    m_server.SetAccounts({ServerAccount("abc", {{"a.example", "A", "g1", ""}})});
    m_data.accounts.Add(LocalAccount(0, "ABC")); // serials compare without case
    m_data.hosts.Add(LocalHost(0, "a.example", "g1"));
    UpdateHostsProc(nullptr, m_data);
    EXPECT_EQ(StatusLogWithoutTimeStamps(), "Connecting to server... (" + ServerDetail() +
                                                ")\n"
                                                "Received welcome message.\n"
                                                "Logging in... (u1@127.0.0.1)\n"
                                                "Updating hosts...\n"
                                                "Update successful. (a.example)\n"
                                                "Logging out..\n"
                                                "Logged out.\n");
    EXPECT_EQ(Commands(m_server), (std::vector<std::string>{"l u1", "u g1", "q"}));
    // The serials match without case, so no fetch happens ("h" is absent) and the local serial
    // stays as written.
    EXPECT_EQ(m_data.accounts[0].m_serial, "ABC");
}

TEST_F(UpdateRunTest, EveryUpdateReplyGetsItsStatusAndIndex) {
    // Rows with a code use the server's table; raw rows send text as is. "0101" is read as 101 and
    // a blank line before a reply is passed over, while "101 extra", "abc" and the unknown 999 are
    // invalid and carry no index.
    struct Case {
        const char* group;
        int code;        // the server's code for the group, or
        const char* raw; // a raw reply instead
        unsigned status;
        bool carriesIndex;
    } cases[] = {
        {"c101", 101, nullptr, IDS_UPDATE_SUCCESSFUL, true},
        {"c400", 400, nullptr, IDS_TRY_AGAIN_LATER, true},
        {"c503", 503, nullptr, IDS_LOGIN_REQUIRED, true},
        {"c504", 504, nullptr, IDS_INVALID_SYNTAX, true},
        {"c520", 520, nullptr, IDS_HOST_INVALID, true},
        {"c521", 521, nullptr, IDS_IP_INVALID, true},
        {"c522", 522, nullptr, IDS_IP_UNDETERMINED, true},
        {"c999", 999, nullptr, IDS_INVALID_RESPONSE, false},
        {"extra", 0, "101 extra\r\n", IDS_INVALID_RESPONSE, false},
        {"zeros", 0, "0101\r\n", IDS_UPDATE_SUCCESSFUL, true},
        {"word", 0, "abc\r\n", IDS_INVALID_RESPONSE, false},
        {"blank", 0, "\r\n101\r\n", IDS_UPDATE_SUCCESSFUL, true},
    };
    corvex::Account server = ServerAccount("s", {});
    std::map<std::string, std::string> raw;
    m_data.accounts.Add(LocalAccount(0, "s"));
    // This host belongs to account 5, so it is never sent, but it holds position 0; row i's host
    // is thus at position i + 1.
    m_data.hosts.Add(LocalHost(5, "not-mine", "c101"));
    for (const auto& c : cases) {
        // Raw replies are keyed by the whole command line, such as "u extra".
        if (c.raw != nullptr)
            raw[std::string("u ") + c.group] = c.raw;
        else
            server.updateCodes[c.group] = c.code;
        m_data.hosts.Add(LocalHost(0, std::string("h-") + c.group, c.group));
    }
    m_server.SetAccounts({server});
    // Answers with the raw text when the line matches a key, otherwise with the server's standard
    // reply.
    m_server.SetResponder(Command::Update, [raw](const corvex::Request& r, corvex::Reply standard) {
        auto found = raw.find(r.line);
        return found == raw.end() ? standard : corvex::Text(found->second);
    });

    UpdateHostsProc(&m_window, m_data);

    Statuses statuses = m_window.Statuses();
    // Drops the four statuses before the updates (connecting, welcome, logging in, updating hosts)
    // and the two after (logging out, logged out).
    Statuses updates(statuses.begin() + 4, statuses.end() - 2); // after "Updating hosts..."
    ASSERT_EQ(updates.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(updates[i].first, cases[i].status) << cases[i].group;
        EXPECT_EQ(updates[i].second, cases[i].carriesIndex ? static_cast<int>(i) + 1 : 0)
            << cases[i].group;
    }
    const std::string log = StatusLogWithoutTimeStamps();
    EXPECT_NE(log.find("Could not update. Please try again later. (h-c400)\n"), std::string::npos);
    EXPECT_NE(log.find("The server did not return a valid response (h-extra)\n"),
              std::string::npos);
}

TEST_F(UpdateRunTest, SkippedStaticAndInterfaceHosts) {
    m_server.SetAccounts({ServerAccount("s", {})});
    m_data.accounts.Add(LocalAccount(0, "s"));
    CHost skipped = LocalHost(0, "skipped", "g0", AddressStatic);
    skipped.m_noUpdates = 1; // "no updates" wins over static
    CHost fixed = LocalHost(0, "static", "g1", AddressStatic);
    CHost none = LocalHost(0, "if-none", "g2", AddressInterface);
    none.m_interfaceNumber = -1;
    CHost beyond = LocalHost(0, "if-beyond", "g3", AddressInterface);
    beyond.m_interfaceNumber = 2; // two adapters: 0 and 1
    CHost second = LocalHost(0, "if-second", "g4", AddressInterface);
    second.m_interfaceNumber = 1;
    // Added in this order, so the log lines below follow it.
    for (const CHost& host : {skipped, fixed, none, beyond, second})
        m_data.hosts.Add(host);

    UpdateHostsProc(&m_window, m_data);

    // Only if-second sends a command, with wlan0's address; if-none and if-beyond send nothing and
    // log nothing.
    EXPECT_EQ(Commands(m_server), (std::vector<std::string>{"l u1", "u g4 192.168.1.20", "q"}));
    EXPECT_EQ(StatusLogWithoutTimeStamps(), "Connecting to server... (" + ServerDetail() +
                                                ")\n"
                                                "Received welcome message\n"
                                                "Logging in... (u1@127.0.0.1)\n"
                                                "Updating hosts...\n"
                                                "Skipping update (skipped)\n"
                                                "Host is up to date (static)\n"
                                                "Update successful (if-second)\n"
                                                "Logging out...\n"
                                                "Logged out\n");
}

TEST_F(UpdateRunTest, AccountWithoutHostsLogsInAndOut) {
    m_server.SetAccounts({ServerAccount("s", {})});
    m_data.accounts.Add(LocalAccount(0, "s"));
    UpdateHostsProc(&m_window, m_data);
    // With no hosts the session is just the login and the quit line.
    EXPECT_EQ(Commands(m_server), (std::vector<std::string>{"l u1", "q"}));
    EXPECT_EQ(m_window.Statuses().back(), (CRecordingWindow::Status{IDS_LOGGED_OUT, 0}));
}

TEST_F(UpdateRunTest, ServerClosingAfterTheFirstUpdateFailsTheRest) {
    m_server.SetAccounts({ServerAccount("s", {})});
    m_server.SetResponder(Command::Update, [](const corvex::Request& r, corvex::Reply standard) {
        // Replies normally but closes the connection after the first update.
        standard.closeAfter = r.occurrence == 1;
        return standard;
    });
    m_data.accounts.Add(LocalAccount(0, "s"));
    for (const char* name : {"one", "two", "three"})
        m_data.hosts.Add(LocalHost(0, name, "g1"));

    const auto start = std::chrono::steady_clock::now();
    UpdateHostsProc(&m_window, m_data);
    // Under 3 s: the remaining hosts fail without a long wait on the closed connection.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    Statuses statuses = m_window.Statuses();
    // The first host succeeds at position 0; two and three fail with their positions 1 and 2, and
    // the logout statuses still follow.
    EXPECT_EQ(Statuses(statuses.begin() + 4, statuses.end()), (Statuses{{IDS_UPDATE_SUCCESSFUL, 0},
                                                                        {IDS_UPDATE_FAILED, 1},
                                                                        {IDS_UPDATE_FAILED, 2},
                                                                        {IDS_LOGGING_OUT, 0},
                                                                        {IDS_LOGGED_OUT, 0}}));
}

TEST_F(UpdateRunTest, AFailedAccountDoesNotStopTheNext) {
    m_server.SetAccounts({ServerAccount("s", {})});
    // Started and stopped only to learn a port that nothing listens on, so the first account's
    // connect is refused.
    corvex::Server closed{{}};
    ASSERT_TRUE(closed.Start());
    const int closedPort = closed.Port();
    closed.Stop();
    m_data.accounts.Add(LocalAccount(0, "s", closedPort));
    m_data.accounts.Add(LocalAccount(1, "s"));
    m_data.hosts.Add(LocalHost(1, "second", "g1"));

    UpdateHostsProc(&m_window, m_data);

    const std::string log = StatusLogWithoutTimeStamps();
    // Searching from 1 skips the first "Connecting", so this cuts the log at the second account's
    // start.
    EXPECT_EQ(log.substr(0, log.find("Connecting", 1)),
              "Connecting to server... (127.0.0.1:" + std::to_string(closedPort) +
                  ")\n"
                  "Failed to connect to server (Connection refused)\n");
    // The second account still ran after the first one failed.
    EXPECT_NE(log.find("Update successful (second)\n"), std::string::npos);
}

TEST_F(UpdateRunTest, SilentServerCostsAboutASecond) {
    m_server.SetAccounts({ServerAccount("s", {})});
    // The server sends no greeting, so the client's receive times out.
    m_server.SetReply(Command::Greeting, corvex::Silence());
    m_data.accounts.Add(LocalAccount(0, "s"));
    const auto start = std::chrono::steady_clock::now();
    UpdateHostsProc(&m_window, m_data);
    const auto took = std::chrono::steady_clock::now() - start;
    // The run took between 0.9 and 2 s, about one receive time-out.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(2000));
    EXPECT_EQ(StatusLogWithoutTimeStamps(),
              "Connecting to server... (" + ServerDetail() +
                  ")\n"
                  "Communications error while receiving. Connection timed out\n"
                  "The server did not return a valid response\n");
}

TEST_F(UpdateRunTest, GreetingsAndLoginRepliesDecideTheLogin) {
    // A greeting must start with "Corvex" in that case and have three words after it; only a salt
    // that passes gets a login sent. The salt "$1$" gets the welcome and "Logging in..." but no
    // login line, and the session ends there. A 9000-byte line with no line end is rejected. Login
    // replies 500, 501, 502 and 504 each get their own text, and a bare "100" is invalid.
    struct Case {
        std::optional<std::string> greeting; // none: the server's own
        const char* login;                   // null: the server's own
        std::string tail;                    // the log after "Connecting to server..."
        bool sentLogin;
    } cases[] = {
        {"corvex token salt\r\n", nullptr, "The server did not return a valid response\n", false},
        {"Corvex a b c\r\n", nullptr, "The server did not return a valid response\n", false},
        {"Corvex anything $1$abcdefgh\r\n", nullptr,
         "Received welcome message\n"
         "Logging in... (u1@127.0.0.1)\nUpdating hosts...\nLogging out...\nLogged out\n",
         true},
        {"Corvex t $1$\r\n", nullptr, "Received welcome message\nLogging in... (u1@127.0.0.1)\n",
         false},
        {std::string(9000, 'x'), nullptr, "The server did not return a valid response\n", false},
        {std::nullopt, "100\r\n",
         "Received welcome message\nLogging in... (u1@127.0.0.1)\n"
         "The server did not return a valid response\n",
         true},
        {std::nullopt, "500 x\r\n",
         "Received welcome message\nLogging in... (u1@127.0.0.1)\n"
         "Invalid user name or password\n",
         true},
        {std::nullopt, "501\r\n",
         "Received welcome message\nLogging in... (u1@127.0.0.1)\n"
         "Your account has expired\n",
         true},
        {std::nullopt, "502\r\n",
         "Received welcome message\nLogging in... (u1@127.0.0.1)\n"
         "Your account has been locked. Please contact support.\n",
         true},
        {std::nullopt, "504\r\n",
         "Received welcome message\nLogging in... (u1@127.0.0.1)\n"
         "Invalid command syntax\n",
         true},
    };
    for (const auto& c : cases) {
        const std::string greeting = c.greeting.value_or("");
        // Clears the previous row's replies and received lines before this one.
        m_server.ClearResponders();
        m_server.ClearReceived();
        m_server.SetAccounts({ServerAccount("s", {})});
        if (c.greeting)
            m_server.SetReply(Command::Greeting, corvex::Text(greeting));
        if (c.login)
            m_server.SetReply(Command::Login, corvex::Text(c.login));
        // Fresh data for each row, so earlier rows' accounts do not carry over.
        CSharedData data;
        data.accounts.Add(LocalAccount(0, "s"));
        UpdateHostsProc(nullptr, data);
        EXPECT_EQ(StatusLogWithoutTimeStamps(),
                  "Connecting to server... (" + ServerDetail() + ")\n" + c.tail)
            << greeting.substr(0, 40) << (c.login ? c.login : "");
        m_server.WaitUntilIdle();
        // Any received line means the client sent its login.
        EXPECT_EQ(!m_server.ReceivedLines().empty(), c.sentLogin)
            << greeting.substr(0, 40) << (c.login ? c.login : "");
    }
}

TEST_F(UpdateRunTest, WrongPasswordIsRefusedByTheServer) {
    m_server.SetAccounts({ServerAccount("s", {})});
    CAccount account = LocalAccount(0, "s");
    // A digest of another password, so the server refuses the login.
    account.m_password = PasswordDigest("wrong");
    m_data.accounts.Add(account);
    UpdateHostsProc(&m_window, m_data);
    EXPECT_NE(StatusLogWithoutTimeStamps().find("Invalid user name or password\n"),
              std::string::npos);
}

TEST_F(UpdateRunTest, ReplySplitAcrossSegmentsIsReadAsTwoReplies) {
    m_server.SetAccounts({ServerAccount("s", {})});
    // "100 s" arrives in two segments 100 ms apart; the client takes "10" as the whole reply and
    // rejects it instead of waiting for the rest.
    m_server.SetReply(Command::Login,
                      corvex::Chunks({"10", "0 s\r\n"}, std::chrono::milliseconds(100)));
    m_data.accounts.Add(LocalAccount(0, "s"));
    UpdateHostsProc(&m_window, m_data);
    EXPECT_EQ(StatusLogWithoutTimeStamps(), "Connecting to server... (" + ServerDetail() +
                                                ")\n"
                                                "Received welcome message\n"
                                                "Logging in... (u1@127.0.0.1)\n"
                                                "The server did not return a valid response\n");
}
