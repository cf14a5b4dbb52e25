/*
 * Runs a loopback TCP server for tests and benchmarks: Start binds and starts an accept thread,
 * and each accepted connection gets a thread running Serve. Serve sends the greeting, splits the
 * received bytes into lines, records each line, gets the standard reply from the conversation
 * code, lets an installed responder replace it, and delivers it chunk by chunk. One mutex guards
 * the accounts, responders, observer, received lines, connection list and counters, and m_changed
 * wakes the waits for stopping and for idleness. Stop shuts the sockets down to unblock every
 * thread and joins them all; connections that have finished are reaped whenever the accept loop
 * wakes.
 */
#include "tools/corvex_server/corvex_server.h"

#include "client/password_digest.h"
#include "tools/corvex_server/conversation.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvex {

Account DemoAccount(std::vector<HostEntry> hosts) {
    Account demo;
    demo.userName = "demo";
    demo.passwordDigest = PasswordDigest("demo");
    demo.serial = "1a2b3c";
    demo.hosts = std::move(hosts);
    return demo;
}

namespace {

// A client that sends this much without a line end is not speaking the protocol.
constexpr size_t kMaxLineLength = 64 * 1024;

// Sends until every byte has gone, since send may take only part; EINTR retries, while an error or
// a zero count gives false. MSG_NOSIGNAL makes a closed peer an error instead of SIGPIPE.
bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Joined(const std::vector<std::string>& chunks) {
    std::string text;
    for (const auto& chunk : chunks)
        text += chunk;
    return text;
}

} // namespace

// One chunk with no gap.
Reply Text(std::string bytes) {
    return Chunks({std::move(bytes)}, std::chrono::milliseconds(0));
}

Reply Chunks(std::vector<std::string> chunks, std::chrono::milliseconds gap) {
    Reply reply;
    reply.chunks = std::move(chunks);
    reply.gap = gap;
    return reply;
}

// Joins the chunks and cuts the text again at the given offsets. Cuts at or before the previous
// cut, or at or past the end, are skipped: for 10 bytes and cuts {7, 3, 3, 12} the chunks are
// [0,3), [3,7) and [7,10). The reply's other fields are kept.
Reply Recut(const Reply& reply, std::vector<size_t> cuts, std::chrono::milliseconds gap) {
    const std::string text = Joined(reply.chunks);
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::string> chunks;
    size_t start = 0;
    for (size_t cut : cuts) {
        if (cut <= start || cut >= text.size())
            continue;
        chunks.push_back(text.substr(start, cut - start));
        start = cut;
    }
    chunks.push_back(text.substr(start));
    Reply recut = reply;
    recut.chunks = std::move(chunks);
    recut.gap = gap;
    return recut;
}

// Deliver sends nothing for it and the connection stays open.
Reply Silence() {
    Reply reply;
    reply.silent = true;
    return reply;
}

Reply Close() {
    Reply reply;
    reply.closeAfter = true;
    return reply;
}

// number counts connections from 1 in accept order; thread is joined by ReapFinished or by Stop.
struct Server::Connection {
    int number = 0;
    int fd = -1;           // guarded by m_mutex; -1 once closed
    bool finished = false; // guarded by m_mutex
    std::thread thread;
};

Server::Server(std::vector<Account> accounts) : m_accounts(std::move(accounts)) {}

Server::~Server() {
    Stop();
}

bool Server::Start(int port) {
    // Refused while an accept thread exists, so a second Start needs a Stop first.
    if (m_acceptThread.joinable() || port < 0 || port > 65535)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    // Read back from getsockname, so a port of 0 gives the port the kernel chose.
    m_port = ntohs(address.sin_port);
    {
        std::lock_guard lock(m_mutex);
        // Reset so that a server can start again after Stop.
        m_stopping = false;
    }
    m_acceptThread = std::thread(&Server::AcceptLoop, this);
    return true;
}

