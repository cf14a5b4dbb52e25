/*
 * Performs one HTTP/1.1 exchange over a non-blocking TCP socket and parses the reply as it
 * arrives. HttpExchange connects, SendAll writes the request, and ReceiveReply appends each
 * received block and reparses the whole buffer with ParseHttpReply until the reply is Complete or
 * Invalid. Every wait goes through WaitFor, which polls the socket together with the cancel
 * signal's descriptor and stops at the deadline. ParseHttpReply splits head from body, reads the
 * status line and framing headers, then ends the body by chunks, by Content-Length or by the
 * peer's close.
 */
#include "platform/upnp/http_exchange.h"

#include "text/text.h"
#include "platform/sockets.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <poll.h>
#include <sys/socket.h>

namespace {
// Bytes taken per recv. The buffer grows by at most this much before the maxBytes test.
constexpr std::size_t kReceiveChunk = 8192;
// Eight hex digits cap a chunk size at 0xFFFFFFFF. The from_chars into size_t therefore cannot
// overflow, and a size line stays short.
constexpr std::size_t kMaxChunkSizeDigits = 8;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    // Tries every offset in turn. An empty word matches at offset 0.
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A carriage return is trimmed only at the end, where a CR LF line ending leaves one.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Where the headers end (the blank line), and where the body starts.
bool FindHeaderEnd(std::string_view raw, std::size_t& headersEnd, std::size_t& bodyStart) {
    // Both separators are looked for, because a device may end its lines with LF alone, and the
    // earlier one wins. For "A\n\nB\r\n\r\n", lf is 1 and the body starts at 3.
    std::size_t crlf = raw.find("\r\n\r\n");
    std::size_t lf = raw.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos)
        return false;
    // npos is the largest size_t, so a missing separator never wins this comparison.
    if (lf < crlf) {
        headersEnd = lf;
        bodyStart = lf + 2;
    } else {
        headersEnd = crlf;
        bodyStart = crlf + 4;
    }
    return true;
}

// "HTTP/1.x NNN ...": the status code, or 0.
int ParseStatusLine(std::string_view line) {
    // In "HTTP/1.1 200", index 8 is the space and indices 9 to 11 hold the code, so at least 12
    // characters are needed.
    if (!StartsWithNoCase(line, "HTTP/1.") || line.size() < 12 || line[8] != ' ')
        return 0;
    int status = 0;
    auto [end, error] = std::from_chars(line.data() + 9, line.data() + 12, status);
    // All three characters must be digits: in "HTTP/1.1 20 OK", from_chars stops at index 11 and
    // the line fails. Codes below 100 also give 0, which the caller treats as invalid.
    return error == std::errc() && end == line.data() + 12 && status >= 100 ? status : 0;
}

struct BodyFraming {
    bool chunked = false;
    std::optional<std::size_t> contentLength;
};

// False for a header the body's length cannot be read from.
bool ReadFraming(std::string_view headers, BodyFraming& framing) {
    bool readable = true;
    ForEachTextLine(headers, [&](std::string_view line) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        std::string_view name = Trim(line.substr(0, colon));
        std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "transfer-encoding")) {
            // A later Transfer-Encoding header overwrites an earlier one. Any value that contains
            // "chunked" selects chunked framing.
            framing.chunked = ContainsNoCase(value, "chunked");
        } else if (EqualsNoCase(name, "content-length")) {
            std::size_t length = 0;
            auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // readable only ever turns false, so one bad Content-Length among several makes the
            // whole head unreadable. The last one parsed sets contentLength.
            readable = readable && error == std::errc() && stop == value.data() + value.size();
            framing.contentLength = length;
        }
    });
    return readable;
}

