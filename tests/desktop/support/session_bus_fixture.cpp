#include "tests/desktop/support/session_bus_fixture.h"

#include "tests/desktop/support/fake_desktop_services.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace fake_desktop;

namespace {

// A named connection of its own, opened lazily by Impl::Bus, so the fixture's calls do not share
// the process's default session connection.
constexpr char kConnectionName[] = "tessary-session-bus-fixture";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
// Used once for SIGTERM and once for SIGKILL, so a stuck child can hold Stop for up to about six
// seconds.
constexpr int kStopWaitMs = 3000;

// A bus of its own: no service directories, so nothing is started on demand.
// Its socket is abstract, so that no file is left behind whatever way the
// test ends.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:abstract=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// A child process that dies with the test process: the kernel sends it
// SIGKILL when its parent goes, also when the parent crashes or is killed.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // args[0] is the program's full path. outFd, when not -1, stays open in
    // the child under its own number.
    bool Start(const std::vector<std::string>& args, int outFd = -1) {
        // The argv pointers point into `args` and are built before fork, because the child may
        // only make async-signal-safe calls and allocation is not one.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // Taken before fork so that the child can tell whether the parent died before
        // PR_SET_PDEATHSIG took effect.
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls from here on.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent is already gone, so the death signal would never come; exit rather than
            // run unowned.
            if (getppid() != parent)
                _exit(127);
            if (outFd != -1)
                fcntl(outFd, F_SETFD, 0);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Fork failure leaves m_pid at -1, so Running and Stop then do nothing.
        return m_pid > 0;
    }

    bool Running() {
        if (m_pid <= 0)
            return false;
        // WNOHANG returns 0 while the child still runs; a reaped child or an error both count as
        // ended, and m_pid is reset so that a reused pid is never signalled.
        if (waitpid(m_pid, nullptr, WNOHANG) == 0)
            return true;
        m_pid = -1;
        return false;
    }

    // SIGTERM, then SIGKILL when it does not end in time.
    void Stop() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        if (!Reap(kStopWaitMs)) {
            kill(m_pid, SIGKILL);
            Reap(kStopWaitMs);
        }
        m_pid = -1;
    }

private:
    // Polls every 10 ms: with 3000 ms that is at most 301 checks. ECHILD means the child was
    // already reaped, for instance by Running, so it counts as done.
    bool Reap(int timeoutMs) {
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            const pid_t done = waitpid(m_pid, nullptr, WNOHANG);
            if (done == m_pid || (done < 0 && errno == ECHILD))
                return true;
            usleep(10 * 1000);
        }
        return false;
    }

    pid_t m_pid = -1;
};

// The first line the fd delivers within the time, without its line end.
std::optional<std::string> ReadLine(int fd, int timeoutMs) {
    std::string line;
    // A fixed deadline, so that a line arriving byte by byte cannot stretch the wait past
    // timeoutMs.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + timeoutMs;
    for (;;) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        pollfd pfd{fd, POLLIN, 0};
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0)
            return std::nullopt;
        char c = 0;
        // One byte at a time, so nothing after the line end is consumed; end of file (every writer
        // closed) or a read error gives nullopt.
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

// One tree node of a menu's layout: (id, properties, children).
struct MenuNode {
    int id = 0;
    QVariantMap properties;
    QList<MenuNode> children;
};

// A layout node is (id, property map, array of variants); each variant wraps another node, read
// recursively, so a root with two items yields a root holding two leaves.
MenuNode ReadMenuNode(const QDBusArgument& arg) {
    MenuNode node;
    arg.beginStructure();
    arg >> node.id >> node.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        node.children.append(ReadMenuNode(child.variant().value<QDBusArgument>()));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

bool IsSeparator(const MenuNode& node) {
    return node.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
}

// Reads an image list (a(iiay)): whether it holds an image with pixels.
bool ReadImages(const QDBusArgument& arg) {
    bool any = false;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0, height = 0;
        QByteArray data;
        arg.beginStructure();
        arg >> width >> height >> data;
        arg.endStructure();
        // An entry counts only with a positive size and data: a 0x0 entry or one with empty bytes
        // leaves the result false.
        any = any || (width > 0 && height > 0 && !data.isEmpty());
    }
    arg.endArray();
    return any;
}

