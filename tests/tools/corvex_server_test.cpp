/*
 * Tests the in-process Corvex test server through RawClient connections: the greeting and its
 * salt, login checks, commands before and after login, long host lists split into reads, and
 * scripted replies set with SetReply or SetResponder that change, cut, delay, withhold or close.
 * The fixture starts a server with the demo account and an expired one before each test. LogIn
 * reads the greeting first, since the hash it sends is built from the greeting's salt.
 * HostListChunks and Recut are also tested on their own.
 */
#include "tests/tools/raw_client.h"
#include "tools/corvex_server/conversation.h"
#include "tools/corvex_server/corvex_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <thread>

using namespace std::chrono_literals;
using corvex::Command;
using corvex::Reply;
using corvex::Request;

namespace {

// MD5 of "demo".
const std::string kDemoDigest = "fe01ce2a7fbac8fafaed7c982a04e229";

corvex::Account DemoAccount() {
    corvex::Account account;
    account.userName = "demo";
    account.passwordDigest = kDemoDigest;
    account.serial = "1a2b3c";
    account.hosts = {{"home.example", "A", "home", ""}, {"mail.example", "MX", "work", "10.1.2.3"}};
    // Only group work has its own update code; the tests expect 101 for a group without one.
    account.updateCodes["work"] = 520;
    return account;
}

corvex::Account ExpiredAccount() {
    corvex::Account account = DemoAccount();
    account.userName = "old";
    // With a login code set, a correct login is answered with that code instead of "100 <serial>".
    account.loginCode = 501;
    return account;
}

class CorvexServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }

    std::unique_ptr<RawClient> Connect(std::chrono::milliseconds timeout = 3s) {
        auto client = std::make_unique<RawClient>(m_server.Port(), timeout);
        // EXPECT rather than ASSERT, as gtest's ASSERT cannot be used in a function that returns a
        // value; a failed connection then shows in the later exchanges.
        EXPECT_TRUE(client->Connected());
        return client;
    }

    // Reads the greeting and logs in; gives the login reply.
    std::string LogIn(RawClient& client, const std::string& user = "demo",
                      const std::string& digest = kDemoDigest) {
        const std::string salt = GreetingSalt(client.Receive());
        return client.Exchange("l " + user + " " + ExpectedLoginHash(digest, salt) + "\r\n");
    }

    corvex::Server m_server{{DemoAccount(), ExpiredAccount()}};
};

TEST_F(CorvexServerTest, GreetsWithAFreshSaltPerConnection) {
    // "Corvex", a word, then $1$ and eight salt characters from ./0-9A-Za-z, ending in CRLF.
    const std::regex form("Corvex \\S+ \\$1\\$[./0-9A-Za-z]{8}\r\n");
    auto first = Connect();
    auto second = Connect();
    const std::string greeting1 = first->Receive();
    const std::string greeting2 = second->Receive();
    EXPECT_TRUE(std::regex_match(greeting1, form)) << greeting1;
    EXPECT_TRUE(std::regex_match(greeting2, form)) << greeting2;
    EXPECT_NE(GreetingSalt(greeting1), GreetingSalt(greeting2));
}

TEST_F(CorvexServerTest, LoginChecksTheHashOfTheStoredDigest) {
    struct Case {
        std::string user;
        std::string digest; // what the client hashes
        std::string expected;
    } cases[] = {
        {"demo", kDemoDigest, "100 1a2b3c\r\n"},
        {"demo", "00000000000000000000000000000000", "500\r\n"},
        {"Demo", kDemoDigest, "500\r\n"},
        {"nobody", kDemoDigest, "500\r\n"},
        {"old", kDemoDigest, "501\r\n"},
    };
    for (const auto& c : cases) {
        auto client = Connect();
        EXPECT_EQ(LogIn(*client, c.user, c.digest), c.expected) << c.user << " " << c.digest;
    }
    auto client = Connect();
    client->Receive();
    // A login line without its hash is malformed and gets 504.
    EXPECT_EQ(client->Exchange("l demo\r\n"), "504\r\n");
}

TEST_F(CorvexServerTest, CommandsNeedALoginAndAreRecordedPerConnection) {
    auto client = Connect();
    client->Receive();
    EXPECT_EQ(client->Exchange("h\r\n"), "503\r\n");
    EXPECT_EQ(client->Exchange("u home\r\n"), "503\r\n");
    // An unknown command gets 504 even before login, while known ones get 503.
    EXPECT_EQ(client->Exchange("x\r\n"), "504\r\n");
    // A failed login does not open the door either.
    EXPECT_EQ(LogIn(*Connect(), "demo", "wrong"), "500\r\n");

    client->Send("q\r\n");
    client->Receive();
    EXPECT_TRUE(client->Closed());
    // Waiting until idle lets the server finish both connections before their received lines are
    // read.
    ASSERT_TRUE(m_server.WaitUntilIdle());
    // Lines of connection 1 without their CRLF; all connections together add the second one's
    // login line, 4 + 1 = 5.
    EXPECT_THAT(m_server.ReceivedLines(1), testing::ElementsAre("h", "u home", "x", "q"));
    EXPECT_EQ(m_server.ReceivedLines().size(), 5u);
    EXPECT_EQ(m_server.ConnectionCount(), 2);
}

