// Reading HTTP replies, and the exchange with a device that may misbehave:
// it ends with the reply, at the size limit, at the deadline or when
// cancelled, whichever comes first.
#include "platform/upnp/http_exchange.h"
#include "tests/upnp/fake_gateway.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
// One row of the ParseHttpReply table: the bytes received so far, whether the peer has closed, and
// the state expected. Status and body are checked only when that state is Complete, so other rows
// carry placeholder values there.
struct ReplyCase {
    std::string raw;
    bool peerClosed;
    HttpReplyState state;
    int status;
    std::string body;
};

// Shows CR and LF as the two-character escapes, so a failing row can be told apart in the test
// output, since several rows differ only in their line ends.
std::string Describe(const std::string& raw) {
    std::string shown;
    for (char c : raw)
        shown += c == '\r'   ? std::string("\\r")
                 : c == '\n' ? std::string("\\n")
                             : std::string(1, c);
    return shown;
}

// On a parse failure the expectation records the text and a default LocalHttpUrl is returned, so
// the test goes on instead of throwing from value() on an empty optional.
LocalHttpUrl UrlOf(const std::string& text) {
    std::optional<LocalHttpUrl> url = ParseLocalHttpUrl(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(LocalHttpUrl{});
}

// The exchange that fetches a device's description.
std::optional<HttpReply> FetchDescription(const CFakeHttpDevice& device, std::size_t maxBytes,
                                          Clock::duration timeout, const CCancelSignal& cancel) {
    // The timeout becomes one absolute deadline here, computed before the exchange starts, and is
    // passed to HttpExchange as a time point.
    LocalHttpUrl url = UrlOf(device.DescriptionUrl());
    return HttpExchange(url, HttpRequest("GET", url), maxBytes, Clock::now() + timeout, cancel);
}
} // namespace

// Each raw reply is tried with the peer open or closed. A body framed by Content-Length or chunks
// that is not yet all there is Incomplete while open and Invalid once closed; a body framed only
// by the connection's end is Incomplete while open and Complete once closed. Bytes beyond
// Content-Length are dropped ("hello, and more" gives "hello"). Header names match without case,
// and a name that only starts with Content-Length does not frame the body.
TEST(ParseHttpReply, FramesTheBodyByLengthChunksOrTheEndOfTheConnection) {
    using S = HttpReplyState;
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // clang-format off
    const ReplyCase cases[] = {
        {ok + "Content-Length: 5\r\n\r\nhello", false, S::Complete, 200, "hello"},
        {ok + "content-LENGTH:  5 \r\n\r\nhello, and more", false, S::Complete, 200, "hello"},
        {"HTTP/1.0 500 Error\nContent-Length: 2\n\nno", false, S::Complete, 500, "no"},
        {ok + "Content-Length: 9\r\n\r\nhello", false, S::Incomplete, 200, ""},
        {ok + "Content-Length: 9\r\n\r\nhello", true, S::Invalid, 200, ""},
        {ok + "Server: x\r\n\r\nuntil the end", false, S::Incomplete, 200, ""},
        {ok + "Server: x\r\n\r\nuntil the end", true, S::Complete, 200, "until the end"},
        {ok + "Content-Length-Extra: 2\r\n\r\nall of it", true, S::Complete, 200, "all of it"},
        {chunked + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n", false, S::Complete, 200,
         "hello world"},
        {ok + "Transfer-Encoding: Chunked\r\n\r\n5\nhello\n0\n", false, S::Complete, 200, "hello"},
        {chunked + "5\r\nhel", false, S::Incomplete, 200, ""},
        {chunked + "5\r\nhello\r", false, S::Incomplete, 200, ""},
        {chunked + "5\r\nhello\r\n", true, S::Invalid, 200, ""},
        {chunked + "zz\r\nhello\r\n", false, S::Invalid, 200, ""},
        {chunked + "123456789\r\n", false, S::Invalid, 200, ""},
        {chunked + "5\r\nhelloXX", false, S::Invalid, 200, ""},
        {chunked + std::string(100, '1'), false, S::Invalid, 200, ""},
        {ok + "Content-Length: abc\r\n\r\n", false, S::Invalid, 200, ""},
        {ok + "Content-Length: -5\r\n\r\n", false, S::Invalid, 200, ""},
        {ok + "Content-Length: 99999999999999999999999\r\n\r\n", false, S::Invalid, 200, ""},
        {"garbage\r\n\r\n", false, S::Invalid, 0, ""},
        {"HTTP/1.1 20\r\n\r\n", false, S::Invalid, 0, ""},
        {"HTTP/1.1 099 Odd\r\n\r\n", false, S::Invalid, 0, ""},
        {ok + "Content-Le", false, S::Incomplete, 0, ""},
        {ok + "Content-Le", true, S::Invalid, 0, ""},
        {"", true, S::Invalid, 0, ""},
    };
    // clang-format on
    for (const ReplyCase& c : cases) {
        // A fresh reply per row, so fields left by an earlier row cannot satisfy a later row's
        // checks.
        HttpReply reply;
        HttpReplyState state = ParseHttpReply(c.raw, c.peerClosed, reply);
        EXPECT_EQ(state, c.state) << Describe(c.raw);
        // Rows that do not reach Complete have placeholder status and body, which are not
        // compared.
        if (state == HttpReplyState::Complete) {
            EXPECT_EQ(reply.status, c.status) << Describe(c.raw);
            EXPECT_EQ(reply.body, c.body) << Describe(c.raw);
        }
    }
}

