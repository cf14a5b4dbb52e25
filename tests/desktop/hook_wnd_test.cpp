// The window hook chain: order, handled events, unhooking (also while an
// event is on its way), and the window's end.
#include "desktop/hook_wnd.h"

#include <QPointer>
#include <QWidget>
#include <QtTest>

namespace {

// The probe is a user event type of this file's own, so the window and the hooks log only the
// events a test sends itself and ignore the rest of Qt's traffic.
const auto kProbe = static_cast<QEvent::Type>(QEvent::User + 1);

// Builds one log entry: the name alone for a probe, and the name with ":destroy" added for the
// window's Destroy event.
QString Seen(const QString& who, const QEvent* event) {
    return who + (event->type() == QEvent::Destroy ? QStringLiteral(":destroy") : QString());
}

// A window that notes the probe events that reach it.
class LoggingWindow : public QWidget {
public:
    // Keeps a reference to the caller's log, so the log must outlive the window.
    explicit LoggingWindow(QStringList& log) : m_log(log) {}

protected:
    // Logs "window" only when a probe reaches the widget itself, which happens once no hook has
    // claimed it; every event still goes on to QWidget::event.
    bool event(QEvent* event) override {
        if (event->type() == kProbe)
            m_log.append(QStringLiteral("window"));
        return QWidget::event(event);
    }

private:
    QStringList& m_log;
};

// A hook that notes the probe and destroy events it sees, and does one
// thing when it sees one.
class LoggingHook : public CHookWnd {
public:
    // What the hook does the next time it logs an event; every action except Handle is used once
    // and then falls back to None.
    enum class Action { None, Handle, UnhookSelf, DeleteSelf, UnhookOther };

    LoggingHook(QString name, QStringList& log, bool autoDelete = false)
        : CHookWnd(autoDelete), m_name(std::move(name)), m_log(log) {}

    Action action = Action::None;
    // Dereferenced without a check, so it must be set before a hook is given UnhookOther.
    CHookWnd* other = nullptr; // for UnhookOther

protected:
    // Returning true claims the event, and neither later hooks nor the window see it
    // (chainRunsNewestFirst); returning false passes it along the chain.
    bool WindowProc(QWidget*, QEvent* event) override {
        if (event->type() != kProbe && event->type() != QEvent::Destroy)
            return false;
        m_log.append(Seen(m_name, event));
        // The action is taken out before it runs, so UnhookSelf and DeleteSelf happen once, and no
        // member is written after DeleteSelf has freed the object.
        const Action now = std::exchange(action, Action::None);
        switch (now) {
        case Action::Handle:
            // Put back at once so that every later probe is claimed too.
            action = Action::Handle; // every time
            return true;
        case Action::UnhookSelf:
            UnhookWindow();
            break;
        case Action::DeleteSelf:
            // After this the object is gone; the switch only breaks and returns false, so the
            // probe still goes on to the older hook and the window.
            delete this;
            break;
        case Action::UnhookOther:
            other->UnhookWindow();
            break;
        case Action::None:
            break;
        }
        // Each action except Handle lets the event go on to the next hook and then to the window.
        return false;
    }

private:
    QString m_name;
    QStringList& m_log;
};

} // namespace

// Registers Action with the meta-type system, so it can be a QTest data column in
// changesWhileAnEventIsOnItsWay_data.
Q_DECLARE_METATYPE(LoggingHook::Action)

namespace {

// Empties the log and sends one probe; sendEvent delivers it before returning, so the returned
// list holds everything that saw it, in order, and the log is left empty.
QStringList Probe(QWidget& window, QStringList& log) {
    log.clear();
    QEvent probe(kProbe);
    QCoreApplication::sendEvent(&window, &probe);
    return std::exchange(log, {});
}

// Reads the window's "FirstHookWnd" dynamic property; if the property is not set, the invalid
// QVariant converts to nullptr.
QObject* FirstHookProperty(const QWidget& window) {
    return window.property("FirstHookWnd").value<QObject*>();
}

} // namespace

class HookWndTest : public QObject {
    Q_OBJECT

private slots:
    // The hook that hooked last heads the chain, and its NextHook is the older one, so a probe
    // runs newer, then older, then window.
    void chainRunsNewestFirst() {
        QStringList log;
        LoggingWindow window(log);
        LoggingHook older(QStringLiteral("older"), log);
        LoggingHook newer(QStringLiteral("newer"), log);
        QVERIFY(older.HookWindow(&window));
        QVERIFY(newer.HookWindow(&window));

        QCOMPARE(CHookWnd::FirstHook(&window), &newer);
        QCOMPARE(FirstHookProperty(window), static_cast<QObject*>(&newer));
        QCOMPARE(newer.NextHook(), &older);
        QCOMPARE(Probe(window, log), QStringList({"newer", "older", "window"}));

        newer.action = LoggingHook::Action::Handle;
        // With Handle on the head hook, the older hook and the window no longer see the probe.
        QCOMPARE(Probe(window, log), QStringList({"newer"}));
    }

    // Each row gives the hooks to unhook in order, the name that should then head the chain (empty
    // for none) and what a probe reaches afterwards.
    void unhooking_data() {
        QTest::addColumn<QStringList>("unhook");
        QTest::addColumn<QString>("first"); // empty: no hook left
        QTest::addColumn<QStringList>("seen");

        QTest::newRow("newer: older is first again")
            << QStringList{"newer"} << "older" << QStringList{"older", "window"};
        QTest::newRow("older: newer stays first")
            << QStringList{"older"} << "newer" << QStringList{"newer", "window"};
        QTest::newRow("both") << QStringList{"newer", "older"} << QString()
                              << QStringList{"window"};
    }

