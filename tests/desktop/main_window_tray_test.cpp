// The main window with a real tray host on a private session bus: its icon,
// the tray's Open and Exit, minimising to the tray with and without a host,
// and one notification for a run whose updates failed.
#include "client/adapters.h"
#include "client/password_digest.h"
#include "config/settings_file.h"
#include "desktop/main_frame.h"
#include "platform/sockets.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "tests/desktop/run_waits.h"
#include "tests/desktop/support/session_bus_fixture.h"
#include "tools/corvex_server/corvex_server.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace {

CAccount Account(int port) {
    CAccount account;
    account.m_accountId = 0;
    account.m_serial = "7F3A";
    account.m_userName = "u1";
    account.m_password = PasswordDigest("pw");
    account.m_updateServer = "127.0.0.1";
    account.m_updatePort = port;
    return account;
}

CHost Host(const std::string& name, const std::string& group) {
    CHost host;
    host.m_hostName = name;
    host.m_hostType = "A";
    host.m_group = group;
    return host;
}

} // namespace

class MainWindowTrayTest : public QObject {
    Q_OBJECT

public:
    explicit MainWindowTrayTest(SessionBusFixture& bus) : m_bus(bus) {}

private:
    SessionBusFixture& m_bus;
    QTemporaryDir m_appData;
    CSharedData m_data;
    corvex::Server m_server{{}};
    std::unique_ptr<CMainFrame> m_frame;

    QString OnlyItem() { return m_bus.WaitForTrayItems(1) ? m_bus.TrayItems().first() : QString(); }

private slots:
    void initTestCase() {
        SelectStringTable(StringTableKind::Desktop);
        WSAStartup(0x0002, nullptr);
        qputenv("TESSARY_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        CreateDataFolder();
        QVERIFY(m_bus.StartTrayHost());
        QVERIFY(m_bus.StartNotificationService());
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());

        corvex::Account account;
        account.userName = "u1";
        account.passwordDigest = PasswordDigest("pw");
        account.serial = "7F3A";
        account.hosts = {{"a.example", "A", "bad", ""}, {"b.example", "A", "bad", ""},
                         {"c.example", "A", "good", ""}};
        account.updateCodes = {{"bad", 520}}; // "host invalid": a failed update
        m_server.SetAccounts({account});
        QVERIFY(m_server.Start());
        m_data.accounts.Add(Account(m_server.Port()));
        m_data.hosts.Add(Host("a.example", "bad"));
        m_data.hosts.Add(Host("b.example", "bad"));
        m_data.hosts.Add(Host("c.example", "good"));
        m_data.options.m_showWelcome = 0;
        m_data.options.m_confirmExitNormal = 0; // Exit closes without the question
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}}; });

        // Created once: its start-up run is the first failed run.
        m_frame = std::make_unique<CMainFrame>(m_data);
        m_frame->Create();
        m_frame->show();
        QVERIFY(WaitUntilRunsEnd(*m_frame, SessionBusFixture::kWaitMs));
    }

    void cleanupTestCase() {
        m_frame.reset();
        m_server.Stop();
        SetAdapterSource(nullptr);
    }

    void iconShowsTooltipAndMenu() {
        const QString item = OnlyItem();
        QVERIFY(!item.isEmpty());
        const auto read = m_bus.ReadTrayItem(item);
        QVERIFY(read);
        QCOMPARE(read->toolTip, QStringLiteral("Tessary for Corvex"));
        QVERIFY(read->hasIcon);
        QCOMPARE(read->menu, QStringList({QStringLiteral("_Open"), QStringLiteral("E_xit")}));
    }

    // A run with failed updates notifies once, naming the hosts; a run
    // without failures does not.
    void failedRunNotifiesOnce() {
        QVERIFY(m_bus.WaitForNotifications(1));
        QTest::qWait(300);
        QList<SessionBusFixture::Notification> notes = m_bus.Notifications();
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].summary, QStringLiteral("Tessary for Corvex"));
        QCOMPARE(notes[0].body,
                 QStringLiteral("These hosts could not be updated: a.example, b.example"));

        m_frame->OnCommand(ID_REFRESH_HOSTS); // fails again: one more
        QVERIFY(WaitUntilRunsEnd(*m_frame, SessionBusFixture::kWaitMs));
        QVERIFY(m_bus.WaitForNotifications(2));

        m_server.SetAccounts({[] {
            corvex::Account account;
            account.userName = "u1";
            account.passwordDigest = PasswordDigest("pw");
            account.serial = "7F3A";
            return account;
        }()});
        m_frame->OnCommand(ID_REFRESH_HOSTS); // all well: none
        QVERIFY(WaitUntilRunsEnd(*m_frame, SessionBusFixture::kWaitMs));
        QTest::qWait(500);
        QCOMPARE(m_bus.Notifications().size(), 2);
    }

    void openFromTheTrayHidesAndRestores() {
        const QString item = OnlyItem();
        QVERIFY(!item.isEmpty());
        QVERIFY(m_frame->isVisible());
        QVERIFY(m_bus.ActivateTrayItem(item)); // Open on a shown window minimises it
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->isVisible(), 5000);
        QVERIFY(m_bus.ActivateTrayItem(item)); // and brings a hidden one back
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->isVisible() && !m_frame->isMinimized(), 5000);
    }

    void minimisingHidesOnlyWithATray() {
        m_frame->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!m_frame->isVisible(), 5000);
        m_frame->OnCommand(ID_TRAY_OPEN);
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->isVisible(), 5000);

        m_bus.StopTrayHost();
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 5000);
        m_frame->showMinimized();
        QTest::qWait(300);
        QVERIFY(m_frame->isVisible()); // still in the task bar: the way back
        QVERIFY(m_frame->isMinimized());
        m_frame->showNormal();

        QVERIFY(m_bus.StartTrayHost());
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
        QVERIFY(!OnlyItem().isEmpty()); // the icon came back by itself
        // Qt registers it again, and so does our own Hide and Show: let both
        // settle before the next test talks to the item.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.TrayRegistrations() >= 2, 5000);
        QTest::qWait(200);
    }

    void exitFromTheTrayCloses() {
        QSignalSpy closed(m_frame.get(), &CMainFrame::closed);
        // An item that is being registered again may miss one request.
        QTRY_VERIFY_WITH_TIMEOUT(m_bus.ClickTrayMenuItem(OnlyItem(), QStringLiteral("E_xit")),
                                 5000);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 5000);
    }
};

TESSARY_SESSION_BUS_TEST_MAIN(MainWindowTrayTest)
#include "main_window_tray_test.moc"
