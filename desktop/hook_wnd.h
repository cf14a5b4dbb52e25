// Hooks that see a window's events before the window does.
//
// The hooks of one window form a chain, newest first; the first hook of the
// chain is kept in the window's "FirstHookWnd" property. A hook may unhook
// itself while it handles an event. When the window is destroyed every hook
// is unhooked, and deleted when it was created with auto-delete.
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
    // it from older hooks and from the window itself.
    virtual bool WindowProc(QWidget* window, QEvent* event) = 0;

private:
    friend class CHookChainFilter;

    QWidget* m_window = nullptr;
    CHookWnd* m_next = nullptr;
    bool m_autoDelete;
};
