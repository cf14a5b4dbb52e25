// The tray icon against a status-notifier host on a private session bus:
// what the host reads of the icon, the host's requests reaching the owner,
// the host coming back, the icon's life with its owner, and notifications.
#include "desktop/hook_wnd.h"
#include "desktop/tray_host_watcher.h"
#include "desktop/tray_notify_icon.h"
#include "platform/ui/menu_builder.h"
#include "resources/icons.h"
#include "tests/desktop/support/session_bus_fixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>

namespace {

constexpr unsigned kTrayId = 130;
constexpr unsigned kOpen = 161;
constexpr unsigned kExit = 160;
constexpr int kWaitMs = SessionBusFixture::kWaitMs;
const QString kTooltip = QStringLiteral("Tessary for Corvex");

// Counts the TaskbarCreated events a window receives.
class TaskbarCreatedCounter : public QObject {
public:
    explicit TaskbarCreatedCounter(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == TaskbarCreatedEvent())
            ++count;
        return false;
    }
};

// An icon with its owner, wired as the main window wires it: the tray
// callback goes straight back to the icon's handler.
struct OwnedIcon {
    explicit OwnedIcon(QWidget* ownerWindow = nullptr)
        : owner(ownerWindow != nullptr ? ownerWindow : new QWidget) {
        QObject::connect(&icon, &CTrayNotifyIcon::trayNotify, &icon,
                         &CTrayNotifyIcon::OnTrayNotification);
    }
    ~OwnedIcon() { delete owner; }

    bool Create(unsigned id = kTrayId, int menuId = IDR_TRAY) {
        return icon.Create(owner, id, kTooltip, LoadResIcon(IDI_APP), menuId);
    }

    QPointer<QWidget> owner;
    CTrayNotifyIcon icon;
    QSignalSpy commands{&icon, &CTrayNotifyIcon::command};
    QSignalSpy callbacks{&icon, &CTrayNotifyIcon::trayNotify};
};

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

public:
    explicit TrayTest(SessionBusFixture& bus) : m_bus(bus) {}

private:
    // The one item the host lists, once it lists exactly one.
    QString OnlyItem() { return m_bus.WaitForTrayItems(1) ? m_bus.TrayItems().first() : QString(); }

    bool ShowsTooltip(const QString& item) {
        const std::optional<SessionBusFixture::TrayItem> read = m_bus.ReadTrayItem(item);
        return read && read->toolTip == kTooltip;
    }

    SessionBusFixture& m_bus;