// shutdown, not close, wakes the accept and recv calls that are blocked on these descriptors, and
// each thread then closes its own descriptor. Safe to call twice: the second call finds no
// threads.
void Server::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        for (const auto& connection : m_connections)
            if (connection->fd >= 0)
                ::shutdown(connection->fd, SHUT_RDWR);
    }
    // Also ends PauseUnlessStopping waits, in chunk gaps and in the accept loop's back-off.
    m_changed.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The accept loop has ended, so no connection is added any more.
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(m_mutex);
        // Joined outside the lock, because each Serve thread takes the mutex as its last step.
        connections.swap(m_connections);
    }
    for (auto& connection : connections)
        connection->thread.join();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

// Takes effect at the next login; connections already logged in keep their copy of the account.
void Server::SetAccounts(std::vector<Account> accounts) {
    std::lock_guard lock(m_mutex);
    m_accounts = std::move(accounts);
}

// Read for each command line, so it applies from the next "h".
void Server::SetHostChunkGap(std::chrono::milliseconds gap) {
    std::lock_guard lock(m_mutex);
    m_hostChunkGap = gap;
}

void Server::SetResponder(Command kind, Responder responder) {
    std::lock_guard lock(m_mutex);
    // An empty responder removes the one set for this kind.
    if (responder)
        m_responders[kind] = std::move(responder);
    else
        m_responders.erase(kind);
}

void Server::SetReply(Command kind, Reply reply) {
    // The same reply every time, whatever the request and the standard reply.
    SetResponder(kind, [reply](const Request&, Reply) { return reply; });
}

void Server::ClearResponders() {
    std::lock_guard lock(m_mutex);
    m_responders.clear();
}

void Server::SetLineObserver(std::function<void(const ReceivedLine&)> observer) {
    std::lock_guard lock(m_mutex);
    m_observer = std::move(observer);
}

std::vector<std::string> Server::ReceivedLines() const {
    return ReceivedLines(0);
}

std::vector<std::string> Server::ReceivedLines(int connection) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    // connection 0 means every connection, since numbers start at 1.
    for (const auto& received : m_received)
        if (connection == 0 || received.connection == connection)
            lines.push_back(received.line);
    return lines;
}

std::vector<ReceivedLine> Server::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void Server::ClearReceived() {
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

int Server::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

int Server::OpenConnections() const {
    std::lock_guard lock(m_mutex);
    return m_openConnections;
}

bool Server::WaitUntilIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // True once no connection is open; false when the timeout passes first.
    return m_changed.wait_for(lock, timeout, [&] { return m_openConnections == 0; });
}

void Server::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // Taken before ReapFinished, whose calls may change errno.
        const int error = errno;
        ReapFinished();
        if (fd < 0) {
            // Out of descriptors and the like: wait a little rather than spin.
            const bool transient = error == EINTR || error == ECONNABORTED;
            // After Stop has shut the listener down, accept fails and this returns false at once,
            // which ends the loop.
            if (!PauseUnlessStopping(std::chrono::milliseconds(transient ? 0 : 10)))
                return;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Held while the thread starts; Serve's first step takes the mutex, so it waits until the
        // connection is in the list.
        std::lock_guard lock(m_mutex);
        // Stop shuts down only the connections it can see, so one accepted after it is closed
        // here.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->number = ++m_connectionCount;
        connection->fd = fd;
        ++m_openConnections;
        // The reference stays valid after the move because the object lives behind its unique_ptr.
        Connection& started = *connection;
        m_connections.push_back(std::move(connection));
        started.thread = std::thread(&Server::Serve, this, std::ref(started));
    }
}

void Server::ReapFinished() {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            auto next = std::next(it);
            if ((*it)->finished)
                finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    for (auto& connection : finished)
        connection->thread.join();
}

