// The main window: start-up, the host tree, status handling, commands, the
// address timer, worker runs against the local Corvex server, and the end of
// the program while a run still waits on a server.
#include "client/adapters.h"
#include "client/logger.h"
#include "client/password_digest.h"
#include "client/status.h"
#include "config/settings_file.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/main_frame.h"
#include "desktop/tessary_app.h"
#include "platform/sockets.h"
#include "platform/ui/url_opener.h"
#include "resources/resource_ids.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"
#include "tests/desktop/run_waits.h"
#include "tests/support/loopback.h"
#include "tests/support/server_gate.h"
#include "tests/support/status_log.h"
#include "tests/support/temp_data_folder.h"
#include "tools/corvex_server/corvex_server.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QScrollBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The tree as text: one line per item, "text [image] =data", indented by level.
QString DumpTree(const CHostTreeCtrl* tree) {
    QString text;
    // A std::function lets the lambda call itself for the children.
    std::function<void(const QTreeWidgetItem*, int)> dump = [&](const QTreeWidgetItem* item,
                                                                int level) {
        // Two spaces per level, then text, image index, item data, and " (collapsed)" only for an
        // item that has children and is not expanded; a host two levels down reads like "
        // home.example [2] =0".
        text += QString(level * 2, ' ') +
                QStringLiteral("%1 [%2] =%3%4\n")
                    .arg(item->text(0))
                    .arg(tree->ItemImage(item))
                    .arg(CHostTreeCtrl::ItemData(item))
                    .arg(item->childCount() > 0 && !item->isExpanded() ? " (collapsed)" : "");
        for (int i = 0; i < item->childCount(); ++i)
            dump(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        dump(tree->topLevelItem(i), 0);
    return text;
}

// The application's font at 11 points while it lives.
class DesktopFontOf11Points {
public:
    // Keeps the application font and sets an 11-point copy; the destructor puts the old one back,
    // so later tests are not affected.
    DesktopFontOf11Points() : m_before(QGuiApplication::font()) {
        QFont larger = m_before;
        larger.setPointSize(11);
        QApplication::setFont(larger);
    }
    ~DesktopFontOf11Points() { QApplication::setFont(m_before); }
    // Copying is deleted, so the old font is put back only once.
    DesktopFontOf11Points(const DesktopFontOf11Points&) = delete;
    DesktopFontOf11Points& operator=(const DesktopFontOf11Points&) = delete;

private:
    QFont m_before;
};

// The digest of "pw" matches ServerAccount's, so such an account logs in at the test server unless
// its password is replaced.
CAccount Account(int id, const std::string& user, const std::string& server, int port) {
    CAccount account;
    account.m_accountId = id;
    account.m_serial = "none";
    account.m_userName = user;
    account.m_password = PasswordDigest("pw");
    account.m_updateServer = server;
    account.m_updatePort = port;
    return account;
}

// The type defaults to "A"; treeAfterRebuild shows that only an exact "MX" gets the mail image.
CHost Host(int accountId, const std::string& name, const std::string& group,
           const std::string& type = "A") {
    CHost host;
    host.m_hostName = name;
    host.m_accountId = accountId;
    host.m_hostType = type;
    host.m_group = group;
    return host;
}

// User "u1" with the same password digest as Account, so client accounts named "u1" log in.
corvex::Account ServerAccount(std::vector<corvex::HostEntry> hosts) {
    corvex::Account account;
    account.userName = "u1";
    account.passwordDigest = PasswordDigest("pw");
    account.serial = "7F3A";
    account.hosts = std::move(hosts);
    return account;
}

// A server that accepts connections (the kernel does) and never says a word.
class SilentServer {
public:
    // Opens a listening loopback socket and stores its port; nothing ever accepts or writes, so a
    // client that connects waits for a reply that never comes.
    SilentServer() {
        m_socket = ListenOnLoopback(64, &m_port);
    }
    // Closing the socket ends the listening when the server object goes out of scope.
    ~SilentServer() { ::close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

class RecordingOpener {
public:
    RecordingOpener() {
        // Stands in for the URL opener, records each target and reports success; the old opener is
        // kept and put back by the destructor.
        m_previous = SetUrlOpener([this](const QString& target) {
            opened.append(target);
            return true;
        });
    }
    ~RecordingOpener() { SetUrlOpener(m_previous); }
    QStringList opened;

private:
    UrlOpener m_previous;
};

// Whether the process has a handler for the signal (its SigCgt mask).
bool CatchesSignal(pid_t pid, int signal) {
    // The SigCgt line holds a hexadecimal mask with bit n-1 set for signal n, so SIGTERM, 15, is
    // bit 14; no readable file or no such line gives false.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Made new in init and deleted in cleanup, so each test starts with an empty data folder.
    QTemporaryDir* m_appData = nullptr;
    CSharedData m_data;
    // Starts with no accounts; init starts it and cleanup stops it, and each test sets the
    // accounts it needs.
    corvex::Server m_server{{}};

    // A frame over m_data, created without a run: "Show welcome" off and
    // accounts whose server refuses at once.
    std::unique_ptr<CMainFrame> CreateFrame() {
        // With the welcome off, Create starts a run at once; waiting for it to end gives every
        // test an idle frame, and a run that never ends gives nullptr, which callers check.
        m_data.options.m_showWelcome = 0;
        auto frame = std::make_unique<CMainFrame>(m_data);
        frame->Create();
        if (!WaitUntilRunsEnd(*frame))
            return nullptr;
        return frame;
    }

    // Replaces both lists under the mutex; the order of adding fixes the indices that statuses and
    // tree data use.
    void SetLists(std::vector<CAccount> accounts, std::vector<CHost> hosts) {
        std::lock_guard lock(m_data.mutex);
        m_data.accounts = CAccountList();
        for (const auto& account : accounts)
            m_data.accounts.Add(account);
        m_data.hosts = CHostList();
        for (const auto& host : hosts)
            m_data.hosts.Add(host);
    }

private slots:
    void initTestCase() {
        // The string table and the socket layer are set once for the whole class.
        SelectStringTable(StringTableKind::Desktop);
        WSAStartup(0x0002, nullptr);
    }

    void init() {
        m_appData = new QTemporaryDir();
        QVERIFY(m_appData->isValid());
        // The variable is set before CreateDataFolder, so the data folder is made inside the
        // temporary one.
        qputenv("TESSARY_COMMON_APPDATA", m_appData->path().toLocal8Bit());
        CreateDataFolder();
        m_data.options = COptions();
        // Closing asks nothing here; the exit question has tests of its own.
        m_data.options.m_confirmExitNormal = 0;
        m_data.options.m_confirmExitService = 0;
        SetLists({}, {});
        // The adapter source and the remembered adapters agree, so the address timer sees no
        // change unless a test alters the source.
        SetAdapterSource([] { return CAdapterList{{"eth0", "10.0.0.5"}}; });
        RememberedAdapters() = {{"eth0", "10.0.0.5"}};
        QVERIFY(m_server.Start());
    }

    void cleanup() {
        // The server stops before its responders and records are cleared, so no connection still
        // open uses what is being removed.
        m_server.Stop();
        m_server.ClearResponders();
        m_server.ClearReceived();
        SetAdapterSource(nullptr);
        // Removes the retry wait that some tests set, so later tests start without it.
        qunsetenv("TESSARY_RETRY_WAIT_MS");
        delete m_appData;
        m_appData = nullptr;
    }

    // Start-up as the program does it: the data loaded from the folder and,
    // with "Show welcome" off, the first update run at once.
    void startUpRunsTheFirstUpdateAtOnce() {
        // The client starts with no hosts; the server lists two, which the run fetches and then
        // updates.
        m_server.SetAccounts({ServerAccount(
            {{"home.example", "A", "home", ""}, {"mail.example", "MX", "home", ""}})});
        COptions options;
        options.m_showWelcome = 0;
        // Options and accounts are saved to the data folder, so InitInstance loads them as a
        // normal start would.
        options.Save();
        CAccountList accounts;
        accounts.Add(Account(0, "u1", "127.0.0.1", m_server.Port()));
        accounts.Save();

        CTessaryApp app;
        QVERIFY(app.InitInstance());
        CMainFrame* frame = app.MainWindow();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("Tessary for Corvex"));
        QVERIFY(WaitUntilRunsEnd(*frame));

        const std::string port = std::to_string(m_server.Port());
        QCOMPARE(StatusLogWithoutTimeStamps(),
                 "Connecting to server... (127.0.0.1:" + port +
                     ")\n"
                     "Received welcome message\n"
                     "Logging in... (u1@127.0.0.1)\n"
                     "Retrieving hosts from the server...\n"
                     "Retreived new host from the server (home.example)\n"
                     "Retreived new host from the server (mail.example)\n"
                     "Finished retrieving hosts from the server\n"
                     "Updating hosts...\n"
                     "Update successful (home.example)\n"
                     "Update successful (mail.example)\n"
                     "Logging out...\n"
                     "Logged out\n");
        // Account items have image 0 and the account id as data, groups have -1, and hosts have
        // their index in the list; A hosts that are fine show 2 and MX hosts 4.
        QCOMPARE(DumpTree(frame->Tree()), QStringLiteral("u1 (127.0.0.1) [0] =0\n"
                                                         "  home [1] =-1\n"
                                                         "    home.example [2] =0\n"
                                                         "    mail.example [4] =1\n"));
        QCOMPARE(frame->PaneText(), QStringLiteral("Logged out"));
        // ExitInstance returns 0.
        QCOMPARE(app.ExitInstance(), 0);
    }

    // A run that drops a host the server no longer lists: the tree shows the
    // list as it is after the pruning, and the run's later statuses mark the
    // hosts they name.
    void treeFollowsAPrunedHostList() {
        // The server knows only a.example, and every update is answered with a failure.
        m_server.SetAccounts({ServerAccount({{"a.example", "A", "g", ""}})});
        m_server.SetReply(corvex::Command::Update, corvex::Text("520\r\n")); // a failure
        SetLists({Account(0, "u1", "127.0.0.1", m_server.Port())},
                 {Host(0, "stale.example", "g"), Host(0, "a.example", "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        // stale.example is pruned, a.example moves to index 0, and the failure that names index 0
        // marks it with image 3.
        QCOMPARE(DumpTree(frame->Tree()), QStringLiteral("u1 (127.0.0.1) [0] =0\n"
                                                         "  g [1] =-1\n"
                                                         "    a.example [3] =0\n"));
    }

    void treeAfterRebuild() {
        // Nothing listens on this port, so the start-up run is refused at once.
        const int port = ClosedLoopbackPort();
        SetLists({Account(3, "alice", "a.test", port), Account(7, "bob", "b.test", port),
                  Account(9, "carol", "c.test", port)},
                 {Host(7, "b1.test", "first"), Host(3, "a1.test", "g"),
                  Host(7, "b2.test", "second", "MX"), Host(7, "b3.test", "first", "mx"),
                  Host(7, "b4.test", "First"), Host(42, "orphan.test", "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        frame->RebuildTree();
        // Groups newest first, hosts in list order, "MX" exact, groups exact.
        QCOMPARE(DumpTree(frame->Tree()), QStringLiteral("alice (a.test) [0] =3\n"
                                                         "  g [1] =-1\n"
                                                         "    a1.test [2] =1\n"
                                                         "bob (b.test) [0] =7\n"
                                                         "  First [1] =-1\n"
                                                         "    b4.test [2] =4\n"
                                                         "  second [1] =-1\n"
                                                         "    b2.test [4] =2\n"
                                                         "  first [1] =-1\n"
                                                         "    b1.test [2] =0\n"
                                                         "    b3.test [2] =3\n"
                                                         "carol (c.test) [0] =9\n"));
    }

    // At an 11-point desktop font every menu of the bar shows (none behind
    // the overflow button), and a long host name scrolls sideways instead of
    // being cut.
    void largerFontShowsTheWholeMenuBarAndScrollsLongNames() {
        // The larger font lasts until the test returns.
        DesktopFontOf11Points font;
        const QString longName = QStringLiteral("a-rather-long-host-name-for-a-small-window.example");
        SetLists({Account(0, "u1", "s.test", ClosedLoopbackPort())},
                 {Host(0, longName.toStdString(), "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));

        QMenuBar* bar = frame->menuBar();
        const QList<QAction*> menus = bar->actions();
        // The bar has five menus, and each must have a non-empty place that ends inside the bar.
        QCOMPARE(menus.size(), 5);
        for (QAction* menu : menus) {
            const QRect place = bar->actionGeometry(menu);
            QVERIFY2(!place.isEmpty() && place.right() < bar->width(),
                     qPrintable(menu->text() + " is hidden"));
        }

        CHostTreeCtrl* tree = frame->Tree();
        QTreeWidgetItem* host = tree->FindHostItem(0);
        QVERIFY(host != nullptr);
        // Without eliding, the column must be at least as wide as the item's left edge plus the
        // icon and the whole name.
        QCOMPARE(tree->textElideMode(), Qt::ElideNone);
        const int textRight = tree->visualItemRect(host).left() + tree->iconSize().width() +
                              tree->fontMetrics().horizontalAdvance(longName);
        QVERIFY(tree->columnWidth(0) >= textRight);
        // A scroll range above zero means the column is wider than the view; scrolled to the end,
        // the column's right edge lies within the view plus that range, with one pixel to spare.
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
        tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
        QVERIFY(tree->visualItemRect(host).left() + tree->columnWidth(0) <=
                tree->viewport()->width() + tree->horizontalScrollBar()->maximum() + 1);
    }

    // Failures start from hosts marked successful and successes from hosts
    // marked failed, so each row shows what its status changes; a failure
    // also names the host in the run's notification.
    void statusHandling_data() {
        QTest::addColumn<unsigned>("status");
        QTest::addColumn<int>("host");
        QTest::addColumn<bool>("startFailed");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("notified");

        // Builds the expected tree with the two host images; A shows 2 when fine and 3 when
        // failed, and MX shows 4 and 5.
        auto with = [](int aImage, int mxImage) {
            return QStringLiteral("u1 (s.test) [0] =0\n"
                                  "  g [1] =-1\n"
                                  "    a.test [%1] =0\n"
                                  "    mx.test [%2] =1\n")
                .arg(aImage)
                .arg(mxImage);
        };
        // The names the run's failure notification should hold.
        const QStringList none;
        const QStringList a{"a.test"};
        const QStringList mx{"mx.test"};
        // From both hosts failed, updating host 0 clears only its mark, giving 2 and 5; a success
        // on host 1 gives 3 and 4.
        QTest::newRow("updating, first host") << unsigned(IDS_UPDATING_HOSTS) << 0 << true
                                              << "Updating hosts..." << with(2, 5) << none;
        QTest::newRow("success after failure") << unsigned(IDS_UPDATE_SUCCESSFUL) << 1 << true
                                               << "Update successful" << with(3, 4) << none;
        // From both fine, a failure on host 0 gives 3 and 4 and names a.test.
        QTest::newRow("failed") << unsigned(IDS_UPDATE_FAILED) << 0 << false << "Update failed"
                                << with(3, 4) << a;
        // An empty pane column means the pane must show the loaded text of that status id (see the
        // check below).
        QTest::newRow("invalid host, MX")
            << unsigned(IDS_HOST_INVALID) << 1 << false << "" << with(2, 5) << mx;
        QTest::newRow("invalid address")
            << unsigned(IDS_IP_INVALID) << 0 << false << "" << with(3, 4) << a;
        QTest::newRow("address undetermined")
            << unsigned(IDS_IP_UNDETERMINED) << 0 << false << "" << with(3, 4) << a;
        QTest::newRow("try again later")
            << unsigned(IDS_TRY_AGAIN_LATER) << 1 << false << "" << with(2, 5) << mx;
        // An id that is not an update status changes only the pane, leaving the marks as they
        // were, failed or fine.
        QTest::newRow("other id: pane only") << unsigned(IDS_CONNECTING) << 1 << true
                                             << "Connecting to server..." << with(3, 5) << none;
        QTest::newRow("other id keeps success") << unsigned(IDS_CONNECTING) << 1 << false
                                                << "Connecting to server..." << with(2, 4) << none;
        // An id without text; the pane is compared with whatever LoadResString gives for it, and
        // the tree does not change.
        QTest::newRow("id without text") << 4242u << 0 << true << "" << with(3, 5) << none;
    }

    void statusHandling() {
        QFETCH(unsigned, status);
        QFETCH(int, host);
        QFETCH(bool, startFailed);
        QFETCH(QString, pane);
        QFETCH(QString, tree);
        QFETCH(QStringList, notified);
        SetLists({Account(0, "u1", "s.test", ClosedLoopbackPort())},
                 {Host(0, "a.test", "g"), Host(0, "mx.test", "g", "MX")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        // Marks both hosts failed first; WM_RUN_FINISHED ends that run's notification, so
        // FailedHosts holds only the names the row's status adds.
        if (startFailed) {
            frame->OnUpdateStatus(IDS_UPDATE_FAILED, 0);
            frame->OnUpdateStatus(IDS_UPDATE_FAILED, 1);
            frame->OnMessage(WM_RUN_FINISHED, 0, 0); // that run's notification is done
        }
        frame->OnUpdateStatus(status, host);
        if (pane.isEmpty())
            pane = QString::fromStdString(LoadResString(status));
        QCOMPARE(frame->PaneText(), pane);
        QCOMPARE(DumpTree(frame->Tree()), tree);
        QCOMPARE(frame->FailedHosts(), notified);
    }

    void statusOutsideTheHostListIsDropped() {
        // An account with id 1: a host index 1 must never mark the account.
        SetLists({Account(1, "u1", "s.test", ClosedLoopbackPort())}, {Host(1, "a.test", "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        // A known pane text shows whether a dropped status still reached the pane.
        frame->SetPaneText("before");
        const QString tree = DumpTree(frame->Tree());
        // With one host only index 0 is inside; -1, 1, 2 and 1000 are all dropped, failure and
        // plain status alike.
        for (int index : {-1, 1, 2, 1000}) {
            frame->OnUpdateStatus(IDS_UPDATE_FAILED, index);
            frame->OnUpdateStatus(IDS_CONNECTING, index);
        }
        QCOMPARE(frame->PaneText(), QStringLiteral("before"));
        QCOMPARE(DumpTree(frame->Tree()), tree);

        SetLists({Account(0, "u1", "s.test", ClosedLoopbackPort())}, {});
        // With an empty host list even index 0 is outside, so the pane is not changed.
        frame->OnUpdateStatus(IDS_LOGGED_OUT, 0); // no host at all: even 0 is outside
        QCOMPARE(frame->PaneText(), QStringLiteral("before"));
    }

    void retrieveFinishedRebuildsTheTreeAndKeepsThePane() {
        SetLists({Account(0, "u1", "s.test", ClosedLoopbackPort())}, {Host(0, "a.test", "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        // a.test is marked failed, and then a host in a new group is added the way a run adds one.
        frame->OnUpdateStatus(IDS_UPDATE_FAILED, 0);
        frame->SetPaneText("before");
        {
            std::lock_guard lock(m_data.mutex);
            m_data.hosts.Add(Host(0, "b.test", "h"));
        }
        // Retrieve-finished rebuilds the tree but leaves the pane; the new group "h" comes first
        // and a.test is back to image 2.
        frame->OnUpdateStatus(IDS_RETRIEVE_FINISHED, 0);
        QCOMPARE(frame->PaneText(), QStringLiteral("before"));
        QCOMPARE(DumpTree(frame->Tree()), QStringLiteral("u1 (s.test) [0] =0\n"
                                                         "  h [1] =-1\n"
                                                         "    b.test [2] =1\n"
                                                         "  g [1] =-1\n"
                                                         "    a.test [2] =0\n"));
    }

    void propertiesIsEnabledOnlyOnAHost() {
        SetLists({Account(0, "u1", "s.test", ClosedLoopbackPort())}, {Host(0, "a.test", "g")});
        auto frame = CreateFrame();
        QVERIFY(frame);
        CHostTreeCtrl* tree = frame->Tree();
        QTreeWidgetItem* account = tree->topLevelItem(0);
        QTreeWidgetItem* group = account->child(0);
        QTreeWidgetItem* host = group->child(0);
        // A current item and whether Properties should then be enabled; the account comes again
        // after the host to show it turns off again.
        struct Case {
            QTreeWidgetItem* item;
            bool enabled;
        };
        for (const Case& c : {Case{nullptr, false}, Case{account, false}, Case{group, false},
                              Case{host, true}, Case{account, false}}) {
            // nullptr leaves no current item.
            tree->setCurrentItem(c.item);
            QCOMPARE(frame->IsCommandEnabled(ID_HOST_PROPERTIES), c.enabled);
            QAction* item = nullptr;
            // Finds the menu action by its command id and checks that it follows IsCommandEnabled.
            for (QAction* action : frame->findChildren<QAction*>())
                if (action->data().toUInt() == ID_HOST_PROPERTIES)
                    item = action;
            QVERIFY(item != nullptr);
            QCOMPARE(item->isEnabled(), c.enabled);
        }
    }

    void statusBarToggles() {
        auto frame = CreateFrame();
        QVERIFY(frame);
        frame->show();
        QAction* toggle = nullptr;
        for (QAction* action : frame->findChildren<QAction*>())
            if (action->data().toUInt() == ID_TOGGLE_STATUS_BAR)
                toggle = action;
        QVERIFY(toggle != nullptr);
        QVERIFY(toggle->isChecked());
        QVERIFY(frame->statusBar()->isVisible());
        // Triggering the action and sending the command both toggle, and the check mark follows
        // the bar's visibility each time.
        toggle->trigger();
        QVERIFY(!frame->statusBar()->isVisible());
        QVERIFY(!toggle->isChecked());
        frame->OnCommand(ID_TOGGLE_STATUS_BAR);
        QVERIFY(frame->statusBar()->isVisible());
        QVERIFY(toggle->isChecked());
        // After the toggles the pane reads "Ready".
        QCOMPARE(frame->PaneText(), QStringLiteral("Ready"));
    }

    void menuPromptsShowInTheStatusBar() {
        auto frame = CreateFrame();
        QVERIFY(frame);
        frame->show();
        int prompts = 0;
        for (QAction* action : frame->findChildren<QAction*>()) {
            const unsigned id = action->data().toUInt();
            // Separators and submenus carry id 0; Exit and the status-bar toggle are left out of
            // the loop.
            if (id == 0 || id == ID_EXIT || id == ID_TOGGLE_STATUS_BAR)
                continue;
            // Each remaining action's prompt in the status bar is the string with its command id.
            action->showStatusText(frame->menuBar());
            QCOMPARE(frame->statusBar()->currentMessage(),
                     QString::fromStdString(LoadResString(id)));
            ++prompts;
        }
        // The prompts are counted, so the check fails if one is missing.
        QCOMPARE(prompts, 16); // the described 15 and Hosts > Internet Gateway...
        // Leaving a menu puts the idle text back into the pane.
        frame->SetPaneText("Logged out");
        QMenu* file = frame->menuBar()->actions().first()->menu();
        // Opening and hiding the File menu counts as leaving the menus and puts "Ready" back in
        // the pane.
        file->popup(QPoint(0, 0));
        file->hide();
        QCOMPARE(frame->PaneText(), QStringLiteral("Ready"));
    }

    void closingRestoresAMinimisedWindowAndEnds() {
        auto frame = CreateFrame();
        QVERIFY(frame);
        QSignalSpy closed(frame.get(), &CMainFrame::closed);
        frame->showMinimized();
        // Closing a minimised window succeeds, emits closed once and leaves it no longer
        // minimised.
        QVERIFY(frame->close());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!frame->isMinimized());
    }

    void webPagesOpen() {
        auto frame = CreateFrame();
        QVERIFY(frame);
        RecordingOpener opener;
        // Seven commands open seven pages in order; the last two open the same page.
        for (unsigned id : {ID_HELP_CONTENTS, ID_WEB_SERVICE_HOME, ID_WEB_FAQ, ID_WEB_MAKER_HOME,
                            ID_WEB_SIGN_UP, ID_MANAGE_ACCOUNTS_ONLINE, ID_CONFIGURE_HOSTS_ONLINE})
            frame->OnCommand(id);
        QCOMPARE(opener.opened, QStringList({
                                    "https://www.corvex.test/help/tessary.php",
                                    "https://www.corvex.test/",
                                    "https://www.corvex.test/help/faq.php",
                                    "https://www.olvanse.test/",
                                    "https://www.corvex.test/newaccount/",
                                    "https://www.corvex.test/manage/",
                                    "https://www.corvex.test/manage/",
                                }));
    }

    // Refresh Hosts in quick succession: the runs go one after the other,
    // never two connections at the server at once.
    void refreshTwiceRunsOneAtATime() {
        m_server.SetAccounts({ServerAccount({{"home.example", "A", "home", ""}})});
        // Update replies come from a reply given in parts.
        m_server.SetReply(corvex::Command::Update, corvex::Chunks({"101\r\n"}, {}));
        SetLists({Account(0, "u1", "127.0.0.1", m_server.Port())}, {});
        auto frame = CreateFrame();
        QVERIFY(frame);
        // Waiting until the server is idle and clearing what it received keeps the start-up run
        // out of the counts.
        QVERIFY(m_server.WaitUntilIdle());
        m_server.ClearReceived();
        const int before = m_server.ConnectionCount();
        // The first run stays at its host list until both commands are in.
        ServerGate gate;
        // Holds the Hosts reply until the gate opens, and then sends the standard reply unchanged.
        m_server.SetResponder(corvex::Command::Hosts,
                              [&gate](const corvex::Request&, corvex::Reply standard) {
                                  gate.WaitHere();
                                  return standard;
                              });
        {
            std::lock_guard lock(m_data.mutex);
            m_data.accounts[0].m_serial = "stale";
        }
        frame->OnCommand(ID_REFRESH_HOSTS);
        // The gate is reached once the first run sits inside the Hosts reply with its connection
        // open.
        QTRY_VERIFY_WITH_TIMEOUT(gate.Reached(), 5000);
        // While the first run works: the second waits, the third folds into it.
        frame->OnCommand(ID_REFRESH_HOSTS);
        frame->OnCommand(ID_REFRESH_HOSTS);
        QTest::qWait(200); // a run started beside the held one would connect meanwhile
        // Only the held run has connected, so the two later refreshes have not opened a connection
        // beside it.
        QCOMPARE(m_server.ConnectionCount() - before, 1);
        gate.Open();
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY(m_server.WaitUntilIdle());
        // Two in total: the held run and one queued run, the third refresh having folded into the
        // second.
        QCOMPARE(m_server.ConnectionCount() - before, 2);
    }

    void timerRunsOnlyOnAChangeWithAutoRefresh_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("autoRefresh");
        QTest::addColumn<int>("runs");
        // A run comes only with both a change of address and auto refresh on.
        QTest::newRow("change, auto refresh on") << true << 1 << 1;
        QTest::newRow("change, auto refresh off") << true << 0 << 0;
        QTest::newRow("no change") << false << 1 << 0;
    }

    void timerRunsOnlyOnAChangeWithAutoRefresh() {
        QFETCH(bool, changed);
        QFETCH(int, autoRefresh);
        QFETCH(int, runs);
        m_server.SetAccounts({ServerAccount({})});
        SetLists({Account(0, "u1", "127.0.0.1", m_server.Port())}, {});
        auto frame = CreateFrame();
        QVERIFY(frame);
        QVERIFY(m_server.WaitUntilIdle());
        const int before = m_server.ConnectionCount();
        // Set straight in the shared options the frame reads.
        m_data.options.m_autoRefresh = autoRefresh;
        const CAdapterList now =
            changed ? CAdapterList{{"eth0", "10.0.0.9"}} : CAdapterList{{"eth0", "10.0.0.5"}};
        SetAdapterSource([now] { return now; });
        // Only timer id 1 checks the addresses; any other id leaves the remembered list as it was.
        frame->OnTimer(2); // not the address timer: nothing
        QCOMPARE(RememberedAdapters(), (CAdapterList{{"eth0", "10.0.0.5"}}));
        frame->OnTimer(1);
        // Timer 1 stores the new adapter list whether or not a run follows.
        QCOMPARE(RememberedAdapters(), now); // follows the adapters either way
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY(m_server.WaitUntilIdle());
        // The rows expect one new connection or none.
        QCOMPARE(m_server.ConnectionCount() - before, runs);
    }

    // Closing while a run waits on a server that never answers: the window
    // lets go of the run at once and the run never waits for the window.
    void closingLetsGoOfARunThatWaits() {
        // Five accounts all wait on the silent server, so the run is still busy when the window
        // closes.
        SilentServer silent;
        std::vector<CAccount> accounts;
        for (int id = 0; id < 5; ++id)
            accounts.push_back(Account(id, "u1", "127.0.0.1", silent.Port()));
        SetLists(accounts, {Host(0, "a.test", "g")}); // statuses need a host to show
        m_data.options.m_showWelcome = 0;
        CMainFrame frame(m_data);
        frame.Create();
        // "Connecting to server..." in the pane means the run is already waiting on the server.
        QTRY_COMPARE_WITH_TIMEOUT(frame.PaneText(), QStringLiteral("Connecting to server..."),
                                  5000);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(frame.close());
        // EndRuns gives up after 100 ms and reports that the run has not ended, and close and
        // EndRuns together stay under a second.
        QVERIFY(!frame.EndRuns(std::chrono::milliseconds(100)));
        QVERIFY(timer.elapsed() < 1000);
        // The run goes on without the window and ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.Runs().IsBusy(), 15000);
    }

    // A run whose server refuses the connection is retried after the first
    // wait, then after twice that; the window says when the next try comes,
    // the program log names each retry, and the retry that finds the server
    // up ends the retries.
    void failedUpdateIsRetriedUntilTheServerAccepts() {
        // A 300 ms first wait; cleanup removes it again.
        qputenv("TESSARY_RETRY_WAIT_MS", "300");
        // Nothing listens on this port yet; a server starts on the same port further down.
        const int port = ClosedLoopbackPort();
        SetLists({Account(0, "u1", "127.0.0.1", port)}, {Host(0, "home.example", "home")});
        auto frame = CreateFrame(); // its start-up run is refused
        QVERIFY(frame);
        QElapsedTimer sinceRun;
        sinceRun.start();
        QVERIFY(frame->Retry().Pending());
        const QString caption = QStringLiteral("Tessary for Corvex");
        // Accepts the current minute or either neighbour, since the frame may have formatted the
        // time on the other side of a minute change.
        auto saysNextTry = [&](const QString& text) {
            const QTime now = QTime::currentTime();
            for (const QTime& at : {now, now.addSecs(-60), now.addSecs(60)})
                if (text == "Update failed; next try at " + at.toString("HH:mm"))
                    return true;
            return false;
        };
        QVERIFY2(saysNextTry(frame->PaneText()), qPrintable(frame->PaneText()));
        // While a retry is due, the tooltip adds the pane text under the caption; after success it
        // is the caption alone.
        QCOMPARE(frame->Tray().Tooltip(), caption + "\n" + frame->PaneText());

        auto programLog = [] { return ReadWholeFile(CLogger::ProgramLogPath()); };
        const std::string retry1 = "Retrying failed update (retry 1), updating hosts.\r\n";
        const std::string retry2 = "Retrying failed update (retry 2), updating hosts.\r\n";
        QTRY_VERIFY_WITH_TIMEOUT(programLog().find(retry1) != std::string::npos, 5000);
        // The first retry comes no sooner than the 300 ms wait, with 20 ms allowed for timer
        // precision.
        QVERIFY(sinceRun.elapsed() >= 300 - 20);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QVERIFY2(saysNextTry(frame->PaneText()), qPrintable(frame->PaneText()));
        QCOMPARE(frame->Retry().NextRetry(), 2);
        // 300 ms doubled gives 600 ms for the second retry.
        QCOMPARE(frame->Retry().Wait(), std::chrono::milliseconds(600)); // the wait has doubled
        // Taken before the server starts, so the check below shows the second retry kept its time.
        const auto secondDue = frame->Retry().DueAt();

        // Lists the same host as the refused account, on the port it tries.
        corvex::Server server({ServerAccount({{"home.example", "A", "home", ""}})});
        QVERIFY(server.Start(port));
        QTRY_VERIFY_WITH_TIMEOUT(programLog().find(retry2) != std::string::npos, 5000);
        // Never early; seen late only by the time the log takes to be looked at.
        QVERIFY(std::chrono::steady_clock::now() >= secondDue);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QCOMPARE(frame->PaneText(), QStringLiteral("Logged out"));
        QCOMPARE(frame->Tray().Tooltip(), caption);
        QVERIFY(!frame->Retry().Pending());
        // After 600 ms doubled, a third retry would come 1200 ms on; 1500 ms later the server
        // still has seen only one connection.
        QTest::qWait(1500); // a third retry would have come after 1200 ms
        QCOMPARE(server.ConnectionCount(), 1);
        // The log holds exactly the two retry lines, in order.
        QCOMPARE(programLog(), "Retrying failed update (retry 1), updating hosts.\r\n" + retry2);
    }

    // A refused login would be refused again: nothing is retried.
    void refusedLoginIsNotRetried() {
        qputenv("TESSARY_RETRY_WAIT_MS", "100");
        m_server.SetAccounts({ServerAccount({{"home.example", "A", "home", ""}})});
        CAccount account = Account(0, "u1", "127.0.0.1", m_server.Port());
        // A wrong digest makes the server refuse the login.
        account.m_password = PasswordDigest("wrong");
        SetLists({account}, {Host(0, "home.example", "home")});
        const int before = m_server.ConnectionCount();
        auto frame = CreateFrame();
        QVERIFY(frame);
        QCOMPARE(frame->PaneText(), QStringLiteral("Invalid user name or password"));
        QVERIFY(!frame->Retry().Pending());
        QCOMPARE(frame->Tray().Tooltip(), QStringLiteral("Tessary for Corvex"));
        // 800 ms is eight times the retry wait, yet the server has seen only the one connection,
        // and nothing was logged.
        QTest::qWait(800);
        QCOMPARE(m_server.ConnectionCount() - before, 1);
        QCOMPARE(ReadWholeFile(CLogger::ProgramLogPath()), std::string());
    }

    // One account refused at its login, one whose server is down: the
    // retries run only the second, so the refused login is never repeated.
    void aRetryRunsOnlyTheAccountsWhoseFailureMayPass() {
        qputenv("TESSARY_RETRY_WAIT_MS", "100");
        m_server.SetAccounts({ServerAccount({{"home.example", "A", "home", ""}})});
        CAccount refused = Account(0, "u1", "127.0.0.1", m_server.Port());
        refused.m_password = PasswordDigest("wrong");
        const int downPort = ClosedLoopbackPort();
        // The refused account is on the running server and the other on a closed port.
        SetLists({refused, Account(1, "u1", "127.0.0.1", downPort)},
                 {Host(0, "home.example", "home"), Host(1, "office.example", "office")});
        const int before = m_server.ConnectionCount();
        auto frame = CreateFrame();
        QVERIFY(frame);
        QVERIFY(frame->Retry().Pending());
        const std::string retry2 = "Retrying failed update (retry 2), updating hosts.\r\n";
        // Once the second retry is logged, the running server still counts one connection, so both
        // retries went only to the closed port.
        QTRY_VERIFY_WITH_TIMEOUT(
            ReadWholeFile(CLogger::ProgramLogPath()).find(retry2) != std::string::npos, 5000);
        QVERIFY(WaitUntilRunsEnd(*frame));
        QCOMPARE(m_server.ConnectionCount() - before, 1);
        QVERIFY(frame->Retry().Pending()); // the second account is still down
    }

    // The program itself: ended while its run waits on a silent server, it
    // is gone within about a second, with status 0.
    void programEndsPromptlyWhileARunWaits() {
        SilentServer silent;
        CAccountList accounts;
        // Twenty accounts that all wait on the silent server; they and the options are saved to
        // the folder the program will read.
        for (int id = 0; id < 20; ++id)
            accounts.Add(Account(id, "u1", "127.0.0.1", silent.Port()));
        accounts.Save();
        COptions options;
        options.m_showWelcome = 0;
        options.Save();

        QProcess program;
        program.setProgram(QStringLiteral(TESSARY_PROGRAM));
        // The app-data variable set in init passes on to the program, so it reads these saved
        // files.
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start();
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            StatusLogWithoutTimeStamps().find("Connecting") != std::string::npos, 5000);
        // A short wait after "Connecting" appears lets the run be waiting on the server when the
        // signal comes.
        QTest::qWait(200);
        QElapsedTimer timer;
        timer.start();
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(5000));
        const qint64 took = timer.elapsed();
        // 1200 ms allows about a second, and the exit must be normal with status 0 and no
        // sanitizer report on stderr.
        QVERIFY2(took < 1200, qPrintable(QStringLiteral("took %1 ms").arg(took)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(!errors.contains("Sanitizer") && !errors.contains("runtime error"),
                 errors.constData());
    }

    // A signal while the welcome's dialogs are up (before the main loop
    // runs) ends the program at once, storing nothing: the welcome stays due.
    void signalDuringTheWelcomeEndsTheProgram_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalDuringTheWelcomeEndsTheProgram() {
        QFETCH(int, signal);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DBUS_SESSION_BUS_ADDRESS"); // no other client to meet
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARY_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        const auto pid = static_cast<pid_t>(program.processId());
        // Its handlers are in place once it catches the signal; the welcome
        // comes up right after.
        QTRY_VERIFY_WITH_TIMEOUT(CatchesSignal(pid, signal), 10000);
        // Gives the welcome time to come up before the signal.
        QTest::qWait(500);
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid, signal);
        QVERIFY2(program.waitForFinished(3000), "still running after the signal");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // None of the three data files exists, so nothing was stored and the welcome is still due
        // next time.
        for (const char* file : {"options.dat", "accounts.dat", "hosts.dat"})
            QVERIFY2(!QFile::exists(QString::fromStdString(GetDataFolder() + "/" + file)), file);
    }

    // Without a graphical session the program says so, naming the cause,
    // and ends with 1.
    void noDisplayEndsWithTheStartUpMessage() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Forces the xcb platform and removes both display variables, so no graphical session can
        // be found.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARY_PROGRAM), {});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The message names the two missing variables and goes to stderr, and the exit code is 1.
        QVERIFY(program.readAllStandardError().contains(
            "Tessary could not start: it found no graphical session to show its window in "
            "(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from your desktop session.\n"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