// Decodes from the start on every call and rebuilds body, because ReceiveReply reparses the whole
// buffer after each recv.
HttpReplyState DecodeChunked(std::string_view raw, bool peerClosed, std::string& body) {
    const HttpReplyState waiting =
        peerClosed ? HttpReplyState::Invalid : HttpReplyState::Incomplete;
    body.clear();
    std::size_t pos = 0;
    for (;;) {
        std::size_t lineEnd = raw.find('\n', pos);
        if (lineEnd == std::string_view::npos)
            return raw.size() - pos > kMaxChunkSizeDigits + 64 ? HttpReplyState::Invalid : waiting;
        std::string_view sizeLine = raw.substr(pos, lineEnd - pos);
        std::size_t digits = 0;
        // Only the leading hex digits count. Anything after them on the size line is skipped.
        while (digits < sizeLine.size() &&
               std::isxdigit(static_cast<unsigned char>(sizeLine[digits])))
            ++digits;
        std::size_t size = 0;
        if (digits == 0 || digits > kMaxChunkSizeDigits ||
            std::from_chars(sizeLine.data(), sizeLine.data() + digits, size, 16).ec != std::errc())
            return HttpReplyState::Invalid;
        if (size == 0)
            return HttpReplyState::Complete; // trailers, if any, are not needed
        std::size_t data = lineEnd + 1;
        if (raw.size() - data < size)
            return waiting;
        std::string_view after = raw.substr(data + size);
        // The line break after the data has not arrived yet, or only its CR has.
        if (after.empty() || after == "\r")
            return waiting;
        // Takes CR LF or a bare LF after the data; anything else is a framing error. For
        // "3\r\nabc\r\n0\r\n", size 3 reads "abc", lineBreak is 2, and pos moves to the "0" line,
        // which ends the body.
        std::size_t lineBreak = after.substr(0, 2) == "\r\n" ? 2 : after[0] == '\n' ? 1 : 0;
        if (lineBreak == 0)
            return HttpReplyState::Invalid;
        body.append(raw.substr(data, size));
        pos = data + size + lineBreak;
    }
}

enum class WaitResult { Ready, TimedOut, Cancelled };

WaitResult WaitFor(int fd, short events, SteadyTime deadline, const CCancelSignal& cancel) {
    for (;;) {
        if (cancel.Raised())
            return WaitResult::Cancelled;
        // Rounded up, so a fraction of a millisecond left still polls once instead of reading as
        // 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return WaitResult::TimedOut;
        // The cancel descriptor is polled next to the socket so that a raise wakes the wait. A
        // negative descriptor is left out of the count.
        pollfd fds[2] = {{fd, events, 0}, {cancel.Fd(), POLLIN, 0}};
        int ready = ::poll(fds, cancel.Fd() >= 0 ? 2 : 1, static_cast<int>(left.count()));
        // A wake from the cancel descriptor alone, or with cancel raised, goes round again and
        // returns Cancelled at the top. Error or hang-up events on the socket count as Ready, and
        // the following recv then sees them.
        if (ready > 0 && fds[0].revents != 0 && !cancel.Raised())
            return WaitResult::Ready;
        // Poll errors other than an interrupt end the wait as a timeout. A zero return goes round
        // and times out on the recomputed deadline.
        if (ready < 0 && errno != EINTR)
            return WaitResult::TimedOut;
    }
}

