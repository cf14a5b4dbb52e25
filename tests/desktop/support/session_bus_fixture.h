// A private D-Bus session bus for desktop tests, with stand-ins for the
// desktop's tray host and notification service on it.
//
// Start() runs a dbus-daemon of its own (its own configuration: no service is
// ever started on demand, so nothing of the machine comes onto the bus) and
// points DBUS_SESSION_BUS_ADDRESS at it. It must run before anything in the
// process uses the session bus, that is before the QApplication:
// TESSARY_SESSION_BUS_TEST_MAIN below does it in that order.
//
// The tray host (a status-notifier watcher that reports a host) and the
// notification service are child processes (fake-desktop-services). Every
// child is killed when the test process dies, however it dies, and Stop()
// (also run by the destructor) ends them all. Every wait is bounded.
//
// tessary_tray_qt_test(name sources...) in tests/desktop/CMakeLists.txt builds
// such a suite with this fixture and runs it on xcb under xvfb-run.
//
// Tray icons on this bus:
// - Qt chooses once per process, when the first tray icon is made, whether
//   tray icons go to a status-notifier host. Start the tray host before that,
//   and run the test on the xcb platform (under xvfb-run): the offscreen
//   platform has no tray at all.
// - After that QSystemTrayIcon::isSystemTrayAvailable() follows the host:
//   false while it is stopped, true again once it is back. So one process can
//   test both "with a tray" and "without a tray" (StopTrayHost()).
// - The fixture calls into the test process's own icons (their properties,
//   activation, menu) without blocking its event loop, so those calls work
//   from a test function directly.
#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <optional>

class SessionBusFixture {
public:
    // Long enough for a loaded machine (sanitizer builds), short enough that
    // a test that waits for something that never comes ends soon.
    static constexpr int kWaitMs = 10000;

    SessionBusFixture();
    ~SessionBusFixture(); // Stop()
    SessionBusFixture(const SessionBusFixture&) = delete;
    SessionBusFixture& operator=(const SessionBusFixture&) = delete;

    // Starts the bus daemon and sets DBUS_SESSION_BUS_ADDRESS; false (with
    // the reason on stderr) when it cannot.
    bool Start();
    // Ends the children and the bus daemon, and closes the fixture's own
    // connection; call it while the QApplication still exists.
    void Stop();
    QString Address() const;

    // The tray host. Start returns once it owns its bus name, Stop once the
    // name is gone, so a Stop and a Start make the host come back.
    bool StartTrayHost();
    void StopTrayHost();

    // The tray host's items, each "bus name/object path"; empty without a
    // host.
    QStringList TrayItems();
    // Waits until the host lists exactly `count` items.
    bool WaitForTrayItems(int count, int timeoutMs = kWaitMs);
    // How often items registered with the running host, repeats included;
    // -1 without a host. A new host starts from 0.
    int TrayRegistrations();

    // What a host reads of an item.
    struct TrayItem {
        QString title;        // the item's title (the application's name)
        QString toolTip;      // the tooltip's title
        QString status;       // "Active", "Passive" or "NeedsAttention"
        bool hasIcon = false; // it sends at least one icon image
        // The labels of its menu's items, separators left out; the mnemonic
        // is marked '_' as the menu protocol has it ("_Open").
        QStringList menu;
    };
    std::optional<TrayItem> ReadTrayItem(const QString& item);
    // The host's requests to an item: a left click (Activate), a right click
    // when the host shows no menu itself (ContextMenu), a chosen menu item
    // (by label as ReadTrayItem gives it). False when the item did not answer.
    bool ActivateTrayItem(const QString& item);
    bool ContextMenuTrayItem(const QString& item);
    bool ClickTrayMenuItem(const QString& item, const QString& label);

    // The notification service; Start returns once it owns its bus name.
    bool StartNotificationService();
    void StopNotificationService();

    struct Notification {
        QString appName;
        QString summary;
        QString body;
        QString icon;
    };
    // Every notification the service has received since it started.
    QList<Notification> Notifications();
    bool WaitForNotifications(int count, int timeoutMs = kWaitMs);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The main function of a QtTest program that needs the private bus, in place
// of QTEST_MAIN: starts the bus, then the QApplication, then runs the test
// object, constructed as TestObject(SessionBusFixture&).
#define TESSARY_SESSION_BUS_TEST_MAIN(TestObject)                                                  \
    int main(int argc, char** argv) {                                                              \
        SessionBusFixture bus;                                                                     \
        if (!bus.Start())                                                                          \
            return 1;                                                                              \
        QApplication app(argc, argv);                                                              \
        TestObject test(bus);                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failures = QTest::qExec(&test, argc, argv);                                      \
        bus.Stop();                                                                                \
        return failures;                                                                           \
    }
