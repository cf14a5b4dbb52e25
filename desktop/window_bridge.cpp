#include "desktop/window_bridge.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <vector>

// Lock order: a sender posts while holding State::mutex (Qt then takes its
// own event-queue lock); Qt may destroy a queued event while holding its
// lock, and the event's destructor takes only its Ticket's mutex. No path
// takes State::mutex while holding a Ticket's, so no cycle exists.
namespace {
struct Ticket {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;

    void Finish() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        answered.notify_all();
    }
};
} // namespace

struct CWindowBridge::State {
    std::mutex mutex;
    QObject* receiver = nullptr; // null once closed
    QObject* mailbox = nullptr;  // where messages are posted; the receiver's child
    Handler handler;
    std::vector<std::weak_ptr<Ticket>> waiting;
    std::atomic<unsigned> posted{0}; // messages posted so far, read without the mutex
};

namespace {

const QEvent::Type kBridgeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// How long the window's thread stays after answering a message, letting the
// sender run, before it goes back to its event loop. A run sends its next
// status a few microseconds after the last one is answered; found here, it
// is handled without the window's thread going to sleep in the event loop
// and being woken again, which would cost more than the message itself. A
// run that sends nothing more (or a slow server) costs the window at most
// this long once.
constexpr std::chrono::microseconds kFollowUpWait{20};

void WaitForFollowUp(const std::atomic<unsigned>& posted, unsigned seen) {
    const auto until = std::chrono::steady_clock::now() + kFollowUpWait;
    while (posted.load(std::memory_order_relaxed) == seen &&
           std::chrono::steady_clock::now() < until)
        sched_yield(); // on one processor the sender runs meanwhile
}

// One message on its way to the window. However it ends (handled, or thrown
// away with its receiver), its sender stops waiting.
class BridgeEvent : public QEvent {
public:
    BridgeEvent(std::shared_ptr<CWindowBridge::State> state, std::shared_ptr<Ticket> ticket,
                unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(kBridgeEventType), state(std::move(state)), ticket(std::move(ticket)),
          message(message), wParam(wParam), lParam(lParam) {}
    ~BridgeEvent() override { ticket->Finish(); }

    std::shared_ptr<CWindowBridge::State> state;
    std::shared_ptr<Ticket> ticket;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Hands the bridge's messages to its handler on the receiver's thread.
class Mailbox : public QObject {
public:
    explicit Mailbox(QObject* receiver) : QObject(receiver) {}

    bool event(QEvent* event) override {
        if (event->type() != kBridgeEventType)
            return QObject::event(event);
        auto* message = static_cast<BridgeEvent*>(event);
        CWindowBridge::Handler handler;
        {
            std::lock_guard lock(message->state->mutex);
            if (message->state->receiver == nullptr)
                return true; // closed meanwhile: dropped
            handler = message->state->handler;
        }
        const unsigned seen = message->state->posted.load(std::memory_order_relaxed);
        handler(message->message, message->wParam, message->lParam);
        message->ticket->Finish();
        WaitForFollowUp(message->state->posted, seen);
        return true;
    }
};

} // namespace

CWindowBridge::CWindowBridge(QObject* receiver, Handler handler)
    : m_state(std::make_shared<State>()) {
    m_state->receiver = receiver;
    m_state->mailbox = new Mailbox(receiver);
    m_state->handler = std::move(handler);
}

CWindowBridge::~CWindowBridge() {
    Close();
}

void CWindowBridge::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    auto ticket = std::make_shared<Ticket>();
    std::unique_lock lock(m_state->mutex);
    QObject* receiver = m_state->receiver;
    if (receiver == nullptr)
        return;
    if (receiver->thread() == QThread::currentThread()) {
        // Already on the window's thread: handle it in place.
        Handler handler = m_state->handler;
        lock.unlock();
        handler(message, wParam, lParam);
        return;
    }
    auto& waiting = m_state->waiting;
    std::erase_if(waiting, [](const std::weak_ptr<Ticket>& w) { return w.expired(); });
    waiting.push_back(ticket);
    m_state->posted.fetch_add(1, std::memory_order_relaxed); // counted before it can be handled
    QCoreApplication::postEvent(m_state->mailbox,
                                new BridgeEvent(m_state, ticket, message, wParam, lParam));
    lock.unlock();

    std::unique_lock wait(ticket->mutex);
    ticket->answered.wait(wait, [&] { return ticket->done; });
}

void CWindowBridge::Close() {
    std::vector<std::weak_ptr<Ticket>> waiting;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->receiver = nullptr;
        waiting.swap(m_state->waiting);
    }
    for (auto& weak : waiting)
        if (auto ticket = weak.lock())
            ticket->Finish();
}

bool CWindowBridge::IsClosed() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->receiver == nullptr;
}