bool SendAll(SOCKET s, std::string_view data, SteadyTime deadline, const CCancelSignal& cancel) {
    // A request fits a new connection's send buffer: try first, wait only
    // when there is no room.
    while (!data.empty()) {
        if (cancel.Raised())
            return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. MSG_DONTWAIT keeps the send from
        // blocking.
        ssize_t sent = ::send(s, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (sent > 0)
            data.remove_prefix(static_cast<std::size_t>(sent));
        else if (WaitFor(s, POLLOUT, deadline, cancel) != WaitResult::Ready)
            return false;
    }
    return true;
}

// The device closes after its reply (the request says "Connection: close").
// Letting it close first leaves the connection's closing state with it, as
// with any server that closes; a device that keeps the connection open costs
// at most kPeerCloseWait.
constexpr std::chrono::milliseconds kPeerCloseWait{100};

void AwaitPeerClose(SOCKET s, SteadyTime deadline, const CCancelSignal& cancel) {
    // The shorter of 100 ms and what is left before the overall deadline.
    const SteadyTime until = std::min(deadline, std::chrono::steady_clock::now() + kPeerCloseWait);
    char ignored[256];
    while (WaitFor(s, POLLIN, until, cancel) == WaitResult::Ready) {
        const ssize_t received = ::recv(s, ignored, sizeof ignored, MSG_DONTWAIT);
        // Zero means the peer closed, and any other error also ends the wait. Data that still
        // arrives is read and dropped.
        if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

std::optional<HttpReply> ReceiveReply(SOCKET s, std::size_t maxBytes, SteadyTime deadline,
                                      const CCancelSignal& cancel) {
    std::string raw;
    char buffer[kReceiveChunk];
    for (;;) {
        if (WaitFor(s, POLLIN, deadline, cancel) != WaitResult::Ready)
            return std::nullopt;
        ssize_t received = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
        if (received < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (received < 0)
            return std::nullopt;
        // A zero-byte recv is the peer's close. The buffer is still parsed once more, with
        // peerClosed set, so a body ended by the close completes.
        bool closed = received == 0;
        raw.append(buffer, static_cast<std::size_t>(received));
        // Compared against the whole buffer, headers included.
        if (raw.size() > maxBytes)
            return std::nullopt;
        // A fresh reply on each pass, since ParseHttpReply fills it from the full buffer.
        HttpReply reply;
        switch (ParseHttpReply(raw, closed, reply)) {
        case HttpReplyState::Complete:
            // Waits only while the peer is still open. A close already seen needs no wait.
            if (!closed)
                AwaitPeerClose(s, deadline, cancel);
            return reply;
        case HttpReplyState::Invalid:
            return std::nullopt;
        case HttpReplyState::Incomplete:
            break;
        }
    }
}
} // namespace

std::string HttpRequest(std::string_view method, const LocalHttpUrl& url,
                        std::string_view extraHeaders, std::string_view body) {
    std::string request;
    request.append(method).append(" ").append(url.path).append(" HTTP/1.1\r\n");
    request.append("Host: ").append(url.hostPort).append("\r\n");
    request.append("Connection: close\r\n").append(extraHeaders);
    if (!body.empty())
        request.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    request.append("\r\n").append(body);
    return request;
}

HttpReplyState ParseHttpReply(std::string_view raw, bool peerClosed, HttpReply& reply) {
    const HttpReplyState waiting =
        peerClosed ? HttpReplyState::Invalid : HttpReplyState::Incomplete;
    std::size_t headersEnd = 0;
    std::size_t bodyStart = 0;
    if (!FindHeaderEnd(raw, headersEnd, bodyStart))
        return waiting;
    std::string_view head = raw.substr(0, headersEnd);
    // With no line break, the head is the status line alone and there are no headers to read.
    std::size_t statusEnd = head.find('\n');
    reply.status = ParseStatusLine(Trim(head.substr(0, statusEnd)));
    BodyFraming framing;
    if (reply.status == 0 ||
        (statusEnd != std::string_view::npos && !ReadFraming(head.substr(statusEnd + 1), framing)))
        return HttpReplyState::Invalid;

    std::string_view body = raw.substr(bodyStart);
    if (framing.chunked)
        return DecodeChunked(body, peerClosed, reply.body);
    if (framing.contentLength) {
        // Bytes past Content-Length are dropped.
        if (body.size() < *framing.contentLength)
            return waiting;
        reply.body = std::string(body.substr(0, *framing.contentLength));
        return HttpReplyState::Complete;
    }
    // With neither chunks nor a length, only the peer's close marks the body's end.
    if (!peerClosed)
        return HttpReplyState::Incomplete;
    reply.body = std::string(body);
    return HttpReplyState::Complete;
}

std::optional<HttpReply> HttpExchange(const LocalHttpUrl& url, std::string_view request,
                                      std::size_t maxBytes, SteadyTime deadline,
                                      const CCancelSignal& cancel) {
    // Rounded up, as in WaitFor, and passed to the connect as its time limit.
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || cancel.Raised())
        return std::nullopt;
    // Non-blocking throughout: every wait is a poll bounded by the deadline.
    SOCKET s = platform::CreateTcpSocket(platform::SocketMode::NonBlocking);
    if (s == INVALID_SOCKET)
        return std::nullopt;
    std::optional<HttpReply> reply;
    // The connect itself waits without watching cancel, but never past the deadline.
    if (platform::ConnectIPv4(s, url.address, url.port, left) &&
        SendAll(s, request, deadline, cancel))
        reply = ReceiveReply(s, maxBytes, deadline, cancel);
    // Reached on every path once the socket exists, whether or not a reply was read.
    platform::ShutdownAndClose(s);
    return reply;
}