    void unhooking() {
        QFETCH(QStringList, unhook);
        QFETCH(QString, first);
        QFETCH(QStringList, seen);
        QStringList log;
        LoggingWindow window(log);
        LoggingHook older(QStringLiteral("older"), log);
        LoggingHook newer(QStringLiteral("newer"), log);
        older.HookWindow(&window);
        newer.HookWindow(&window);

        // Picks the hook by its row name; any name other than "newer" means the older hook.
        for (const QString& name : unhook)
            (name == QLatin1String("newer") ? newer : older).UnhookWindow();

        // Turns the row's name into the hook the chain should start with; an empty name gives
        // nullptr.
        CHookWnd* expected = first.isEmpty()                   ? nullptr
                             : first == QLatin1String("newer") ? static_cast<CHookWnd*>(&newer)
                                                               : &older;
        QCOMPARE(CHookWnd::FirstHook(&window), expected);
        QCOMPARE(FirstHookProperty(window), static_cast<QObject*>(expected));
        // A single remaining hook is also the last one, so it has no next hook.
        if (expected != nullptr)
            QCOMPARE(expected->NextHook(), nullptr);
        // With no hook left the property must be gone, not just hold a null pointer.
        QVERIFY(!window.property("FirstHookWnd").isValid() || expected != nullptr);
        QCOMPARE(Probe(window, log), seen);
    }

    void changesWhileAnEventIsOnItsWay_data() {
        QTest::addColumn<LoggingHook::Action>("action");
        QTest::addColumn<QStringList>("seenThen");
        QTest::addColumn<QStringList>("seenAfter");

        QTest::newRow("newer unhooks itself")
            << LoggingHook::Action::UnhookSelf << QStringList{"newer", "older", "window"}
            << QStringList{"older", "window"};
        QTest::newRow("newer deletes itself")
            << LoggingHook::Action::DeleteSelf << QStringList{"newer", "older", "window"}
            << QStringList{"older", "window"};
        // The older hook is unhooked while the probe is still at the newer one, so that same probe
        // skips straight to the window.
        QTest::newRow("newer unhooks the older")
            << LoggingHook::Action::UnhookOther << QStringList{"newer", "window"}
            << QStringList{"newer", "window"};
    }

    void changesWhileAnEventIsOnItsWay() {
        QFETCH(LoggingHook::Action, action);
        QFETCH(QStringList, seenThen);
        QFETCH(QStringList, seenAfter);
        QStringList log;
        LoggingWindow window(log);
        LoggingHook older(QStringLiteral("older"), log);
        // Kept on the heap behind a QPointer, so the DeleteSelf row can free it; the QPointer then
        // reads null and the delete at the end does nothing.
        QPointer<LoggingHook> newer = new LoggingHook(QStringLiteral("newer"), log);
        older.HookWindow(&window);
        newer->HookWindow(&window);
        newer->action = action;
        // Set for every row but only read by UnhookOther.
        newer->other = &older;

        QCOMPARE(Probe(window, log), seenThen);
        // The second probe shows the chain as the change left it.
        QCOMPARE(Probe(window, log), seenAfter);
        delete newer;
    }

    // Every hook sees the window go, even past one that claims the event,
    // and then none is left hooked; auto-delete hooks are deleted.
    void windowEndUnhooksAndDeletes() {
        QStringList log;
        // Built on the heap so it can be deleted while all three hooks are still alive and hooked.
        auto* window = new LoggingWindow(log);
        LoggingHook plain(QStringLiteral("plain"), log);
        // This one deletes itself when the window ends; the QPointer turns null when that happens.
        QPointer<LoggingHook> owned = new LoggingHook(QStringLiteral("owned"), log, true);
        LoggingHook claiming(QStringLiteral("claiming"), log);
        plain.HookWindow(window);
        owned->HookWindow(window);
        claiming.HookWindow(window);
        // Handle would stop a probe at this newest hook, yet the log below shows Destroy reaching
        // all three, newest first.
        claiming.action = LoggingHook::Action::Handle;

        delete window;
        QCOMPARE(log, QStringList({"claiming:destroy", "owned:destroy", "plain:destroy"}));
        QVERIFY(owned.isNull());
        QVERIFY(!plain.IsHooked());
        QVERIFY(!claiming.IsHooked());
        // The plain hook was last in the chain, and after the window's end it keeps no link
        // either.
        QCOMPARE(plain.NextHook(), nullptr);
    }

    void hookingRules() {
        QStringList log;
        LoggingWindow first(log);
        LoggingWindow second(log);
        LoggingHook hook(QStringLiteral("hook"), log);

        // A null window is refused.
        QVERIFY(!hook.HookWindow(nullptr));
        QVERIFY(hook.HookWindow(&first));
        // A hooked hook refuses a second window until it is unhooked, and stays on the first.
        QVERIFY(!hook.HookWindow(&second)); // one window at a time
        QCOMPARE(hook.HookedWindow(), &first);
        hook.UnhookWindow();
        hook.UnhookWindow(); // twice is harmless
        QVERIFY(hook.HookWindow(&second));
        // Unhooking also takes the hook off its old window's chain.
        QCOMPARE(CHookWnd::FirstHook(&first), nullptr);

        {
            LoggingHook shortLived(QStringLiteral("short"), log);
            // It heads the second window's chain until its destructor unhooks it at the brace,
            // which makes the older hook first again.
            shortLived.HookWindow(&second);
        } // its end unhooks it
        QCOMPARE(CHookWnd::FirstHook(&second), &hook);
        QCOMPARE(Probe(second, log), QStringList({"hook", "window"}));
    }
};

QTEST_MAIN(HookWndTest)

#include "hook_wnd_test.moc"
