#include "desktop/hook_wnd.h"

// Placeholder until the hook chain lands: hooks nothing.
CHookWnd::CHookWnd(bool autoDelete) : m_autoDelete(autoDelete) {}
CHookWnd::~CHookWnd() = default;
bool CHookWnd::HookWindow(QWidget*) { return false; }
void CHookWnd::UnhookWindow() {}
CHookWnd* CHookWnd::FirstHook(const QWidget*) { return nullptr; }
