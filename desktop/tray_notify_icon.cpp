#include "desktop/tray_notify_icon.h"

#include "desktop/hook_wnd.h"
#include "desktop/tray_host_watcher.h"
#include "desktop/xembed_tray.h"
#include "platform/ui/menu_builder.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QWidget>
#include <utility>

// Sees the owner's top-level window: puts the icon back when the tray host
// comes back, and removes it when the window goes.
class CTrayHookWnd : public CHookWnd {
public:
    explicit CTrayHookWnd(CTrayNotifyIcon& icon) : m_icon(icon) {}

protected:
    bool WindowProc(QWidget*, QEvent* event) override {
        if (event->type() == TaskbarCreatedEvent()) {
            m_icon.OnTrayHostAppeared();
        } else if (event->type() == QEvent::Destroy) {
            m_icon.Remove();
        }
        return false;
    }

private:
    CTrayNotifyIcon& m_icon;
};

namespace {
// How often a waiting icon looks for an X11 tray: it shows within a second
// of the tray's start.
constexpr int kXEmbedLookMs = 500;
} // namespace

CTrayNotifyIcon::CTrayNotifyIcon() = default;

CTrayNotifyIcon::~CTrayNotifyIcon() {
    Remove();
}

bool CTrayNotifyIcon::Create(QWidget* owner, unsigned id, const QString& tooltip, const QIcon& icon,
                             int menuId) {
    if (owner == nullptr || m_installed)
        return false;
    const MenuResource* resource = FindMenu(menuId != 0 ? menuId : static_cast<int>(id));
    std::unique_ptr<QMenu> menu(resource != nullptr ? BuildPopupMenu(*resource, nullptr) : nullptr);
    if (menu == nullptr || menu->actions().isEmpty())
        return false;
    // The first item is what a double click runs.
    SetDefaultItem(menu.get(), menu->actions().first());

    QWidget* frame = owner->window();
    auto hook = std::make_unique<CTrayHookWnd>(*this);
    if (!hook->HookWindow(frame))
        return false;

    m_id = id;
    m_tooltip = tooltip;
    m_iconImage = icon;
    m_owner = owner;
    m_hook = std::move(hook);
    m_menu = std::move(menu);
    connect(m_menu.get(), &QMenu::triggered, this,
            [this](QAction* action) { emit command(MenuCommand(action)); });

    m_hostWatcher = std::make_unique<CTrayHostWatcher>(frame);
    m_installed = true;
    m_hidden = false;
    // Qt decides, when the process makes its first tray icon, whether tray
    // icons go to a status-notifier host, and sticks to it: made before the
    // desktop's host is up (usual at log-in), the icon would never reach it.
    // So it waits for the host, which the watcher reports. A desktop whose
    // tray is the older X11 kind has no such host: its tray is looked for
    // as well, now and every half second while the icon waits.
    if (TrayHostRegistered() || !SessionBusConnected() || XEmbedTrayPresent()) {
        MakeIcon();
    } else {
        m_xembedLook = new QTimer(this);
        m_xembedLook->setInterval(kXEmbedLookMs);
        connect(m_xembedLook, &QTimer::timeout, this, [this] {
            if (XEmbedTrayPresent())
                OnTrayHostAppeared();
        });
        m_xembedLook->start();
    }
    return true;
}

void CTrayNotifyIcon::MakeIcon() {
    delete std::exchange(m_xembedLook, nullptr); // the icon is made once
    m_icon = std::make_unique<QSystemTrayIcon>(m_iconImage);
    m_icon->setToolTip(m_tooltip);
    // Set as the context menu too, so that a status-notifier host can show
    // it by itself.
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnActivated(reason); });
    if (!m_hidden)
        m_icon->show();
}

void CTrayNotifyIcon::OnTrayHostAppeared() {
    if (!m_installed)
        return;
    if (m_icon == nullptr) {
        MakeIcon();
    } else if (!m_hidden) {
        Hide();
        Show();
    }
}

bool CTrayNotifyIcon::IsShownInTray() const {
    // Asked only once the icon exists: asking Qt earlier would make it
    // settle on a tray without the status-notifier host.
    return m_installed && !m_hidden && m_icon != nullptr &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayNotifyIcon::OnActivated(int reason) {
    switch (reason) {
    case QSystemTrayIcon::Context:
        emit trayNotify(m_id, kTrayRightButtonUp);
        break;
    case QSystemTrayIcon::Trigger: // a click, or a status-notifier host's activation
        m_lastClick.start();
        emit trayNotify(m_id, kTrayActivate);
        break;
    case QSystemTrayIcon::DoubleClick:
        // An X11 tray reports a double click as a click and then the double
        // click: one Open for the pair, or it would undo itself.
        if (m_lastClick.isValid() &&
            m_lastClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
            m_lastClick.invalidate();
            break;
        }
        emit trayNotify(m_id, kTrayActivate);
        break;
    default:
        break;
    }
}

bool CTrayNotifyIcon::OnTrayNotification(std::uintptr_t wParam, std::intptr_t lParam) {
    if (!m_installed || wParam != m_id)
        return false;
    if (lParam == kTrayRightButtonUp)
        ShowPopup();
    else if (lParam == kTrayActivate)
        RunDefaultItem();
    return true;
}

void CTrayNotifyIcon::ShowPopup() {
    BringOwnerForward();
    m_menu->popup(QCursor::pos());
}

void CTrayNotifyIcon::RunDefaultItem() {
    BringOwnerForward();
    emit command(MenuCommand(m_menu->defaultAction()));
}

void CTrayNotifyIcon::BringOwnerForward() {
    // A window hidden in the tray stays hidden: showing it is the command's job.
    if (m_owner != nullptr && m_owner->isVisible())
        m_owner->activateWindow();
}

bool CTrayNotifyIcon::Remove() {
    if (!m_installed)
        return false;
    if (m_icon != nullptr)
        m_icon->hide();
    m_hook->UnhookWindow();
    m_hostWatcher.reset();
    delete std::exchange(m_xembedLook, nullptr);
    m_owner = nullptr;
    m_installed = false;
    m_hidden = false;
    return true;
}

void CTrayNotifyIcon::Hide() {
    if (!m_installed || m_hidden)
        return;
    if (m_icon != nullptr)
        m_icon->hide();
    m_hidden = true;
}

void CTrayNotifyIcon::Show() {
    if (!m_installed || !m_hidden)
        return;
    if (m_icon != nullptr)
        m_icon->show();
    m_hidden = false;
}

void CTrayNotifyIcon::SetTooltip(const QString& tooltip) {
    m_tooltip = tooltip;
    if (m_icon)
        m_icon->setToolTip(tooltip);
}

void CTrayNotifyIcon::ShowMessage(const QString& title, const QString& text) {
    // A warning: the notification service shows it at normal urgency, where
    // plain information may be kept quiet.
    if (m_installed && !m_hidden && m_icon != nullptr)
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning);
}
