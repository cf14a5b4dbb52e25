/*
 * Tells a window when the tray host takes its name on the session bus. A bus service watcher fires
 * on the registration, and the slot posts a TaskbarCreated event to the window. That event type is
 * registered once and shared by every caller.
 */
#include "desktop/tray_host_watcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QWidget>

bool SessionBusConnected() {
    return QDBusConnection::sessionBus().isConnected();
}

bool TrayHostRegistered() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // With no bus interface, the host counts as absent.
    return bus != nullptr && bus->isServiceRegistered(QString::fromLatin1(kTrayHostService));
}

QEvent::Type TaskbarCreatedEvent() {
    // A function-local static is registered on the first call only, so every poster and receiver
    // compares against the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CTrayHostWatcher::CTrayHostWatcher(QWidget* window)
    : m_window(window),
      m_watcher(new QDBusServiceWatcher(QString::fromLatin1(kTrayHostService),
                                        QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForRegistration, this)) {
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &CTrayHostWatcher::OnHostRegistered);
}

void CTrayHostWatcher::OnHostRegistered() {
    // Posted, as the shell broadcasts it: the window sees it from its own
    // event loop, after whatever it is doing now.
    if (m_window != nullptr)
        QCoreApplication::postEvent(m_window, new QEvent(TaskbarCreatedEvent()));
}