private slots:
    void initTestCase() {
        QVERIFY(m_bus.StartTrayHost());
        QVERIFY(m_bus.StartNotificationService());
        // Qt settles here, with the host there, on the status-notifier tray.
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }

    // Each test leaves the host running and no icon behind.
    void cleanup() {
        QVERIFY(m_bus.StartTrayHost());
        QVERIFY(m_bus.WaitForTrayItems(0));
    }

    void hostReadsTooltipIconAndMenu() {
        OwnedIcon tray;
        QVERIFY(tray.Create());
        const QString item = OnlyItem();
        QVERIFY(!item.isEmpty());

        const std::optional<SessionBusFixture::TrayItem> read = m_bus.ReadTrayItem(item);
        QVERIFY(read);
        QCOMPARE(read->toolTip, kTooltip);
        QCOMPARE(read->status, QStringLiteral("Active"));
        QVERIFY(read->hasIcon);
        QCOMPARE(read->menu, QStringList({QStringLiteral("_Open"), QStringLiteral("E_xit")}));

        // Open is the popup's bold default item.
        const QMenu* popup = tray.icon.PopupMenu();
        QCOMPARE(popup->defaultAction(), popup->actions().first());
        QCOMPARE(MenuCommand(popup->defaultAction()), kOpen);
        QVERIFY(popup->defaultAction()->font().bold());
    }

    void hostRequestsReachOwner_data() {
        QTest::addColumn<QString>("menuLabel"); // empty: the host activates the item
        QTest::addColumn<unsigned>("command");
        QTest::addColumn<bool>("viaCallback");

        QTest::newRow("activation is Open") << QString() << kOpen << true;
        QTest::newRow("menu Open") << QStringLiteral("_Open") << kOpen << false;
        QTest::newRow("menu Exit") << QStringLiteral("E_xit") << kExit << false;
    }

    void hostRequestsReachOwner() {
        QFETCH(QString, menuLabel);
        QFETCH(unsigned, command);
        QFETCH(bool, viaCallback);
        OwnedIcon tray;
        QVERIFY(tray.Create());
        const QString item = OnlyItem();
        QVERIFY(!item.isEmpty());

        QVERIFY(menuLabel.isEmpty() ? m_bus.ActivateTrayItem(item)
                                    : m_bus.ClickTrayMenuItem(item, menuLabel));
        QTRY_COMPARE_WITH_TIMEOUT(tray.commands.size(), 1, kWaitMs);
        QCOMPARE(tray.commands.first().first().toUInt(), command);
        if (viaCallback) {
            // The activation reached the owner as the double-click callback.
            QCOMPARE(tray.callbacks.size(), 1);
            QCOMPARE(tray.callbacks.first().at(0).value<std::uintptr_t>(), kTrayId);
            QCOMPARE(tray.callbacks.first().at(1).value<std::intptr_t>(),
                     kTrayActivate);
        } else {
            QCOMPARE(tray.callbacks.size(), 0);
        }
    }

    void clicksRunOpenOnce_data() {
        QTest::addColumn<QList<int>>("reasons");
        QTest::addColumn<int>("opens");

        const int click = QSystemTrayIcon::Trigger;
        const int doubleClick = QSystemTrayIcon::DoubleClick;
        QTest::newRow("click") << QList<int>{click} << 1;
        QTest::newRow("double click after its click") << QList<int>{click, doubleClick} << 1;
        QTest::newRow("double click alone") << QList<int>{doubleClick} << 1;
        QTest::newRow("two double clicks")
            << QList<int>{click, doubleClick, click, doubleClick} << 2;
        QTest::newRow("middle click") << QList<int>{int(QSystemTrayIcon::MiddleClick)} << 0;
    }

    // As the tray reports clicks on the icon.
    void clicksRunOpenOnce() {
        QFETCH(QList<int>, reasons);
        QFETCH(int, opens);
        OwnedIcon tray;
        QVERIFY(tray.Create());

        for (int reason : reasons)
            emit tray.icon.TrayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(tray.callbacks.size(), opens);
        for (const QList<QVariant>& callback : std::as_const(tray.callbacks))
            QCOMPARE(callback.at(1).value<std::intptr_t>(), kTrayActivate);
        QCOMPARE(tray.commands.size(), opens);
    }

    void contextRequestShowsPopupAtCursor() {
        OwnedIcon tray;
        QVERIFY(tray.Create());
        const QString item = OnlyItem();
        QVERIFY(!item.isEmpty());

        QVERIFY(m_bus.ContextMenuTrayItem(item));
        QMenu* popup = tray.icon.PopupMenu();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kWaitMs);
        QCOMPARE(tray.callbacks.size(), 1);
        QCOMPARE(tray.callbacks.first().at(1).value<std::intptr_t>(), kTrayRightButtonUp);
        QCOMPARE(popup->pos(), QCursor::pos());
        QCOMPARE(tray.commands.size(), 0);
        popup->close();
    }

    void callbacksForOtherIconsIgnored() {
        OwnedIcon tray;
        QVERIFY(!tray.icon.OnTrayNotification(0, kTrayActivate)); // not created
        QVERIFY(tray.Create());

        QVERIFY(!tray.icon.OnTrayNotification(kTrayId + 1, kTrayActivate));
        QVERIFY(!tray.icon.OnTrayNotification(kTrayId + 1, kTrayRightButtonUp));
        QVERIFY(tray.icon.OnTrayNotification(kTrayId, 0x0200)); // ours, but no click
        QCOMPARE(tray.commands.size(), 0);
        QVERIFY(!tray.icon.PopupMenu()->isVisible());

        QVERIFY(tray.icon.OnTrayNotification(kTrayId, kTrayActivate));
        QCOMPARE(tray.commands.size(), 1);
        QCOMPARE(tray.commands.first().first().toUInt(), kOpen);
    }

    void createNeedsTheMenu_data() {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<int>("menuId");
        QTest::addColumn<bool>("created");

        QTest::newRow("menu named") << kTrayId << IDR_TRAY << true;
        QTest::newRow("menu of the icon id") << kTrayId << 0 << true;
        QTest::newRow("missing menu") << kTrayId << 999 << false;
        QTest::newRow("icon id without a menu") << kTrayId + 1 << 0 << false;
    }

    void createNeedsTheMenu() {
        QFETCH(unsigned, id);
        QFETCH(int, menuId);
        QFETCH(bool, created);
        OwnedIcon tray;

        QCOMPARE(tray.Create(id, menuId), created);
        QCOMPARE(tray.icon.IsInstalled(), created);
        // Without the menu nothing is added and nothing is hooked.
        QCOMPARE(tray.icon.TrayIcon() != nullptr, created);
        QCOMPARE(CHookWnd::FirstHook(tray.owner) != nullptr, created);
        if (created)
            QVERIFY(!OnlyItem().isEmpty());
    }

    void hostComingBack_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("restartHost"); // else only the event is posted

        QTest::newRow("shown, host restarts") << false << true;
        QTest::newRow("hidden, host restarts") << true << true;
        QTest::newRow("shown, TaskbarCreated alone") << false << false;
        QTest::newRow("hidden, TaskbarCreated alone") << true << false;
    }

    // A shown icon is added again when the host comes back, a hidden one is
    // not. Qt registers a shown icon with a new host by itself as well, so
    // the rows with the event alone show that the tray hook adds it again
    // on its own.
    void hostComingBack() {
        QFETCH(bool, hidden);
        QFETCH(bool, restartHost);
        OwnedIcon tray;
        TaskbarCreatedCounter taskbarCreated(tray.owner);
        QVERIFY(tray.Create());
        QVERIFY(!OnlyItem().isEmpty());
        if (hidden) {
            tray.icon.Hide();
            QVERIFY(m_bus.WaitForTrayItems(0));
        }
        const int registrations = restartHost ? 0 : m_bus.TrayRegistrations();

        if (restartHost) {
            m_bus.StopTrayHost();
            QVERIFY(m_bus.StartTrayHost());
        } else {
            QCoreApplication::postEvent(tray.owner, new QEvent(TaskbarCreatedEvent()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(taskbarCreated.count, 1, kWaitMs);

        QCOMPARE(tray.icon.IsHidden(), hidden);
        if (hidden) {
            QTest::qWait(200); // room for a registration that must not come
            QCOMPARE(m_bus.TrayRegistrations(), registrations);
            QCOMPARE(m_bus.TrayItems().size(), 0);
            tray.icon.Show();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_bus.TrayRegistrations() > registrations, kWaitMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            m_bus.TrayItems().size() == 1 && ShowsTooltip(m_bus.TrayItems().first()), kWaitMs);
    }

    // An icon made while the desktop has no tray shows once a host appears,
    // and goes with its owner like any other.
    void iconMadeWithoutHostShowsWhenHostAppears() {
        m_bus.StopTrayHost();
        OwnedIcon tray;
        QVERIFY(tray.Create());
        QVERIFY(tray.icon.IsInstalled());

        QVERIFY(m_bus.StartTrayHost());
        QVERIFY(!OnlyItem().isEmpty());
        delete tray.owner;
        QVERIFY(m_bus.WaitForTrayItems(0));
        QVERIFY(!tray.icon.IsInstalled());
    }

    void hideShowRemove() {
        OwnedIcon tray;
        QVERIFY(tray.Create());
        QVERIFY(!OnlyItem().isEmpty());

        tray.icon.Hide();
        tray.icon.Hide();
        QVERIFY(tray.icon.IsHidden());
        QVERIFY(m_bus.WaitForTrayItems(0));
        tray.icon.Show();
        QVERIFY(!tray.icon.IsHidden());
        QVERIFY(!OnlyItem().isEmpty());

        // Removed while hidden: a later Show must not bring it back.
        tray.icon.Hide();
        QVERIFY(tray.icon.Remove());
        QVERIFY(!tray.icon.Remove());
        tray.icon.Show();
        QVERIFY(!tray.icon.IsInstalled());
        QVERIFY(!tray.icon.IsHidden());
        QVERIFY(!tray.icon.TrayIcon()->isVisible());
        QCOMPARE(CHookWnd::FirstHook(tray.owner), nullptr);
        QVERIFY(!tray.icon.OnTrayNotification(kTrayId, kTrayActivate));
        QVERIFY(m_bus.WaitForTrayItems(0));
    }

    void ownerDestructionRemovesIcon_data() {
        QTest::addColumn<bool>("ownerIsChild");
        QTest::newRow("owner is the window") << false;
        QTest::newRow("owner inside the window") << true;
    }

    // The hook sits on the owner's top-level window and sees it go.
    void ownerDestructionRemovesIcon() {
        QFETCH(bool, ownerIsChild);
        auto* frame = new QWidget;
        QWidget* owner = ownerIsChild ? new QWidget(frame) : frame;
        OwnedIcon tray(owner);
        QVERIFY(tray.Create());
        QVERIFY(CHookWnd::FirstHook(frame) != nullptr);
        QVERIFY(!OnlyItem().isEmpty());

        delete frame;
        QVERIFY(!tray.icon.IsInstalled());
        QVERIFY(m_bus.WaitForTrayItems(0));
    }

    void showMessageReachesNotificationService() {
        OwnedIcon tray;
        QVERIFY(tray.Create());
        QVERIFY(!OnlyItem().isEmpty());
        const qsizetype before = m_bus.Notifications().size();

        tray.icon.ShowMessage(QStringLiteral("Update failed"),
                              QStringLiteral("home.corvex.example"));
        QVERIFY(m_bus.WaitForNotifications(static_cast<int>(before) + 1));
        const SessionBusFixture::Notification sent = m_bus.Notifications().last();
        QCOMPARE(sent.summary, QStringLiteral("Update failed"));
        QCOMPARE(sent.body, QStringLiteral("home.corvex.example"));
    }

    // What the main window asks before it hides into the tray.
    void trayAvailabilityFollowsHost() {
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        m_bus.StopTrayHost();
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(m_bus.StartTrayHost());
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    }
};

TESSARY_SESSION_BUS_TEST_MAIN(TrayTest)

#include "tray_test.moc"
