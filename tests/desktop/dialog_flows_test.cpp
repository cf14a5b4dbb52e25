// The main window's dialog flows against real data files and the local
// Corvex server: the first run, new and managed accounts, host properties,
// the exit question, the status log and About, and the dialogs changing the
// lists while a run works.
#include "tests/desktop/data_fixture.h"
#include "tests/desktop/dialog_driving.h"
#include "tests/desktop/run_waits.h"

#include "client/adapters.h"
#include "client/password_digest.h"
#include "desktop/dialogs/about_dlg.h"
#include "desktop/dialogs/account_properties_dlg.h"
#include "desktop/dialogs/accounts_dlg.h"
#include "desktop/dialogs/confirm_dlg.h"
#include "desktop/dialogs/host_dlg.h"
#include "desktop/dialogs/options_dlg.h"
#include "desktop/dialogs/status_dlg.h"
#include "desktop/dialogs/styled_label.h"
#include "desktop/dialogs/welcome_dlg.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/main_frame.h"
#include "platform/sockets.h"
#include "platform/ui/menu_builder.h"
#include "resources/resource_ids.h"
#include "resources/string_table.h"
#include "tests/desktop/systemd_stand_ins.h"
#include "tests/support/server_gate.h"
#include "tests/support/status_log.h"
#include "tools/corvex_server/corvex_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <filesystem>
#include <mutex>

namespace {

using Props = CAccountPropertiesDlg;

constexpr int kWaitMs = 10000;
const char kPwDigest[] = "8fe4c11451281c094a6578e6ddbf5eed"; // "pw"
const char kServerSerial[] = "7F3A";
// What restarting the service asks of systemd.
const char kRestart[] = "systemctl stop --no-block Tessary.service\n"
                        "systemctl start Tessary.service\n";

std::string OptionsText(int launch, int showWelcome, int confirmNormal, int confirmService) {
    return "Launch\t" + std::to_string(launch) + "\r\nAuto Refresh\t1\r\nShow welcome\t" +
           std::to_string(showWelcome) + "\r\nConfirm exit (normal)\t" +
           std::to_string(confirmNormal) + "\r\nConfirm exit (service)\t" +
           std::to_string(confirmService) + "\r\n";
}

corvex::Account ServerAccount(const std::string& user, std::vector<corvex::HostEntry> hosts) {
    corvex::Account account;
    account.userName = user;
    account.passwordDigest = kPwDigest;
    account.serial = kServerSerial;
    account.hosts = std::move(hosts);
    return account;
}

// The menu item of the Options command.
QAction* OptionsMenuItem(const CMainFrame& frame) {
    for (QAction* action : frame.findChildren<QAction*>())
        if (MenuCommand(action) == ID_OPTIONS)
            return action;
    return nullptr;
}

// As root every folder can be used: a file where the data folder should be
// stands for a folder this user may not enter (not in its group yet).
void MakeDataFolderUnusable() {
    std::filesystem::remove_all(GetDataFolder());
    WriteWholeFile(GetDataFolder(), "");
}

QStringList AccountItems(const CMainFrame& frame) {
    QStringList texts;
    for (int i = 0; i < frame.Tree()->topLevelItemCount(); ++i)
        texts << frame.Tree()->topLevelItem(i)->text(0);
    return texts;
}

void ClickAccount(CAccountsDlg& dialog, int row) {
    QListWidget* list = dialog.AccountList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

void SelectHost(CMainFrame& frame, int hostIndex) {
    CHostTreeCtrl* tree = frame.Tree();
    QTreeWidgetItem* item = tree->FindHostItem(hostIndex);
    QVERIFY(item != nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QCOMPARE(tree->SelectedHostIndex(), hostIndex);
}

// The command lines a server received, login lines without their hashes.
QStringList WithoutLoginHashes(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines) {
        QString text = QString::fromStdString(line);
        if (text.startsWith("l "))
            text = text.section(' ', 0, 1);
        shown << text;
    }
    return shown;
}

} // namespace

class DialogFlowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> m_fixture;
    std::unique_ptr<CSystemdStandIns> m_systemd; // records the service restarts
    corvex::Server m_server{{}};

    int m_connectionsBefore = 0;

    std::string Port() const { return std::to_string(m_server.Port()); }
    // Connections the server accepted in this test.
    int Connections() const { return m_server.ConnectionCount() - m_connectionsBefore; }

