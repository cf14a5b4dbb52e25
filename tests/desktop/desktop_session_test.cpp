// The client in a desktop session, on a private session bus: the tray icon
// of a client started before the desktop's tray host, the start in the tray
// from the autostart entry, and one client per user.
//
// The order of the tests matters: the first makes this process's first tray
// icon while no tray host is up, which is how a client starts at log-in.
#include "client/adapters.h"
#include "client/shared_data.h"
#include "config/settings_file.h"
#include "desktop/main_frame.h"
#include "desktop/tessary_app.h"
#include "platform/sockets.h"
#include "resources/string_table.h"
#include "tests/desktop/run_waits.h"
#include "tests/desktop/support/session_bus_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class DesktopSessionTest : public QObject {
    Q_OBJECT

public:
    explicit DesktopSessionTest(SessionBusFixture& bus) : m_bus(bus) {}

private:
    SessionBusFixture& m_bus;
    QTemporaryDir m_appData;
    std::unique_ptr<CTessaryApp> m_app;

private slots:
    void initTestCase() {
        SelectStringTable(StringTableKind::Desktop);
        qputenv("TESSARY_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        CreateDataFolder();
        // No welcome and no account: a start runs nothing.
        COptions options;
        options.m_showWelcome = 0;
        options.m_confirmExitNormal = 0;
        QVERIFY(options.Save());
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}}; });
    }

    void cleanupTestCase() {
        if (m_app != nullptr)
            m_app->ExitInstance();
        m_app.reset();
        SetAdapterSource(nullptr);
    }

    // Started before the tray host: the window stays in the task bar when
    // minimised, and the icon reaches the host within a second of it
    // appearing, without a restart.
    void trayIconFollowsALateTrayHost() {
        QVERIFY(m_bus.TrayItems().isEmpty());
        CSharedData data;
        data.Load();
        WSAStartup(0x0002, nullptr);
        auto frame = std::make_unique<CMainFrame>(data);
        frame->Create();
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->showMinimized();
        QTest::qWait(300);
        QVERIFY(frame->isVisible()); // the task bar is the way back

        frame->showNormal();
        QVERIFY(m_bus.StartTrayHost());
        QElapsedTimer timer;
        timer.start();
        QVERIFY(m_bus.WaitForTrayItems(1));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        frame->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 5000); // now in the tray
        QVERIFY(WaitUntilRunsEnd(*frame));
        frame.reset();
        QVERIFY(m_bus.WaitForTrayItems(0));
        WSACleanup();
    }

    // Started by the autostart entry (its switch) while a tray is there: the
    // window starts hidden, with the icon in the tray.
    void autostartStartsInTheTray() {
        m_app = std::make_unique<CTessaryApp>();
        QVERIFY(m_app->InitInstance(true));
        QVERIFY(m_bus.WaitForTrayItems(1));
        QTest::qWait(200);
        QVERIFY(!m_app->MainWindow()->isVisible());
        QVERIFY(WaitUntilRunsEnd(*m_app->MainWindow()));
    }

    // A second start of the client shows the running one's window and ends
    // with 0; the tray keeps one icon.
    void secondStartShowsTheFirstAndEnds() {
        QVERIFY(m_app != nullptr);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(TESSARY_PROGRAM), {});
        QVERIFY(second.waitForStarted());
        // The first answers while the second waits: keep this loop turning.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->MainWindow()->isVisible(), 5000);
        QCOMPARE(m_bus.TrayItems().size(), 1);
    }
};

TESSARY_SESSION_BUS_TEST_MAIN(DesktopSessionTest)
#include "desktop_session_test.moc"
