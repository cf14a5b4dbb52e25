// The desktop's tray host: the status-notifier watcher on the session bus.
//
// When the host comes back (the desktop shell restarted), the icons it showed
// are gone. A window that owns an icon learns of it by the TaskbarCreated
// event, and its tray hook adds the icon again.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

class QDBusServiceWatcher;
class QWidget;

// The bus name of the tray host.
inline constexpr char kTrayHostService[] = "org.kde.StatusNotifierWatcher";

// Whether a session bus is there at all, and whether the tray host owns its
// name on it now.
bool SessionBusConnected();
bool TrayHostRegistered();

// The TaskbarCreated event type, registered once per process.
QEvent::Type TaskbarCreatedEvent();

class CTrayHostWatcher : public QObject {
    Q_OBJECT

public:
    // Posts a TaskbarCreated event to the window each time the tray host
    // takes its name on the session bus; nothing once the window is gone.
    explicit CTrayHostWatcher(QWidget* window);

private:
    void OnHostRegistered();

    QPointer<QWidget> m_window;
    QDBusServiceWatcher* m_watcher;
};