    // Types the local server's account u1 into the account dialog.
    std::function<void(CAccountPropertiesDlg&)> TypeServerAccount() {
        const QString port = QString::number(m_server.Port());
        return [port](CAccountPropertiesDlg& props) {
            TypeInto(props, Props::IDC_USER_NAME, "u1");
            TypeInto(props, Props::IDC_PASSWORD, "pw");
            TypeInto(props, Props::IDC_UPDATE_SERVER, "127.0.0.1");
            TypeInto(props, Props::IDC_UPDATE_PORT, port);
            ClickButton(props, IDOK);
        };
    }

    // The frame over data loaded from the files written so far, created with
    // "Show welcome" off unless options.dat says otherwise, and shown; its
    // start-up run is done unless the test holds it.
    std::unique_ptr<CMainFrame> CreateFrame(int launch = LaunchManually,
                                            bool waitForTheRun = true) {
        if (!FileExists(DataFixture::PathOf("options.dat")))
            DataFixture::Write("options.dat", OptionsText(launch, 0, 1, 1));
        auto frame = std::make_unique<CMainFrame>(m_fixture->Load());
        frame->Create();
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame.get()))
            return nullptr;
        if (waitForTheRun && (!WaitUntilRunsEnd(*frame) || !m_server.WaitUntilIdle()))
            return nullptr;
        m_systemd->ClearRequests(); // the start-up's own restart in service mode
        return frame;
    }

