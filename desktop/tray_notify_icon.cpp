#include "desktop/tray_notify_icon.h"

#include "desktop/hook_wnd.h"

#include <QMenu>
#include <QSystemTrayIcon>

// Placeholder until the tray icon lands: adds nothing.
class CTrayHookWnd : public CHookWnd {
protected:
    bool WindowProc(QWidget*, QEvent*) override { return false; }
};

CTrayNotifyIcon::CTrayNotifyIcon() = default;
CTrayNotifyIcon::~CTrayNotifyIcon() = default;
bool CTrayNotifyIcon::Create(QWidget*, unsigned id, const QString&, const QIcon&, int) {
    m_id = id;
    return false;
}
bool CTrayNotifyIcon::OnTrayNotification(std::uintptr_t wParam, std::intptr_t) {
    return wParam == m_id;
}
bool CTrayNotifyIcon::Remove() { return false; }
void CTrayNotifyIcon::Hide() {}
void CTrayNotifyIcon::Show() {}
void CTrayNotifyIcon::ShowMessage(const QString&, const QString&) {}
