// The main window and its dialogs under a real window manager and tray host:
// a dialog open while the window is minimised to the tray comes back with
// the window, on top, instead of staying hidden and blocking every click.
#include "client/adapters.h"
#include "config/settings_file.h"
#include "desktop/main_frame.h"
#include "platform/sockets.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "tests/desktop/dialog_driving.h"
#include "tests/desktop/run_waits.h"
#include "tests/desktop/support/session_bus_fixture.h"
#include "tests/desktop/support/window_manager.h"

#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWindow>

namespace {
// The window manager works in its own process: on a loaded machine it can
// take seconds to minimise or map a window. A wait ends as soon as it holds.
constexpr int kSlowWindowManagerMs = 20000;

// On the screen for the user: mapped, not minimised, and the active window.
bool InFront(QWidget& window) {
    return window.isVisible() && !window.isMinimized() && window.windowHandle() != nullptr &&
           window.windowHandle()->isExposed() && QApplication::activeWindow() == &window;
}
} // namespace

class MainWindowDialogTest : public QObject {
    Q_OBJECT

public:
    explicit MainWindowDialogTest(SessionBusFixture& bus) : m_bus(bus) {}

private:
    SessionBusFixture& m_bus;
    QTemporaryDir m_appData;
    CSharedData m_data;
    WindowManager m_windowManager;
    std::unique_ptr<CMainFrame> m_frame;

private slots:
    void initTestCase() {
        SelectStringTable(StringTableKind::Desktop);
        WSAStartup(0x0002, nullptr);
        qputenv("TESSARY_COMMON_APPDATA", m_appData.path().toLocal8Bit());
        CreateDataFolder();
        QVERIFY(m_windowManager.Start(QStringLiteral(TESSARY_WINDOW_MANAGER)));
        QVERIFY(m_bus.StartTrayHost());
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}}; });
        m_data.options.m_showWelcome = 0; // no account: the start-up run ends at once
        m_frame = std::make_unique<CMainFrame>(m_data);
        m_frame->Create();
        m_frame->show();
        QVERIFY(WaitUntilRunsEnd(*m_frame, SessionBusFixture::kWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable() &&
                                     m_bus.WaitForTrayItems(1),
                                 SessionBusFixture::kWaitMs);
    }

    void cleanup() { StopModalWatches(); }

    void cleanupTestCase() {
        m_frame.reset();
        SetAdapterSource(nullptr);
    }

    // Minimised from its title bar (the window manager takes the dialog
    // along), then opened from the tray: the dialog is back in front and
    // still answers.
    void aDialogComesBackWithTheWindow_data() {
        QTest::addColumn<unsigned>("command");
        QTest::newRow("About") << unsigned(ID_ABOUT);
        QTest::newRow("Manage Accounts") << unsigned(ID_MANAGE_ACCOUNTS);
    }
    void aDialogComesBackWithTheWindow() {
        QFETCH(unsigned, command);
        bool answered = false;
        WhenModal<CDialog>([&](CDialog& dialog) {
            QTRY_VERIFY_WITH_TIMEOUT(InFront(dialog), kSlowWindowManagerMs);
            m_frame->showMinimized();
            QTRY_VERIFY_WITH_TIMEOUT(!m_frame->isVisible(), kSlowWindowManagerMs); // in the tray
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.windowHandle()->isExposed(), kSlowWindowManagerMs);
            QVERIFY(m_bus.ActivateTrayItem(m_bus.TrayItems().value(0))); // Open
            QTRY_VERIFY_WITH_TIMEOUT(m_frame->isVisible() && !m_frame->isMinimized(), kSlowWindowManagerMs);
            QTRY_VERIFY_WITH_TIMEOUT(InFront(dialog), kSlowWindowManagerMs);
            QTest::keyClick(&dialog, Qt::Key_Escape); // it takes the keys again
            answered = true;
        });
        m_frame->OnCommand(command);
        QVERIFY(answered);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

TESSARY_SESSION_BUS_TEST_MAIN(MainWindowDialogTest)
#include "main_window_dialog_test.moc"