// The URL's path is the request target, and its host and port form the Host header. Extra headers
// follow Connection: close. Content-Length appears only with a body: 4 for "body".
TEST(HttpRequest, NamesTheHostAndClosesTheConnection) {
    LocalHttpUrl url = UrlOf("http://192.168.1.1:5000/ctl");
    EXPECT_EQ(HttpRequest("GET", url), "GET /ctl HTTP/1.1\r\nHost: 192.168.1.1:5000\r\n"
                                       "Connection: close\r\n\r\n");
    EXPECT_EQ(HttpRequest("POST", url, "X-A: 1\r\n", "body"),
              "POST /ctl HTTP/1.1\r\nHost: 192.168.1.1:5000\r\nConnection: close\r\nX-A: 1\r\n"
              "Content-Length: 4\r\n\r\nbody");
}

// Both encodings must give back exactly the bytes DescriptionXml returns, so the chunked decoding
// is checked byte for byte against it.
TEST(HttpExchange, ReadsWholeRepliesPlainOrChunked) {
    for (bool chunked : {false, true}) {
        FakeDeviceConfig config;
        config.chunked = chunked;
        CFakeHttpDevice device(config);
        ASSERT_TRUE(device.Started());
        CCancelSignal cancel;
        std::optional<HttpReply> reply = FetchDescription(device, 64 * 1024, 5s, cancel);
        ASSERT_TRUE(reply.has_value()) << "chunked " << chunked;
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, device.DescriptionXml());
    }
}

// A device that keeps the connection open after a whole reply (although
// asked to close it) is waited for only briefly, never up to the deadline.
TEST(HttpExchange, AWholeReplyIsTakenSoonAlthoughTheDeviceKeepsTheConnection) {
    // A hand-made server, because this device must send a whole reply and then hold the connection
    // open, which none of the FakeBehaviour values does.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // length is only for getsockname, which fills in the port the system chose when binding to the
    // zeroed port.
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The thread reads one request, sends a complete two-byte body and then sleeps 3 s before
    // closing. An exchange that waited for the close would take about 3 s.
    std::thread device([listener] {
        const int connection = ::accept(listener, nullptr, nullptr);
        char request[4096];
        (void)!::recv(connection, request, sizeof request, 0);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        (void)!::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(3s); // and never closes meanwhile
        ::close(connection);
    });
    // getsockname leaves the port in network byte order; ntohs turns it into the number written
    // into the URL.
    const LocalHttpUrl url = UrlOf("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    CCancelSignal cancel;
    const auto start = Clock::now();
    const std::optional<HttpReply> reply =
        HttpExchange(url, HttpRequest("GET", url), 64 * 1024, start + 5s, cancel);
    // took is measured before join, since join waits out the thread's 3 s sleep.
    const auto took = Clock::now() - start;
    device.join();
    ::close(listener);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->body, "ok");
    // Under 1 s shows the exchange stopped at the Content-Length, not at the close (3 s) or at the
    // deadline (5 s).
    EXPECT_LT(took, 1s);
}