// The title of a tooltip (sa(iiay)ss: icon name, images, title, text).
QString ToolTipTitle(const QDBusArgument& arg) {
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    // The images sit between the icon name and the title, so they must be read past even though
    // the result is unused.
    ReadImages(arg);
    arg >> title >> text;
    arg.endStructure();
    return title;
}

// "bus name/object path" split at the first '/'.
std::pair<QString, QString> SplitItem(const QString& item) {
    // ":1.42/StatusNotifierItem" gives (":1.42", "/StatusNotifierItem"); a bare bus name such as
    // "org.example.App" gets kItemPath as its path.
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {item, Latin1(kItemPath)};
    return {item.left(slash), item.mid(slash)};
}

} // namespace

struct SessionBusFixture::Impl {
    QString address;
    ChildProcess daemon;
    ChildProcess trayHost;
    ChildProcess notifications;
    bool connected = false;

    // Connects only on first use, because the address is known only after Start; Stop disconnects
    // and clears the flag.
    QDBusConnection Bus() {
        if (!connected) {
            QDBusConnection::connectToBus(address, Latin1(kConnectionName));
            connected = true;
        }
        return QDBusConnection(Latin1(kConnectionName));
    }

    // The call's reply, or an invalid message after the time. The event loop
    // runs meanwhile: the callee may be an object of this very process.
    QDBusMessage Call(const QDBusMessage& call, int timeoutMs = kWaitMs) {
        // An asynchronous call plus a local loop instead of a blocking call, which would leave an
        // object in this process unable to reply. The timer ends the loop at the same timeout.
        QDBusPendingCall pending = Bus().asyncCall(call, timeoutMs);
        if (!pending.isFinished()) {
            QEventLoop loop;
            QDBusPendingCallWatcher watcher(pending);
            QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // An unfinished call yields a default message, whose type is not ReplyMessage, so
        // Succeeded rejects it.
        return pending.isFinished() ? pending.reply() : QDBusMessage();
    }

    static bool Succeeded(const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    QVariant Property(const QString& service, const QString& path, const QString& interface,
                      const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, Latin1(kPropertiesInterface), QStringLiteral("Get"));
        get << interface << name;
        const QDBusMessage reply = Call(get);
        // An error reply or no reply gives an invalid QVariant; TrayItems turns that into an empty
        // list, which is how "no host" reads.
        if (!Succeeded(reply) || reply.arguments().isEmpty())
            return {};
        // Properties.Get returns the value wrapped in a variant; this unwraps it.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // The first value a test log method of a stand-in returns.
    QVariant AskLog(const char* service, const char* path, const char* interface,
                    const char* method) {
        const QDBusMessage reply = Call(QDBusMessage::createMethodCall(
            Latin1(service), Latin1(path), Latin1(interface), Latin1(method)));
        return Succeeded(reply) && !reply.arguments().isEmpty() ? reply.arguments().first()
                                                                : QVariant();
    }

    bool HasOwner(const char* service) {
        return Bus().interface()->isServiceRegistered(Latin1(service)).value();
    }

    bool WaitForOwner(const char* service, bool owned) {
        return QTest::qWaitFor([&] { return HasOwner(service) == owned; }, kWaitMs);
    }

    bool StartService(ChildProcess& child, const char* role, const char* service) {
        // A running child is kept, so a second Start call returns true without restarting it.
        if (child.Running())
            return true;
        if (!child.Start({TESSARY_FAKE_DESKTOP_SERVICES, role}))
            return false;
        if (WaitForOwner(service, true))
            return true;
        // The name never appeared, for example because another process holds it and the child does
        // not queue: the child is stopped.
        child.Stop();
        return false;
    }

    void StopService(ChildProcess& child, const char* service) {
        if (!child.Running())
            return;
        child.Stop();
        // Waits until the daemon drops the name, so that a following StartService cannot mistake
        // the old owner for the new one.
        WaitForOwner(service, false);
    }

    // An item's menu: its object path and its layout.
    struct ItemMenu {
        QString service;
        QString path;
        MenuNode root;
    };

    std::optional<ItemMenu> MenuOf(const QString& item) {
        const auto [service, itemPath] = SplitItem(item);
        const QVariant menuPath =
            Property(service, itemPath, Latin1(kItemInterface), QStringLiteral("Menu"));
        if (!menuPath.isValid())
            return std::nullopt;
        // The Menu property is an object path on the item's own bus name.
        ItemMenu menu{service, menuPath.value<QDBusObjectPath>().path(), {}};
        QDBusMessage layout = QDBusMessage::createMethodCall(
            menu.service, menu.path, Latin1(kMenuInterface), QStringLiteral("GetLayout"));
        // Root id 0, depth -1 and no property filter ask for the whole tree with all properties;
        // the reply is (revision, layout), hence the check for exactly two arguments.
        layout << 0 << -1 << QStringList();
        const QDBusMessage reply = Call(layout);
        if (!Succeeded(reply) || reply.arguments().size() != 2)
            return std::nullopt;
        menu.root = ReadMenuNode(reply.arguments().at(1).value<QDBusArgument>());
        return menu;
    }

    bool CallItem(const QString& item, const QString& method) {
        const auto [service, path] = SplitItem(item);
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, Latin1(kItemInterface), method);
        // Activate and ContextMenu take x and y; the items are called at 0, 0.
        call << 0 << 0;
        return Succeeded(Call(call));
    }
};

SessionBusFixture::SessionBusFixture() : m_impl(std::make_unique<Impl>()) {}

SessionBusFixture::~SessionBusFixture() {
    Stop();
}

bool SessionBusFixture::Start() {
    Impl& d = *m_impl;
    // The daemon reads its configuration once, at start: the file can go then.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    // Process id and milliseconds make the abstract socket name distinct between test processes,
    // for instance "tessary-test-bus-4242-1700000000000".
    const QString socket = QStringLiteral("tessary-test-bus-%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch());
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write(Latin1(kBusConfig).arg(socket).toUtf8()) < 0) {
        std::fprintf(stderr, "session bus: cannot write its configuration\n");
        return false;
    }
    config.close();

    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    int fds[2];
    // O_CLOEXEC keeps both ends out of every child; Start then reopens only the write end in the
    // daemon.
    if (daemon.isEmpty() || pipe2(fds, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "session bus: no dbus-daemon\n");
        return false;
    }
    const bool started =
        d.daemon.Start({daemon.toStdString(), "--config-file=" + config.fileName().toStdString(),
                        "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])},
                       fds[1]);
    // With the parent's write end closed, a daemon that dies makes ReadLine see end of file
    // instead of waiting the full kWaitMs.
    close(fds[1]);
    // --print-address writes the address as one line to the given descriptor.
    const std::optional<std::string> address = started ? ReadLine(fds[0], kWaitMs) : std::nullopt;
    close(fds[0]);
    if (!address || address->empty()) {
        std::fprintf(stderr, "session bus: dbus-daemon did not start\n");
        d.daemon.Stop();
        return false;
    }
    d.address = QString::fromStdString(*address);
    // Overwrites any inherited address; the starter variables are removed so that no client
    // follows them to another bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    unsetenv("DBUS_STARTER_ADDRESS");
    unsetenv("DBUS_STARTER_BUS_TYPE");
    return true;
}

void SessionBusFixture::Stop() {
    Impl& d = *m_impl;
    // Children go first, while the bus still runs, then the connection, then the daemon.
    d.trayHost.Stop();
    d.notifications.Stop();
    // The disconnect is made only while a QCoreApplication exists; otherwise the flag is left set.
    if (d.connected && QCoreApplication::instance() != nullptr) {
        QDBusConnection::disconnectFromBus(Latin1(kConnectionName));
        d.connected = false;
    }
    d.daemon.Stop();
}

QString SessionBusFixture::Address() const {
    return m_impl->address;
}

bool SessionBusFixture::StartTrayHost() {
    return m_impl->StartService(m_impl->trayHost, "watcher", kWatcherService);
}

void SessionBusFixture::StopTrayHost() {
    m_impl->StopService(m_impl->trayHost, kWatcherService);
}

QStringList SessionBusFixture::TrayItems() {
    // Without a host the Get fails and toStringList of the invalid value gives an empty list.
    return m_impl
        ->Property(Latin1(kWatcherService), Latin1(kWatcherPath), Latin1(kWatcherService),
                   QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

bool SessionBusFixture::WaitForTrayItems(int count, int timeoutMs) {
    // qWaitFor processes events between polls, so items of this process keep registering
    // meanwhile.
    return QTest::qWaitFor([&] { return TrayItems().size() == count; }, timeoutMs);
}

int SessionBusFixture::TrayRegistrations() {
    const QVariant count = m_impl->AskLog(kWatcherService, kRegistrationLogPath,
                                          kRegistrationLogInterface, "Registrations");
    // -1 when the log call fails, as when no host runs; 0 is a real count.
    return count.isValid() ? count.toInt() : -1;
}

std::optional<SessionBusFixture::TrayItem> SessionBusFixture::ReadTrayItem(const QString& item) {
    Impl& d = *m_impl;
    const auto [service, path] = SplitItem(item);
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        service, path, Latin1(kPropertiesInterface), QStringLiteral("GetAll"));
    getAll << Latin1(kItemInterface);
    const QDBusMessage reply = d.Call(getAll);
    if (!Impl::Succeeded(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    // GetAll returns a single map of name to value for the item interface.
    const auto properties = qdbus_cast<QVariantMap>(reply.arguments().first());

    TrayItem result;
    result.title = properties.value(QStringLiteral("Title")).toString();
    result.status = properties.value(QStringLiteral("Status")).toString();
    result.toolTip =
        ToolTipTitle(properties.value(QStringLiteral("ToolTip")).value<QDBusArgument>());
    result.hasIcon =
        ReadImages(properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    if (const std::optional<Impl::ItemMenu> menu = d.MenuOf(item)) {
        // Only the root's direct children are listed; entries of submenus are not.
        for (const MenuNode& entry : menu->root.children)
            if (!IsSeparator(entry))
                result.menu.append(entry.properties.value(QStringLiteral("label")).toString());
    }
    return result;
}

bool SessionBusFixture::ActivateTrayItem(const QString& item) {
    return m_impl->CallItem(item, QStringLiteral("Activate"));
}

bool SessionBusFixture::ContextMenuTrayItem(const QString& item) {
    return m_impl->CallItem(item, QStringLiteral("ContextMenu"));
}

bool SessionBusFixture::ClickTrayMenuItem(const QString& item, const QString& label) {
    Impl& d = *m_impl;
    const std::optional<Impl::ItemMenu> menu = d.MenuOf(item);
    if (!menu)
        return false;
    for (const MenuNode& entry : menu->root.children) {
        // The first top-level entry with the label is clicked; later duplicates are never reached.
        if (entry.properties.value(QStringLiteral("label")).toString() != label)
            continue;
        QDBusMessage event = QDBusMessage::createMethodCall(
            menu->service, menu->path, Latin1(kMenuInterface), QStringLiteral("Event"));
        // Event takes the entry id, the event name, a variant of data and a timestamp; data and
        // time are 0.
        event << entry.id << QStringLiteral("clicked")
              << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
        return Impl::Succeeded(d.Call(event));
    }
    return false;
}

bool SessionBusFixture::StartNotificationService() {
    return m_impl->StartService(m_impl->notifications, "notifications", kNotificationsService);
}

void SessionBusFixture::StopNotificationService() {
    m_impl->StopService(m_impl->notifications, kNotificationsService);
}

QList<SessionBusFixture::Notification> SessionBusFixture::Notifications() {
    const QVariant log = m_impl->AskLog(kNotificationsService, kNotificationLogPath,
                                        kNotificationLogInterface, "Received");
    QList<Notification> notifications;
    if (!log.isValid())
        return notifications;
    // Entries that do not hold exactly four strings are skipped.
    const auto received = qdbus_cast<QList<QStringList>>(log);
    for (const QStringList& fields : received)
        if (fields.size() == 4)
            notifications.append({fields[0], fields[1], fields[2], fields[3]});
    return notifications;
}

bool SessionBusFixture::WaitForNotifications(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return Notifications().size() == count; }, timeoutMs);
}