TEST_F(CorvexServerTest, UpdateAnswersTheCodeOfTheGroup) {
    auto client = Connect();
    ASSERT_EQ(LogIn(*client), "100 1a2b3c\r\n");
    EXPECT_EQ(client->Exchange("u home\r\n"), "101\r\n");
    // An extra address after the group is accepted and an unknown group falls back to 101, while
    // no group or three arguments give 504.
    EXPECT_EQ(client->Exchange("u work 192.168.1.20\r\n"), "520\r\n");
    EXPECT_EQ(client->Exchange("u unknown\r\n"), "101\r\n");
    EXPECT_EQ(client->Exchange("u\r\n"), "504\r\n");
    EXPECT_EQ(client->Exchange("u a b c\r\n"), "504\r\n");
    // A command may arrive in pieces and end in a bare LF.
    client->Send("u ho");
    // The pause lets the server read the first piece by itself, so joining of the pieces is what
    // gets tested.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(client->Exchange("me\n"), "101\r\n");
}

TEST_F(CorvexServerTest, ListsTheHostsAndAnEndLine) {
    auto client = Connect();
    ASSERT_EQ(LogIn(*client), "100 1a2b3c\r\n");
    EXPECT_EQ(client->Exchange("h\r\n"),
              "200 home.example A home\r\n200 mail.example MX work 10.1.2.3\r\nOK\r\n");
}

TEST_F(CorvexServerTest, LongHostListArrivesInWholeLinesPerRead) {
    corvex::Account big = DemoAccount();
    big.hosts.clear();
    for (int i = 0; i < 600; ++i)
        big.hosts.push_back({"host-with-a-rather-long-name-" + std::to_string(i) + ".example", "A",
                             "group" + std::to_string(i % 7), ""});
    m_server.SetAccounts({big});
    auto client = Connect();
    ASSERT_EQ(LogIn(*client), "100 1a2b3c\r\n");
    client->Send("h\r\n");
    std::string all;
    int reads = 0;
    while (all.find("OK\r\n") == std::string::npos && reads < 20) {
        const std::string read = client->Receive();
        ASSERT_FALSE(read.empty());
        // Each read is at most 8000 bytes and ends on a line break, which shows the server sends
        // the list in whole-line chunks.
        EXPECT_LE(read.size(), 8000u);
        EXPECT_TRUE(read.ends_with("\r\n")) << "read " << reads << " cuts a line";
        all += read;
        ++reads;
    }
    EXPECT_GT(reads, 3);
    // 600 host lines plus the OK line; the last host, 599, is in group 599 % 7 = 4.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 601);
    EXPECT_TRUE(all.ends_with("200 host-with-a-rather-long-name-599.example A group4\r\nOK\r\n"));
}

TEST(HostListChunks, PacksWholeLinesUpToTheLimit) {
    const std::string line = "200 h A g\r\n";
    const std::string two = line + line;
    std::vector<corvex::HostEntry> hosts(10, {"h", "A", "g", ""});
    // Each line is 11 bytes, so two (22) fit under 30 and a third (33) would not; ten hosts give
    // five chunks of two, and OK (4 bytes) joins the last one since 22 + 4 = 26.
    EXPECT_THAT(corvex::HostListChunks(hosts, 30),
                testing::ElementsAre(two, two, two, two, two + "OK\r\n"));
    // A line longer than the limit still goes out whole, on its own.
    const std::string longName(40, 'n');
    EXPECT_THAT(corvex::HostListChunks({{"h", "A", "g", ""}, {longName, "A", "g", ""}}, 30),
                testing::ElementsAre(line, "200 " + longName + " A g\r\n", "OK\r\n"));
    // An empty host list still sends its OK line.
    EXPECT_THAT(corvex::HostListChunks({}, 30), testing::ElementsAre("OK\r\n"));
}

TEST(Recut, CutsTheSameBytesAtTheOffsetsGiven) {
    const Reply standard = corvex::Chunks({"200 a A g\r\n", "OK\r\n"}, 20ms);
    // The 15 bytes "200 a A g\r\nOK\r\n" are cut at positions 1, 11 and 12; the offsets are
    // sorted, the repeated 1 and the 99 past the end are dropped, and the gap becomes the one
    // given.
    const Reply recut = corvex::Recut(standard, {11, 1, 99, 12, 1}, 50ms);
    EXPECT_THAT(recut.chunks, testing::ElementsAre("2", "00 a A g\r\n", "O", "K\r\n"));
    EXPECT_EQ(recut.gap, 50ms);
    EXPECT_THAT(corvex::Recut(standard, {}, 0ms).chunks,
                testing::ElementsAre("200 a A g\r\nOK\r\n"));
}

