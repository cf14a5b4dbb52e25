// A bare TCP client for talking to the test server byte by byte, and the
// login hash computed the way a client must compute it.
#pragma once

#include "text/text.h"

#include <arpa/inet.h>
#include <crypt.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

class RawClient {
public:
    explicit RawClient(int port, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_connected; }

    bool Send(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // One recv of at most 8192 bytes, as the update client reads a reply.
    // "" on time-out or end of stream; Closed() tells which.
    std::string Receive() {
        char buffer[8192];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        m_closed = n == 0;
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    bool Closed() const { return m_closed; }

    std::string Exchange(const std::string& command) {
        Send(command);
        return Receive();
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

// The salt of a greeting line, or "" when it has another token count.
inline std::string GreetingSalt(const std::string& greeting) {
    CStringList tokens;
    SplitTokens(greeting, " \t\r\n", tokens);
    return tokens.size() == 3 ? tokens[2] : std::string();
}

// crypt(3) with the "$1$" setting, keyed with the digest text; the part after the last '$'.
inline std::string ExpectedLoginHash(const std::string& digest, const std::string& salt) {
    const std::string setting = salt.rfind("$1$", 0) == 0 ? salt : "$1$" + salt;
    auto data = std::make_unique<crypt_data>();
    const char* result = crypt_rn(digest.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
    if (result == nullptr)
        return {};
    const std::string text(result);
    return text.substr(text.rfind('$') + 1);
}
