// Hooks that see a window's events before the window does.
//
// The hooks of one window form a chain, newest first; the first hook of the
// chain is kept in the window's "FirstHookWnd" property. One event filter,
// shared by every hooked window, offers each event to the chain. A hook may
// unhook or delete itself, or another hook, while it handles an event: the
// event goes on to the hooks that are still hooked, none sees it twice.
// When the window is destroyed every hook sees QEvent::Destroy (handled or
// not), then each is unhooked, and deleted when it was created with
// auto-delete. One process-wide lock guards the chains.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class CHookWnd : public QObject {
    Q_OBJECT

public:
    explicit CHookWnd(bool autoDelete = false);
    ~CHookWnd() override; // unhooks

    // Puts this hook in front of the window's chain; false when the window is
    // null or this hook already hooks a window.
    bool HookWindow(QWidget* window);
    void UnhookWindow();

    bool IsHooked() const { return m_window != nullptr; }
    QWidget* HookedWindow() const { return m_window; }
    bool AutoDelete() const { return m_autoDelete; }
    CHookWnd* NextHook() const { return m_next; }

    // The newest hook of the window's chain, or nullptr.
    static CHookWnd* FirstHook(const QWidget* window);

protected:
    virtual void OnHook() {}
    virtual void OnUnhook() {}
    // Sees each event of the hooked window; true when handled, which keeps
    // it from older hooks and from the window itself. With QEvent::Destroy
    // the window is no longer a widget: compare the pointer, nothing more.
    virtual bool WindowProc(QWidget* window, QEvent* event) = 0;

private:
    friend class CHookChainFilter;

    QWidget* m_window = nullptr;
    CHookWnd* m_next = nullptr;
    bool m_autoDelete;
};
