// Holds a test server's answer at one point of a conversation until the test
// opens the gate: a run stays at a known step for as long as the test needs,
// however slowly a loaded machine runs the test itself. Waits at most
// maxWait, so a test that forgets to open it still ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class ServerGate {
public:
    explicit ServerGate(std::chrono::milliseconds maxWait = std::chrono::seconds(10))
        : m_maxWait(maxWait) {}
    ~ServerGate() { Open(); }
    ServerGate(const ServerGate&) = delete;
    ServerGate& operator=(const ServerGate&) = delete;

    // Called by the server's thread at the point to hold.
    void WaitHere() {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, m_maxWait, [this] { return m_open; });
    }
    bool Reached() const {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    const std::chrono::milliseconds m_maxWait;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};