private slots:
    void initTestCase() {
        SelectStringTable(StringTableKind::Desktop);
        WSAStartup(0x0002, nullptr);
    }
    void init() {
        m_fixture = std::make_unique<DataFixture>();
        QVERIFY(m_fixture->Ready());
        m_systemd = std::make_unique<CSystemdStandIns>();
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}}; });
        RememberedAdapters() = {{"eth0", "10.0.0.5"}};
        m_server.SetAccounts({ServerAccount("u1", {{"home.example", "A", "home", ""}})});
        QVERIFY(m_server.Start());
        m_connectionsBefore = m_server.ConnectionCount();
    }
    void cleanup() {
        StopModalWatches();
        m_server.Stop();
        m_server.ClearResponders();
        m_server.ClearReceived();
        SetAdapterSource(nullptr);
        RememberedAdapters().clear();
        m_systemd.reset();
        m_fixture.reset();
    }

    // The first run on an empty data folder: welcome, the account dialog,
    // the closing welcome, "Show welcome" stored off whatever happened. The
    // update run is held at the server until the closing welcome has been
    // seen, so the new account is caught before the run stores its serial.
    void firstRun_data() {
        QTest::addColumn<int>("launch");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("account confirmed") << int(LaunchManually) << true;
        QTest::newRow("account dialog cancelled") << int(LaunchManually) << false;
        QTest::newRow("service mode: no run of its own") << int(LaunchAsService) << true;
    }
    void firstRun() {
        QFETCH(int, launch);
        QFETCH(bool, confirmed);
        if (launch != LaunchManually)
            DataFixture::Write("options.dat", OptionsText(launch, 1, 1, 1));
        ServerGate gate{std::chrono::milliseconds(kWaitMs)};
        m_server.SetResponder(corvex::Command::Greeting,
                              [&gate](const corvex::Request&, corvex::Reply standard) {
                                  gate.WaitHere();
                                  return standard;
                              });
        const std::string newAccount =
            AccountText(0, "none", "u1", kPwDigest, "127.0.0.1", m_server.Port());
        QString closingText;
        std::string accountsWhileWelcome;

        auto welcomed = WhenModal<CWelcomeDlg>([](CWelcomeDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("Welcome to Tessary for Corvex"));
            ClickButton(dialog, IDOK);
        });
        auto typed = WhenModal<CAccountPropertiesDlg>(
            confirmed ? TypeServerAccount() : [](CAccountPropertiesDlg& props) {
                QTest::keyClick(&props, Qt::Key_Escape);
            });
        auto closed = WhenModal<CWelcome2Dlg>([&](CWelcome2Dlg& dialog) {
            closingText = dialog.GetDlgItemText(CWelcome2Dlg::IDC_MESSAGE);
            accountsWhileWelcome = DataFixture::Read("accounts.dat");
            gate.Open();
            ClickButton(dialog, IDOK);
        });
        CMainFrame frame(m_fixture->Load());
        frame.Create();
        QVERIFY(*welcomed && *typed && *closed);
        QVERIFY(WaitUntilRunsEnd(frame));
        QVERIFY(m_server.WaitUntilIdle());

        QCOMPARE(DataFixture::Read("options.dat"), OptionsText(launch, 0, 1, 1));
        if (!confirmed) {
            QVERIFY(closingText.startsWith("Tessary does not have any accounts configured."));
            QVERIFY(!FileExists(DataFixture::PathOf("accounts.dat")));
            QCOMPARE(Connections(), 0);
            QCOMPARE(AccountItems(frame), QStringList());
            return;
        }
        QVERIFY(closingText.startsWith("Tessary is now configured"));
        QCOMPARE(accountsWhileWelcome, newAccount);
        QCOMPARE(AccountItems(frame), QStringList{"u1 (127.0.0.1)"});
        QCOMPARE(m_systemd->RequestLog(), std::string(launch == LaunchAsService ? kRestart : ""));
        if (launch == LaunchAsService) {
            QCOMPARE(Connections(), 0); // the service is restarted instead
            QCOMPARE(DataFixture::Read("accounts.dat"), newAccount);
            return;
        }
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 AccountText(0, kServerSerial, "u1", kPwDigest, "127.0.0.1", m_server.Port()));
        QCOMPARE(DataFixture::Read("hosts.dat"), HostText("home.example", 0, "home"));
        QCOMPARE(StatusLogWithoutTimeStamps(),
                 "Connecting to server... (127.0.0.1:" + Port() +
                     ")\n"
                     "Received welcome message\n"
                     "Logging in... (u1@127.0.0.1)\n"
                     "Retrieving hosts from the server...\n"
                     "Retreived new host from the server (home.example)\n"
                     "Finished retrieving hosts from the server\n"
                     "Updating hosts...\n"
                     "Update successful (home.example)\n"
                     "Logging out...\n"
                     "Logged out\n");
    }

    // A data folder this user cannot use: the box names it and the fix at
    // start, the welcome never claims a configuration, and each later save
    // that fails brings the box again.
    void unusableDataFolderIsToldAndNothingClaimed() {
        MakeDataFolderUnusable();
        const QString boxText =
            "Tessary cannot use its data folder " + QString::fromStdString(GetDataFolder()) +
            ", so your accounts, hosts and options cannot be stored. The folder belongs to the "
            "group \"tessary\": an administrator adds you to it with \"sudo usermod -aG tessary ";
        MessageBoxRecorder boxes;
        QString closingText;
        auto welcomed = WhenModal<CWelcomeDlg>([](CWelcomeDlg& d) { ClickButton(d, IDOK); });
        auto typed = WhenModal<CAccountPropertiesDlg>(TypeServerAccount());
        auto closed = WhenModal<CWelcome2Dlg>([&](CWelcome2Dlg& dialog) {
            closingText = dialog.GetDlgItemText(CWelcome2Dlg::IDC_MESSAGE);
            ClickButton(dialog, IDOK);
        });
        CMainFrame frame(m_fixture->Load());
        frame.Create();
        QVERIFY(*welcomed && *typed && *closed);
        QVERIFY(WaitUntilRunsEnd(frame));
        QVERIFY(m_server.WaitUntilIdle());
        QVERIFY(!boxes.requests.empty());
        QVERIFY2(boxes.requests[0].text.startsWith(boxText), qPrintable(boxes.requests[0].text));
        QVERIFY(boxes.requests[0].text.endsWith(
            "and it takes effect once you log out and log in again."));
        QVERIFY2(closingText.startsWith("Tessary could not store its settings, so it is not "
                                        "configured yet."),
                 qPrintable(closingText));

        // Later saves: one box for each that fails.
        QTRY_VERIFY(!frame.ServiceWork().IsBusy());
        const size_t before = boxes.requests.size();
        auto optionsConfirmed =
            WhenModal<COptionsDlg>([](COptionsDlg& d) { ClickButton(d, IDOK); });
        frame.OnCommand(ID_OPTIONS);
        QVERIFY(*optionsConfirmed);
        QTRY_COMPARE(boxes.requests.size(), before + 1);
        QVERIFY(boxes.requests.back().text.startsWith(boxText));
    }

    // Installing the service while systemd takes its time (or the password
    // dialog stays open): the window answers meanwhile, the status bar says
    // what is being done, and Options is not offered again until it ends.
    void serviceChangeLeavesTheWindowAnswering() {
        auto frame = CreateFrame(LaunchManually);
        QVERIFY(frame);
        m_systemd->HoldRequest("systemctl daemon-reload");
        auto chosen = WhenModal<COptionsDlg>([](COptionsDlg& dialog) {
            dialog.DlgItem<QRadioButton>(1004)->click(); // the background service
            ClickButton(dialog, IDOK);
        });
        QElapsedTimer timer;
        timer.start();
        frame->OnCommand(ID_OPTIONS);
        QVERIFY(*chosen);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(frame->PaneText(), QString("Installing the service..."));
        QVERIFY(!frame->IsCommandEnabled(ID_OPTIONS));
        QVERIFY(OptionsMenuItem(*frame) != nullptr);
        QVERIFY(!OptionsMenuItem(*frame)->isEnabled());
        auto offeredAgain =
            WhenModal<COptionsDlg>([](COptionsDlg& dialog) { dialog.EndDialog(IDCANCEL); }, 300);
        frame->OnCommand(ID_OPTIONS);
        QTest::qWait(400);
        QVERIFY(!*offeredAgain);
        // It paints: an update of the window is handled while systemd works.
        frame->Tree()->update();
        QTest::qWait(50);
        QVERIFY(frame->ServiceWork().IsBusy());

        m_systemd->ReleaseHeld();
        QVERIFY(WaitUntilRunsEnd(*frame));
        QCOMPARE(frame->PaneText(), QString("Ready"));
        QVERIFY(frame->IsCommandEnabled(ID_OPTIONS));
        QVERIFY(OptionsMenuItem(*frame)->isEnabled());
        QCOMPARE(m_systemd->RequestLog(), std::string("systemctl daemon-reload\n"
                                                      "systemctl enable Tessary.service\n"
                                                      "systemctl start Tessary.service\n"));
        QCOMPARE(DataFixture::Read("options.dat"), OptionsText(LaunchAsService, 0, 1, 1));
    }

    // New Account: stored, the tree rebuilt, then an update run, or in
    // service mode the service restarted instead of a run.
    void newAccount_data() {
        QTest::addColumn<int>("launch");
        QTest::newRow("at log-on") << int(LaunchAtLogon);
        QTest::newRow("as a service") << int(LaunchAsService);
        QTest::newRow("manually") << int(LaunchManually);
    }
    void newAccount() {
        QFETCH(int, launch);
        auto frame = CreateFrame(launch);
        QVERIFY(frame);
        auto typed = WhenModal<CAccountPropertiesDlg>(TypeServerAccount());
        frame->OnCommand(ID_NEW_ACCOUNT);
        QVERIFY(*typed);
        QCOMPARE(AccountItems(*frame), QStringList{"u1 (127.0.0.1)"});
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY(m_server.WaitUntilIdle());
        const bool service = launch == LaunchAsService;
        QCOMPARE(Connections(), service ? 0 : 1);
        QCOMPARE(m_systemd->RequestLog(), std::string(service ? kRestart : ""));
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 AccountText(0, service ? "none" : kServerSerial, "u1", kPwDigest, "127.0.0.1",
                             m_server.Port()));
    }

    // Manage Accounts: the changes are stored as they are made; the tree is
    // rebuilt once the dialog closes; no run starts, and in service mode the
    // service is restarted to read the files.
    void manageAccounts_data() {
        QTest::addColumn<int>("launch");
        QTest::newRow("manually") << int(LaunchManually);
        QTest::newRow("as a service") << int(LaunchAsService);
    }
    void manageAccounts() {
        QFETCH(int, launch);
        DataFixture::Write("accounts.dat",
                           AccountText(0, "1", "u1", kPwDigest, "127.0.0.1", 1) +
                               AccountText(1, "2", "u2", kPwDigest, "127.0.0.1", 1));
        DataFixture::Write("hosts.dat", HostText("a.example", 0, "g") +
                                            HostText("b.example", 1, "g") +
                                            HostText("c.example", 0, "h"));
        auto frame = CreateFrame(launch);
        QVERIFY(frame);
        const int connections = Connections();
        QCOMPARE(AccountItems(*frame), QStringList({"u1 (127.0.0.1)", "u2 (127.0.0.1)"}));
        auto managed = WhenModal<CAccountsDlg>([&frame](CAccountsDlg& dialog) {
            ClickAccount(dialog, 0);
            ClickButton(dialog, CAccountsDlg::IDC_REMOVE);
            QCOMPARE(AccountItems(*frame).size(), 2); // not before the dialog closes
            QTest::keyClick(&dialog, Qt::Key_Escape); // the result does not matter
        });
        frame->OnCommand(ID_MANAGE_ACCOUNTS);
        QVERIFY(*managed);
        QCOMPARE(AccountItems(*frame), QStringList{"u2 (127.0.0.1)"});
        QCOMPARE(DataFixture::Read("accounts.dat"),
                 AccountText(1, "2", "u2", kPwDigest, "127.0.0.1", 1));
        QCOMPARE(DataFixture::Read("hosts.dat"), HostText("b.example", 1, "g"));
        QVERIFY(!frame->Runs().IsBusy());
        QCOMPARE(Connections(), connections);
        QTRY_VERIFY(!frame->ServiceWork().IsBusy()); // the restart runs beside the window
        QCOMPARE(m_systemd->RequestLog(), std::string(launch == LaunchAsService ? kRestart : ""));
    }

    // Host properties on the selected host: the adapters are looked at
    // afresh, the choice spreads over the group (not to a static host's
    // edit), the file is saved, the service restarted in service mode, and
    // the tree is left as it was.
    void hostProperties_data() {
        QTest::addColumn<int>("launch");
        QTest::addColumn<int>("hostIndex");
        QTest::addColumn<QString>("hostsAfter");
        const std::string c = HostText("c.example", 0, "G1");
        const std::string s = HostText("s.example", 0, "g2", AddressStatic, 0, "5.6.7.8");
        QTest::newRow("automatic host")
            << int(LaunchManually) << 1
            << QString::fromStdString(HostText("a.example", 0, "g1", 1, 1) +
                                      HostText("b.example", 1, "g1", 1, 1) + c + s);
        QTest::newRow("static host, service mode")
            << int(LaunchAsService) << 3
            << QString::fromStdString(HostText("a.example", 0, "g1") +
                                      HostText("b.example", 1, "g1") + c + s);
    }
    void hostProperties() {
        QFETCH(int, launch);
        QFETCH(int, hostIndex);
        QFETCH(QString, hostsAfter);
        DataFixture::Write("accounts.dat",
                           AccountText(0, "1", "u1", kPwDigest, "127.0.0.1", 1) +
                               AccountText(1, "2", "u2", kPwDigest, "127.0.0.1", 1));
        // Bare LF line ends: the save shows in the file even when nothing changes.
        DataFixture::Write(
            "hosts.dat",
            WithBareLineFeeds(HostText("a.example", 0, "g1") + HostText("b.example", 1, "g1") +
                              HostText("c.example", 0, "G1") +
                              HostText("s.example", 0, "g2", AddressStatic, 0, "5.6.7.8")));
        auto frame = CreateFrame(launch);
        QVERIFY(frame);
        SelectHost(*frame, hostIndex);
        QTreeWidgetItem* before = frame->Tree()->FindHostItem(hostIndex);
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}, {"eth1", "10.1.0.5"}}; });

        auto edited = WhenModal<CHostDlg>([hostIndex](CHostDlg& dialog) {
            QCOMPARE(dialog.AddressBox()->itemText(2), QString("10.1.0.5 (eth1)"));
            QCOMPARE(dialog.GetDlgItemText(CHostDlg::IDC_ACCOUNT),
                     QString(hostIndex == 1 ? "Account: u2" : "Account: u1"));
            if (!dialog.IsStaticPresentation()) {
                QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
                QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            }
            ClickButton(dialog, IDOK);
        });
        frame->OnCommand(ID_HOST_PROPERTIES);
        QVERIFY(*edited);
        QCOMPARE(DataFixture::ReadQ("hosts.dat"), hostsAfter);
        QCOMPARE(frame->Tree()->FindHostItem(hostIndex), before);
        QVERIFY(!frame->Runs().IsBusy());
        QTRY_VERIFY(!frame->ServiceWork().IsBusy()); // the restart runs beside the window
        QCOMPARE(m_systemd->RequestLog(), std::string(launch == LaunchAsService ? kRestart : ""));
    }

    // Closing asks according to the launch mode's option. The check box
    // turns the option off with any button; only No keeps the program.
    void exitQuestion_data() {
        QTest::addColumn<int>("launch");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("exits");
        QTest::addColumn<QString>("optionsAfter");
        const QString untouched = "not saved";
        QTest::newRow("manual, ticked, No") << int(LaunchManually) << "No" << true << false
                                            << QString::fromStdString(OptionsText(2, 0, 0, 1));
        QTest::newRow("manual, ticked, Esc")
            << int(LaunchManually) << "Esc" << true << true << untouched;
        QTest::newRow("at log-on, ticked, Yes") << int(LaunchAtLogon) << "Yes" << true << true
                                                << QString::fromStdString(OptionsText(0, 0, 0, 1));
        QTest::newRow("manual, No") << int(LaunchManually) << "No" << false << false << untouched;
        QTest::newRow("service, ticked, No") << int(LaunchAsService) << "No" << true << false
                                             << QString::fromStdString(OptionsText(1, 0, 1, 0));
        QTest::newRow("service, ticked, close box")
            << int(LaunchAsService) << "close box" << true << true << untouched;
    }
    void exitQuestion() {
        QFETCH(int, launch);
        QFETCH(QString, how);
        QFETCH(bool, ticked);
        QFETCH(bool, exits);
        QFETCH(QString, optionsAfter);
        auto frame = CreateFrame(launch);
        QVERIFY(frame);
        const std::string optionsBefore = DataFixture::Read("options.dat");
        const QString question =
            launch == LaunchAsService
                ? "Are you sure you want to exit Tessary? Since Tessary is currently running as "
                  "a service, your hosts will continue to be kept up to date."
                : "Are you sure you want to exit Tessary? Tessary is not running as a background "
                  "service, so if you close the program your hosts may not be kept up to date.";
        auto asked = WhenModal<CConfirmDlg>([&](CConfirmDlg& dialog) {
            QCOMPARE(dialog.GetDlgItemText(CConfirmDlg::IDC_QUESTION), question);
            if (ticked)
                QTest::mouseClick(dialog.GetDlgItem(CConfirmDlg::IDC_DO_NOT_SHOW_AGAIN),
                                  Qt::LeftButton);
            if (how == "Esc")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else if (how == "close box")
                dialog.close();
            else
                ClickButton(dialog, how == "Yes" ? IDYES : IDNO);
        });
        QSignalSpy closed(frame.get(), &CMainFrame::closed);
        frame->OnCommand(ID_EXIT);
        QVERIFY(*asked);
        QCOMPARE(closed.count(), exits ? 1 : 0);
        QCOMPARE(frame->isVisible(), !exits);
        QCOMPARE(DataFixture::ReadQ("options.dat"), optionsAfter == "not saved"
                                                        ? QString::fromStdString(optionsBefore)
                                                        : optionsAfter);
        if (exits)
            return;
        // Turned off: the next close in this mode asks nothing.
        auto askedAgain =
            WhenModal<CConfirmDlg>([](CConfirmDlg& dialog) { ClickButton(dialog, IDYES); }, 500);
        QVERIFY(frame->close());
        QCOMPARE(*askedAgain, !ticked);
    }

    void statusLogAndAbout() {
        auto frame = CreateFrame();
        QVERIFY(frame);
        DataFixture::Write("status.log", "01/02/2024 10:00:00\tConnecting to server...\n"
                                         "01/02/2024 10:00:01\tLogged out");
        auto shown = WhenModal<CStatusDlg>([](CStatusDlg& dialog) {
            QCOMPARE(dialog.GetDlgItemText(CStatusDlg::IDC_LOG),
                     QString("01/02/2024 10:00:00\tConnecting to server...\r\n"
                             "01/02/2024 10:00:01\tLogged out\r\n"));
            ClickButton(dialog, IDOK);
        });
        frame->OnCommand(ID_STATUS_LOG);
        QVERIFY(*shown);
        auto about = WhenModal<CAboutDlg>([](CAboutDlg& dialog) { ClickButton(dialog, IDOK); });
        frame->OnCommand(ID_ABOUT);
        QVERIFY(*about);
    }

    // An account removed while the run talks to its server: the run stores
    // no serial for it and adds none of its hosts, so the next account,
    // which takes its id, starts without them.
    void anAccountRemovedDuringARun() {
        m_server.SetAccounts({ServerAccount("u1", {{"a.example", "A", "ga", ""}}),
                              ServerAccount("u2", {{"b.example", "A", "gb", ""}})});
        const std::string u1 =
            AccountText(0, kServerSerial, "u1", kPwDigest, "127.0.0.1", m_server.Port());
        DataFixture::Write("accounts.dat", u1 + AccountText(1, kServerSerial, "u2", kPwDigest,
                                                            "127.0.0.1", m_server.Port()));
        DataFixture::Write("hosts.dat", HostText("a.example", 0, "ga"));
        auto frame = CreateFrame();
        QVERIFY(frame);
        m_server.ClearReceived();
        {
            std::lock_guard lock(m_fixture->Data().mutex);
            m_fixture->Data().accounts[1].m_serial = "old"; // so the run asks for u2's hosts
        }
        ServerGate gate{std::chrono::milliseconds(kWaitMs)};
        m_server.SetResponder(corvex::Command::Login,
                              [&gate](const corvex::Request& request, corvex::Reply standard) {
                                  if (request.line.rfind("l u2 ", 0) == 0)
                                      gate.WaitHere();
                                  return standard;
                              });

        frame->OnCommand(ID_REFRESH_HOSTS);
        QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), kWaitMs);
        auto removed = WhenModal<CAccountsDlg>([&gate](CAccountsDlg& dialog) {
            ClickAccount(dialog, 1);
            ClickButton(dialog, CAccountsDlg::IDC_REMOVE);
            gate.Open();
            ClickButton(dialog, IDOK);
        });
        frame->OnCommand(ID_MANAGE_ACCOUNTS);
        QVERIFY(*removed);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY(m_server.WaitUntilIdle());

        QCOMPARE(WithoutLoginHashes(m_server.ReceivedLines()),
                 QStringList({"l u1", "u ga", "q", "l u2", "h", "q"}));
        QCOMPARE(DataFixture::Read("accounts.dat"), u1);
        QCOMPARE(DataFixture::Read("hosts.dat"), HostText("a.example", 0, "ga"));
    }

    // A host edited while a run replaces the host list under the dialog:
    // the edit lands on the host it was opened for, and is kept.
    void aHostEditedDuringARun() {
        m_server.SetAccounts(
            {ServerAccount("u1", {{"h1.example", "A", "g1", ""}, {"h2.example", "A", "g2", ""}})});
        DataFixture::Write("accounts.dat",
                           AccountText(0, "old", "u1", kPwDigest, "127.0.0.1", m_server.Port()));
        DataFixture::Write("hosts.dat", HostText("gone.example", 0, "g0") +
                                            HostText("h1.example", 0, "g1") +
                                            HostText("h2.example", 0, "g2"));
        ServerGate gate{std::chrono::milliseconds(kWaitMs)};
        m_server.SetResponder(corvex::Command::Hosts,
                              [&gate](const corvex::Request&, corvex::Reply standard) {
                                  gate.WaitHere();
                                  return standard;
                              });
        auto frame = CreateFrame(LaunchManually, false);
        QVERIFY(frame);
        QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), kWaitMs); // the start-up run waits for the list
        SelectHost(*frame, 2);

        auto edited = WhenModal<CHostDlg>([&](CHostDlg& dialog) {
            QCOMPARE(dialog.DlgItem<CStyledLabel>(IDC_HEADER_TITLE)->text(),
                     QString("Host: h2.example"));
            gate.Open(); // the run drops gone.example: h2 moves to index 1
            QVERIFY(WaitUntilRunsEnd(*frame));
            QTest::keyClick(dialog.AddressBox(), Qt::Key_Down);
            ClickButton(dialog, IDOK);
        });
        frame->OnCommand(ID_HOST_PROPERTIES);
        QVERIFY(*edited);
        QCOMPARE(DataFixture::Read("hosts.dat"),
                 HostText("h1.example", 0, "g1") + HostText("h2.example", 0, "g2", 1, 0));

        // The next run uses the edit.
        m_server.ClearReceived();
        frame->OnCommand(ID_REFRESH_HOSTS);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY(m_server.WaitUntilIdle());
        const std::vector<std::string> lines = m_server.ReceivedLines();
        QVERIFY(std::find(lines.begin(), lines.end(), "u g2 10.0.0.5") != lines.end());
    }
};

QTEST_MAIN(DialogFlowsTest)
#include "dialog_flows_test.moc"