TEST(HttpExchange, GivesUpOnRepliesBeyondTheLimitAtOnce) {
    // A limit just below the description's size counts as well as a reply
    // that never ends.
    FakeDeviceConfig fits;
    CFakeHttpDevice reference(fits);
    // Passing this size as maxBytes makes even the plain Serve reply too large, so all three
    // behaviours in the loop are expected to fail.
    const std::size_t descriptionSize = reference.DescriptionXml().size();
    for (FakeBehaviour behaviour :
         {FakeBehaviour::Endless, FakeBehaviour::HugeLength, FakeBehaviour::Serve}) {
        FakeDeviceConfig config;
        config.behaviour = behaviour;
        CFakeHttpDevice device(config);
        ASSERT_TRUE(device.Started());
        CCancelSignal cancel;
        auto start = Clock::now();
        // Failing well before the 5 s deadline shows the exchange gives up once the limit is
        // passed instead of reading on.
        EXPECT_FALSE(FetchDescription(device, descriptionSize, 5s, cancel).has_value());
        EXPECT_LT(Clock::now() - start, 1s) << "behaviour " << int(behaviour);
    }
}

TEST(HttpExchange, FailsOnGarbageAndRefusedConnections) {
    FakeDeviceConfig config;
    config.behaviour = FakeBehaviour::Garbage;
    CFakeHttpDevice garbage(config);
    CCancelSignal cancel;
    EXPECT_FALSE(FetchDescription(garbage, 64 * 1024, 5s, cancel).has_value());

    // The device lives only inside the block, so its port is closed by the time the URL is used,
    // and the connection is refused.
    std::string closedUrl;
    {
        CFakeHttpDevice gone(FakeDeviceConfig{});
        closedUrl = gone.DescriptionUrl();
    }
    LocalHttpUrl url = UrlOf(closedUrl);
    auto start = Clock::now();
    // EXPECT_FALSE on the optional tests has_value. Failing within 1 s shows a refused connection
    // does not wait for the 5 s deadline.
    EXPECT_FALSE(HttpExchange(url, HttpRequest("GET", url), 1024, Clock::now() + 5s, cancel));
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST(HttpExchange, EndsAtTheDeadlineOrWhenCancelled) {
    FakeDeviceConfig config;
    config.behaviour = FakeBehaviour::Stall;
    CFakeHttpDevice stalling(config);
    ASSERT_TRUE(stalling.Started());

    // The stalling device never answers, so only the 300 ms deadline ends this exchange: at least
    // 300 ms and well under 1 s.
    CCancelSignal notCancelled;
    auto start = Clock::now();
    EXPECT_FALSE(FetchDescription(stalling, 64 * 1024, 300ms, notCancelled).has_value());
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 1s);

    CCancelSignal cancel;
    // Raises the signal after 100 ms while the exchange waits on a 10 s deadline. Ending within 1
    // s shows cancelling interrupts a wait already under way.
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        cancel.Raise();
    });
    start = Clock::now();
    EXPECT_FALSE(FetchDescription(stalling, 64 * 1024, 10s, cancel).has_value());
    EXPECT_LT(Clock::now() - start, 1s);
    // Joined before the last exchange, so the signal is surely raised when that exchange starts.
    canceller.join();
    // Once raised, no exchange starts.
    EXPECT_FALSE(FetchDescription(stalling, 64 * 1024, 10s, cancel).has_value());
}