TEST_F(CorvexServerTest, HostListCanBeScriptedToCutItsLines) {
    m_server.SetResponder(Command::Hosts, [](const Request&, Reply standard) {
        // Cuts at bytes 3 and 30: "200", then the 27 bytes from 3 to 29, then the rest; the 300 ms
        // gap makes each piece arrive in its own read.
        return corvex::Recut(standard, {3, 30}, 300ms);
    });
    auto client = Connect();
    ASSERT_EQ(LogIn(*client), "100 1a2b3c\r\n");
    EXPECT_EQ(client->Exchange("h\r\n"), "200");
    EXPECT_EQ(client->Receive(), " home.example A home\r\n200 m");
    EXPECT_EQ(client->Receive(), "ail.example MX work 10.1.2.3\r\nOK\r\n");
}

TEST_F(CorvexServerTest, LoginIsCheckedAgainstAScriptedSalt) {
    // The scripted salt is longer than eight characters, and the login is checked against only
    // "$1$abcdefgh".
    m_server.SetReply(Command::Greeting, corvex::Text("Corvex x $1$abcdefghij$zz\r\n"));
    auto client = Connect();
    EXPECT_EQ(client->Receive(), "Corvex x $1$abcdefghij$zz\r\n");
    const std::string hash = ExpectedLoginHash(kDemoDigest, "$1$abcdefgh");
    EXPECT_EQ(client->Exchange("l demo " + hash + "\r\n"), "100 1a2b3c\r\n");
}

TEST_F(CorvexServerTest, ScriptedRepliesArriveAsScripted) {
    // The login reply comes in two chunks 300 ms apart, so LogIn's exchange sees only the first.
    m_server.SetReply(Command::Login, corvex::Chunks({"100 ", "abc\r\n"}, 300ms));
    m_server.SetResponder(Command::Update, [](const Request& request, Reply standard) {
        // occurrence counts the Update requests, 1 for the first.
        if (request.occurrence == 1)
            return corvex::Text("0101\r\n");
        if (request.occurrence == 2)
            return corvex::Text(std::string(9000, '1') + "\r\n");
        standard.closeAfter = true; // the third update is answered, then the line drops
        return standard;
    });
    auto client = Connect();
    ASSERT_EQ(LogIn(*client), "100 ");
    EXPECT_EQ(client->Receive(), "abc\r\n");
    EXPECT_EQ(client->Exchange("u home\r\n"), "0101\r\n");
    client->Send("u home\r\n");
    // The 9002 bytes may arrive over several reads, so they are gathered until complete.
    std::string oversized = client->Receive();
    while (oversized.size() < 9002) {
        const std::string more = client->Receive();
        ASSERT_FALSE(more.empty());
        oversized += more;
    }
    EXPECT_EQ(oversized.size(), 9002u);
    EXPECT_EQ(client->Exchange("u home\r\n"), "101\r\n");
    // With closeAfter the reply is sent and then the connection closes, so the next read is empty
    // and Closed is true.
    EXPECT_EQ(client->Receive(), "");
    EXPECT_TRUE(client->Closed());
}

TEST_F(CorvexServerTest, GreetingCanBeWithheldOrReplacedByAClose) {
    m_server.SetReply(Command::Greeting, corvex::Silence());
    auto silent = Connect(200ms);
    // With Silence the connection stays open without a greeting; the 200 ms timeout makes this
    // read return empty quickly.
    EXPECT_EQ(silent->Receive(), "");
    EXPECT_FALSE(silent->Closed());

    m_server.SetReply(Command::Greeting, corvex::Close());
    auto closed = Connect();
    EXPECT_EQ(closed->Receive(), "");
    EXPECT_TRUE(closed->Closed());
}

TEST_F(CorvexServerTest, StopReturnsPromptlyWithBusyConnections) {
    // One connection idles, one waits inside a long scripted pause.
    m_server.SetReply(Command::Hosts, corvex::Chunks({"200 a A g\r\n", "OK\r\n"}, 30s));
    auto idle = Connect();
    idle->Receive();
    auto waiting = Connect();
    ASSERT_EQ(LogIn(*waiting), "100 1a2b3c\r\n");
    EXPECT_EQ(waiting->Exchange("h\r\n"), "200 a A g\r\n");

    const auto start = std::chrono::steady_clock::now();
    m_server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    idle->Receive();
    EXPECT_TRUE(idle->Closed());
    // Stop closes the idle connection as well as the waiting one.
    EXPECT_EQ(m_server.OpenConnections(), 0);
}

TEST_F(CorvexServerTest, ServesManyConnectionsInTurnAndAtOnce) {
    for (int i = 0; i < 300; ++i) {
        RawClient client(m_server.Port());
        // 300 connections one after another each get a greeting, then 16 are held open at once:
        // 316 in all.
        ASSERT_TRUE(client.Receive().starts_with("Corvex ")) << "connection " << i;
        client.Send("q\r\n");
    }
    std::vector<std::unique_ptr<RawClient>> together;
    for (int i = 0; i < 16; ++i)
        together.push_back(Connect());
    for (auto& client : together)
        EXPECT_EQ(LogIn(*client), "100 1a2b3c\r\n");
    // Dropping the clients closes all 16 before the server is waited on.
    together.clear();
    EXPECT_TRUE(m_server.WaitUntilIdle());
    EXPECT_EQ(m_server.ConnectionCount(), 316);
}

} // namespace
