// The tray icon on a desktop whose tray is the older X11 kind (XEmbed) and
// whose session bus has no status-notifier host: the icon goes to that tray,
// whether it runs before the icon is made or starts later.
#include "desktop/tray_notify_icon.h"
#include "resources/icons.h"
#include "tests/desktop/support/fake_xembed_tray.h"
#include "tests/desktop/support/session_bus_fixture.h"

#include <QElapsedTimer>
#include <QWidget>

class XEmbedTrayTest : public QObject {
    Q_OBJECT

public:
    explicit XEmbedTrayTest(SessionBusFixture& bus) : m_bus(bus) {}

private:
    SessionBusFixture& m_bus;

    static bool CreateIcon(CTrayNotifyIcon& icon, QWidget& owner) {
        return icon.Create(&owner, 130, QStringLiteral("Tessary for Corvex"),
                           LoadResIcon(IDI_APP), IDR_TRAY);
    }

private slots:
    void initTestCase() { m_bus.StopTrayHost(); } // a bus, but no status-notifier host

    void iconDocksInATrayThatRuns() {
        FakeXEmbedTray tray;
        QVERIFY(tray.Start());
        QWidget owner;
        CTrayNotifyIcon icon;
        QVERIFY(CreateIcon(icon, owner));
        QVERIFY(icon.TrayIcon() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(tray.DockRequests() >= 1, SessionBusFixture::kWaitMs);
    }

    void iconDocksWithinASecondOfATrayThatStartsLater() {
        QWidget owner;
        CTrayNotifyIcon icon;
        QVERIFY(CreateIcon(icon, owner));
        QTest::qWait(700);
        QVERIFY(icon.TrayIcon() == nullptr); // nothing to show it yet
        FakeXEmbedTray tray;
        QVERIFY(tray.Start());
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(icon.TrayIcon() != nullptr, 1000);
        qInfo("icon made %lld ms after the tray started", clock.elapsed());
        QTRY_VERIFY_WITH_TIMEOUT(tray.DockRequests() >= 1, SessionBusFixture::kWaitMs);
    }
};

TESSARY_SESSION_BUS_TEST_MAIN(XEmbedTrayTest)
#include "xembed_tray_test.moc"