void Server::Serve(Connection& connection) {
    int fd = -1;
    {
        std::lock_guard lock(m_mutex);
        fd = connection.fd;
    }
    Conversation conversation;
    conversation.salt = FreshSalt();
    Request greeting;
    greeting.connection = connection.number;
    greeting.occurrence = 1;
    // The greeting goes through Respond too, so a responder may change it or withhold it.
    Reply reply = Respond(Command::Greeting, greeting, Text(GreetingLine(conversation.salt)));
    // The login is checked against the salt that really went out.
    const std::string sentSalt = reply.silent ? "" : SaltOfGreeting(Joined(reply.chunks));
    // When the greeting was silent or has no third token, the fresh salt is kept.
    if (!sentSalt.empty())
        conversation.salt = sentSalt;
    bool open = Deliver(fd, reply) && !reply.closeAfter;

    std::map<Command, int> occurrences;
    std::string pending;
    char buffer[4096];
    while (open) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        std::string::size_type end;
        // Handles several lines in one read and a line split across reads; a trailing CR is
        // dropped and empty lines are neither recorded nor answered.
        while (open && (end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            Record(connection.number, line);

            CStringList tokens;
            SplitTokens(line, " \t", tokens);
            const Command kind = KindOf(tokens);
            std::vector<Account> accounts;
            std::chrono::milliseconds hostChunkGap;
            {
                std::lock_guard lock(m_mutex);
                // Accounts are copied only for a login, so StandardReply runs without holding the
                // lock.
                if (kind == Command::Login)
                    accounts = m_accounts;
                hostChunkGap = m_hostChunkGap;
            }
            Reply standard = StandardReply(kind, tokens, accounts, hostChunkGap, conversation);
            Request request;
            request.connection = connection.number;
            // Counts each kind per connection from 1; the greeting is always occurrence 1.
            request.occurrence = ++occurrences[kind];
            request.line = line;
            // Read after the standard reply was made, so a successful login's request already
            // shows true.
            request.loggedIn = conversation.loggedIn;
            reply = Respond(kind, request, std::move(standard));
            open = Deliver(fd, reply) && !reply.closeAfter;
        }
        // Checked after every complete line has been removed: more than 64 KiB without a line end
        // ends the connection.
        if (pending.size() > kMaxLineLength)
            break;
    }

    // Closed and marked under the lock, so Stop never shuts down a descriptor number this thread
    // has already closed.
    std::lock_guard lock(m_mutex);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    connection.fd = -1;
    connection.finished = true;
    --m_openConnections;
    m_changed.notify_all();
}

bool Server::Deliver(int fd, const Reply& reply) {
    if (reply.silent)
        return true;
    bool first = true;
    for (const auto& chunk : reply.chunks) {
        // The gap comes only between chunks: three chunks with a 50 ms gap wait about 100 ms, and
        // a Stop during a wait ends the delivery.
        if (!first && !PauseUnlessStopping(reply.gap))
            return false;
        first = false;
        if (!SendAll(fd, chunk))
            return false;
    }
    return true;
}

bool Server::PauseUnlessStopping(std::chrono::milliseconds gap) {
    std::unique_lock lock(m_mutex);
    // True when the whole gap passed without a Stop; false at once if stopping has already begun.
    return !m_changed.wait_for(lock, gap, [&] { return m_stopping; });
}

Reply Server::Respond(Command kind, const Request& request, Reply standard) {
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_responders.find(kind);
        if (found != m_responders.end())
            responder = found->second;
    }
    // The responder is copied under the lock and called outside it, so other connections and
    // setters are not held up while it runs.
    return responder ? responder(request, std::move(standard)) : standard;
}

void Server::Record(int connection, const std::string& line) {
    std::function<void(const ReceivedLine&)> observer;
    ReceivedLine received{connection, line};
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(received);
        observer = m_observer;
    }
    // Called on the connection's thread after the line is stored, with the lock released.
    if (observer)
        observer(received);
}

} // namespace corvex
