// A flag that one thread raises to cut short another thread's waits: its
// descriptor turns readable once raised, so poll() can watch it beside a
// socket.
#pragma once

#include <atomic>

class CCancelSignal {
public:
    CCancelSignal();
    ~CCancelSignal();
    CCancelSignal(const CCancelSignal&) = delete;
    CCancelSignal& operator=(const CCancelSignal&) = delete;

    void Raise();
    bool Raised() const { return m_raised; }
    // Readable once raised; -1 when no descriptor could be made, in which
    // case waits end only at their deadlines.
    int Fd() const { return m_fd; }

private:
    int m_fd;
    std::atomic<bool> m_raised{false};
};
