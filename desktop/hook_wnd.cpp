#include "desktop/hook_wnd.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

#include <mutex>
#include <vector>

namespace {

constexpr char kFirstHookProperty[] = "FirstHookWnd";

// Guards every chain: the property lookups and the links between hooks.
// Recursive because writing the property sends the window an event, and
// whatever sees that event may hook or unhook in turn.
std::recursive_mutex& ChainLock() {
    static std::recursive_mutex lock;
    return lock;
}

CHookWnd* ReadFirstHook(const QObject* window) {
    return qobject_cast<CHookWnd*>(window->property(kFirstHookProperty).value<QObject*>());
}

// Last step of every chain change, as it sends the window an event.
void WriteFirstHook(QObject* window, CHookWnd* hook) {
    window->setProperty(kFirstHookProperty,
                        hook != nullptr ? QVariant::fromValue<QObject*>(hook) : QVariant());
}

bool IsFirstHookChange(const QEvent* event) {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() ==
               kFirstHookProperty;
}

} // namespace

// The one event filter of every hooked window: it offers the window's events
// to its chain, newest hook first.
class CHookChainFilter : public QObject {
public:
    static CHookChainFilter& Instance() {
        static CHookChainFilter filter;
        return filter;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsFirstHookChange(event))
            return false;
        // Only widgets carry this filter.
        auto* window = static_cast<QWidget*>(watched);
        const bool destroying = event->type() == QEvent::Destroy;
        for (const QPointer<CHookWnd>& hook : Chain(window)) {
            // An earlier hook may have unhooked or deleted this one.
            if (hook.isNull() || hook->m_window != window)
                continue;
            // The window's end reaches every hook, handled or not.
            if (hook->WindowProc(window, event) && !destroying)
                return true;
        }
        if (destroying)
            UnhookAll(window);
        return false;
    }

private:
    // A copy of the chain, so that hooks may unhook or delete themselves (or
    // one another) while they see an event.
    static std::vector<QPointer<CHookWnd>> Chain(const QWidget* window) {
        std::lock_guard<std::recursive_mutex> lock(ChainLock());
        std::vector<QPointer<CHookWnd>> chain;
        for (CHookWnd* hook = ReadFirstHook(window); hook != nullptr; hook = hook->m_next)
            chain.emplace_back(hook);
        return chain;
    }

    static void UnhookAll(const QWidget* window) {
        while (CHookWnd* hook = CHookWnd::FirstHook(window)) {
            hook->UnhookWindow();
            if (hook->m_autoDelete)
                delete hook;
        }
    }
};

CHookWnd::CHookWnd(bool autoDelete) : m_autoDelete(autoDelete) {}

CHookWnd::~CHookWnd() {
    UnhookWindow();
}

CHookWnd* CHookWnd::FirstHook(const QWidget* window) {
    if (window == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(ChainLock());
    return ReadFirstHook(window);
}

bool CHookWnd::HookWindow(QWidget* window) {
    if (window == nullptr || m_window != nullptr)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(ChainLock());
        CHookWnd* older = ReadFirstHook(window);
        m_window = window;
        m_next = older;
        if (older == nullptr)
            window->installEventFilter(&CHookChainFilter::Instance());
        WriteFirstHook(window, this);
    }
    OnHook();
    return true;
}

void CHookWnd::UnhookWindow() {
    {
        std::lock_guard<std::recursive_mutex> lock(ChainLock());
        QWidget* window = m_window;
        if (window == nullptr)
            return;
        CHookWnd* first = ReadFirstHook(window);
        CHookWnd* next = m_next;
        m_window = nullptr;
        m_next = nullptr;
        if (first != this) {
            // Further down the chain: take it out of the links only.
            for (CHookWnd* hook = first; hook != nullptr; hook = hook->m_next) {
                if (hook->m_next == this) {
                    hook->m_next = next;
                    break;
                }
            }
        } else {
            if (next == nullptr)
                window->removeEventFilter(&CHookChainFilter::Instance());
            WriteFirstHook(window, next);
        }
    }
    OnUnhook();
}
