// A local update server for the integration tests, the benchmark and the demo.
// It speaks the text-line protocol for real (salted greeting, MD5-crypt login
// check, host list, update codes) and can be scripted to misbehave per command.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvex {

struct HostEntry {
    std::string name;
    std::string type;
    std::string group;
    std::string staticAddress; // empty: the server takes the address from the connection
};

struct Account {
    std::string userName;
    std::string passwordDigest; // 32 lower-case hex digits of the password's MD5
    std::string serial;
    std::vector<HostEntry> hosts;
    std::map<std::string, int> updateCodes; // per group; a group not listed answers 101
    int loginCode = 100; // answered after a correct login; 100 means success with the serial
};

// The sample data's demo account (user "demo", password "demo", serial
// "1a2b3c") holding these hosts.
Account DemoAccount(std::vector<HostEntry> hosts);

// What the server is answering. Greeting is the moment right after accept.
enum class Command { Greeting, Login, Hosts, Update, Quit, Unknown };

// One answer: every chunk goes out with one send, with the gap between chunks.
struct Reply {
    std::vector<std::string> chunks;
    std::chrono::milliseconds gap{0};
    bool silent = false;     // send nothing and keep the connection
    bool closeAfter = false; // close the connection once the chunks are out
};

// Ready-made replies for scripting.
Reply Text(std::string bytes);
Reply Chunks(std::vector<std::string> chunks, std::chrono::milliseconds gap);
Reply Silence();
Reply Close(); // close at once, sending nothing
// The same bytes as the reply, cut anew: a chunk ends at each offset (counted
// from the start of the whole reply), with the gap between chunks, so that a
// client's reads end where the test wants them to, inside a line if need be.
// Offsets beyond the end are ignored.
Reply Recut(const Reply& reply, std::vector<size_t> cuts, std::chrono::milliseconds gap);

struct Request {
    int connection = 0;    // 1-based, in accept order
    int occurrence = 0;    // 1-based count of this command kind on this connection
    std::string line;      // without the line end; empty for the greeting
    bool loggedIn = false; // after the server's own verdict on this line
};

// Decides the reply; `standard` is what the server would answer by itself, and
// the command's effect on the session has already happened.
using Responder = std::function<Reply(const Request& request, Reply standard)>;

struct ReceivedLine {
    int connection = 0;
    std::string line;
};

class Server {
public:
    explicit Server(std::vector<Account> accounts);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1; port 0 takes an ephemeral one. False when the
    // socket cannot be bound or the server already runs.
    bool Start(int port = 0);
    int Port() const { return m_port; }
    // Closes the listener and every connection and joins all threads.
    void Stop();

    void SetAccounts(std::vector<Account> accounts);

    // Pause between the chunks of the host list (each chunk <= 8000 bytes of whole lines).
    void SetHostChunkGap(std::chrono::milliseconds gap);

    // Replaces the standard answer of one command kind; an empty function restores it.
    void SetResponder(Command kind, Responder responder);
    // Shorthand: always answer `reply` to this command kind.
    void SetReply(Command kind, Reply reply);
    void ClearResponders();

    // Called on the connection's thread for each command line received.
    void SetLineObserver(std::function<void(const ReceivedLine&)> observer);

    // Command lines received, without their line ends, in arrival order: all
    // of them, or those of one connection (1-based; 0 means all).
    std::vector<std::string> ReceivedLines() const;
    std::vector<std::string> ReceivedLines(int connection) const;
    std::vector<ReceivedLine> Received() const;
    void ClearReceived();
    int ConnectionCount() const; // accepted so far
    int OpenConnections() const; // accepted and not yet ended
    // Waits until no connection is open (the client has gone and the server
    // has handled all it sent). False on time-out.
    bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    struct Connection;

    void AcceptLoop();
    void Serve(Connection& connection);
    bool Deliver(int fd, const Reply& reply);
    bool PauseUnlessStopping(std::chrono::milliseconds gap);
    Reply Respond(Command kind, const Request& request, Reply standard);
    void Record(int connection, const std::string& line);
    void ReapFinished();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Account> m_accounts;
    std::map<Command, Responder> m_responders;
    std::function<void(const ReceivedLine&)> m_observer;
    std::chrono::milliseconds m_hostChunkGap{20};
    std::vector<ReceivedLine> m_received;
    std::list<std::unique_ptr<Connection>> m_connections;
    int m_connectionCount = 0;
    int m_openConnections = 0;
    bool m_stopping = false;

    int m_listener = -1;
    int m_port = 0;
    std::thread m_acceptThread;
};

} // namespace corvex
