// Stand-ins for two services of a desktop session, for tests on a private
// session bus (DBUS_SESSION_BUS_ADDRESS):
//
//   fake-desktop-services watcher        the tray host's status-notifier
//                                        watcher, with a host registered
//   fake-desktop-services notifications  the notification service, which
//                                        records every notification
//
// Each owns its bus name until it is killed, and answers tests on an
// interface of its own what it received.
#include "tests/desktop/support/fake_desktop_services.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

using namespace fake_desktop;

// The watcher: keeps the items that registered, while their bus name lives.
class StatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    explicit StatusNotifierWatcher(const QDBusConnection& bus) : m_owners(this) {
        m_owners.setConnection(bus);
        m_owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this,
                &StatusNotifierWatcher::OnOwnerGone);
    }

    QStringList RegisteredStatusNotifierItems() const { return m_items; }
    int registrations = 0; // calls of RegisterStatusNotifierItem, repeats too
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public slots:
    // An item names its bus name (its object at /StatusNotifierItem), or
    // only its object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        ++registrations;
        const bool pathOnly = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString service = pathOnly ? message().service() : serviceOrPath;
        const QString item = service + (pathOnly ? serviceOrPath : QString::fromLatin1(kItemPath));
        if (m_items.contains(item))
            return;
        // Watch first, then look: an item whose name went before the watch
        // began would otherwise stay listed for good.
        m_owners.addWatchedService(service);
        if (!connection().interface()->isServiceRegistered(service).value()) {
            m_owners.removeWatchedService(service);
            return;
        }
        m_items.append(item);
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    void OnOwnerGone(const QString& service) {
        m_owners.removeWatchedService(service);
        const QString prefix = service + QLatin1Char('/');
        for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
            if (!m_items[i].startsWith(prefix))
                continue;
            const QString item = m_items.takeAt(i);
            emit StatusNotifierItemUnregistered(item);
        }
    }

    QDBusServiceWatcher m_owners;
    QStringList m_items;
};

// What tests read back of the watcher.
class RegistrationLog : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.tessary.RegistrationLog") // kRegistrationLogInterface

public:
    explicit RegistrationLog(const StatusNotifierWatcher& watcher) : m_watcher(watcher) {}

public slots:
    int Registrations() { return m_watcher.registrations; }

private:
    const StatusNotifierWatcher& m_watcher;
};

// The notification service's interface, as much of it as a sender uses.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Each notification as [app name, summary, body, icon name].
    QList<QStringList> received;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList&, const QVariantMap&,
                int) {
        received.append({appName, summary, body, appIcon});
        return replacesId != 0 ? replacesId : static_cast<uint>(received.size());
    }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = QStringLiteral("Tessary tests");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-desktop-services");
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& action);
};

// What tests read back: the notifications received so far.
class NotificationLog : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.tessary.NotificationLog") // kNotificationLogInterface

public:
    explicit NotificationLog(const NotificationService& service) : m_service(service) {}

public slots:
    QList<QStringList> Received() { return m_service.received; }

private:
    const NotificationService& m_service;
};

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "fake-desktop-services: %s\n", what);
    return 1;
}

bool Export(QDBusConnection& bus, const char* path, QObject* object) {
    return bus.registerObject(QString::fromLatin1(path), object,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties);
}

// Objects first, then the name: whoever sees the name can call at once.
bool Own(QDBusConnection& bus, const char* service) {
    return bus.interface()->registerService(QString::fromLatin1(service),
                                            QDBusConnectionInterface::DontQueueService,
                                            QDBusConnectionInterface::DontAllowReplacement) ==
           QDBusConnectionInterface::ServiceRegistered;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString role = args.size() == 2 ? args[1] : QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Fail("no session bus");
    qDBusRegisterMetaType<QList<QStringList>>();

    StatusNotifierWatcher watcher(bus);
    RegistrationLog registrations(watcher);
    NotificationService notifications;
    NotificationLog log(notifications);
    bool ready = false;
    if (role == QLatin1String("watcher")) {
        ready = Export(bus, kWatcherPath, &watcher) &&
                Export(bus, kRegistrationLogPath, &registrations) && Own(bus, kWatcherService);
    } else if (role == QLatin1String("notifications")) {
        ready = Export(bus, kNotificationsPath, &notifications) &&
                Export(bus, kNotificationLogPath, &log) && Own(bus, kNotificationsService);
    } else {
        return Fail("usage: fake-desktop-services watcher|notifications");
    }
    if (!ready)
        return Fail("cannot take the bus name");
    return app.exec();
}

#include "fake_desktop_services.moc"
