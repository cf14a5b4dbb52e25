// The client's icon in the desktop's tray (a status-notifier item), with its
// popup menu.
//
// Activations reach the owner as the tray callback (trayNotify), which the
// owner hands back to OnTrayNotification: a click, a double click (once, with
// the click it starts with) or a status-notifier host's activation as the
// double click, a context request as the right button. Chosen menu items and
// the default item reach the owner as commands. When the tray host comes
// back (the status-notifier watcher restarts), the icon registers again by
// itself.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;
class CTrayHookWnd;
class CTrayHostWatcher;

// The callback's lParam values: what the tray reported.
constexpr std::intptr_t kTrayRightButtonUp = 0x0205; // shows the popup menu
constexpr std::intptr_t kTrayActivate = 0x0203;      // a click or double click: runs the default item

class CTrayNotifyIcon : public QObject {
    Q_OBJECT

public:
    CTrayNotifyIcon();
    ~CTrayNotifyIcon() override; // removes the icon, as Remove does

    // Adds the icon for the owner with the popup menu of the menu resource
    // (menuId, or id when 0) and hooks the owner's top-level window. False
    // when the menu is missing (then nothing is added or hooked) or the icon
    // could not be added.
    bool Create(QWidget* owner, unsigned id, const QString& tooltip, const QIcon& icon,
                int menuId = 0);

    // The owner's handling of the tray callback: false when wParam is not
    // this icon's id (or the icon is not installed).
    bool OnTrayNotification(std::uintptr_t wParam, std::intptr_t lParam);

    // Deletes the icon for good; false when it was not installed.
    bool Remove();
    // Deletes and re-adds the icon without forgetting it.
    void Hide();
    void Show();

    // The tray host came (back): the icon is made now if it waited for one,
    // or added to the new host.
    void OnTrayHostAppeared();
    // Whether the icon is in a tray now, where a hidden window can be found.
    bool IsShownInTray() const;

    bool IsInstalled() const { return m_installed; }
    bool IsHidden() const { return m_hidden; }
    unsigned Id() const { return m_id; }
    // Null while the icon waits for a tray host.
    QSystemTrayIcon* TrayIcon() const { return m_icon.get(); }
    QMenu* PopupMenu() const { return m_menu.get(); }

    // Changes the tooltip the icon shows (kept across Hide and Show).
    void SetTooltip(const QString& tooltip);
    QString Tooltip() const { return m_tooltip; }

    // A desktop notification from the icon (the desktop's notification
    // service), as a warning; dropped while the icon is not shown.
    void ShowMessage(const QString& title, const QString& text);

signals:
    // The tray callback to the owner (the icon's id, a kTray* click).
    void trayNotify(std::uintptr_t wParam, std::intptr_t lParam);
    // A command for the owner: a chosen popup item, or the default item.
    void command(unsigned id);

private:
    friend class CTrayHookWnd;

    void MakeIcon();
    void OnActivated(int reason);
    void ShowPopup();
    void RunDefaultItem();
    void BringOwnerForward();

    unsigned m_id = 0;
    QString m_tooltip;
    QIcon m_iconImage;
    bool m_installed = false;
    bool m_hidden = false;
    QElapsedTimer m_lastClick; // the last single click, which a double click follows
    QPointer<QWidget> m_owner;
    std::unique_ptr<CTrayHookWnd> m_hook;
    std::unique_ptr<QMenu> m_menu; // no parent: it outlives the owner's children
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<CTrayHostWatcher> m_hostWatcher;
    QTimer* m_xembedLook = nullptr; // while waiting: looks for an X11 tray too
};
