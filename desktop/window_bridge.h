// The window a run reports to, for a Qt window.
//
// A worker's SendMessage posts the message to the window's thread and waits
// until the window has handled it, so the window sees one run's messages in
// order. Close() (the window going away) releases every waiting worker and
// makes later messages return at once: a worker never waits for a window
// that will not answer, so closing can never deadlock with a run. After
// answering, the window's thread waits a few microseconds for the sender's
// next message before going back to its event loop (see kFollowUpWait).
//
// The messages go to a plain object of the bridge's own (a child of the
// receiver, on its thread), not to the window: a run sends one per host,
// and a window's event path (its event filters, the widget checks) would
// add its cost to each of them.
#pragma once

#include "platform/message_window.h"

#include <functional>
#include <memory>

class QObject;

class CWindowBridge : public platform::IMessageWindow {
public:
    using Handler = std::function<void(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)>;

    // The handler runs on the receiver's thread; the receiver must call
    // Close() before it is destroyed. Made on the receiver's thread.
    CWindowBridge(QObject* receiver, Handler handler);
    ~CWindowBridge() override;

    void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Called on the receiver's thread.
    void Close();
    bool IsClosed() const;

    struct State; // shared with the messages on their way

private:
    std::shared_ptr<State> m_state;
};
