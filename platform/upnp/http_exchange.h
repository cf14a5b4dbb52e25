// One HTTP request and its reply, with everything a device on the network
// could do wrong kept within bounds: the reply may not grow beyond a size
// limit, the whole exchange ends at a deadline, and another thread can cut
// it short at any wait.
#pragma once

#include "platform/upnp/cancel_signal.h"
#include "platform/upnp/local_url.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

using SteadyTime = std::chrono::steady_clock::time_point;

struct HttpReply {
    int status = 0;
    std::string body; // chunked transfer encoding already undone
};

enum class HttpReplyState { Incomplete, Complete, Invalid };

// The text of a request to url, closing the connection after the reply:
// the request line, Host, the extra header lines (each ending in CR LF), and
// the body with its Content-Length when there is one.
std::string HttpRequest(std::string_view method, const LocalHttpUrl& url,
                        std::string_view extraHeaders = {}, std::string_view body = {});

// Reads what has arrived of a reply. Complete once the status line, the
// headers and the whole body are there: by Content-Length, by the last chunk
// of a chunked body, or, for neither, when the peer closed (peerClosed: no
// more bytes will come). A reply cut short by the peer is Invalid.
HttpReplyState ParseHttpReply(std::string_view raw, bool peerClosed, HttpReply& reply);

// Sends the request (the whole text, headers included) to the url's address
// and reads the reply. Nothing when the connection fails, the reply is
// malformed or larger than maxBytes (headers included), the deadline passes
// or cancel is raised.
std::optional<HttpReply> HttpExchange(const LocalHttpUrl& url, std::string_view request,
                                      std::size_t maxBytes, SteadyTime deadline,
                                      const CCancelSignal& cancel);
