// The options dialog, and the options command that applies its launch mode:
// the requests sent to systemd (through recording stand-ins), the autostart
// entry, the unit file, options.dat and the program log, compared whole for
// every change of launch mode.
#include "client/logger.h"
#include "client/shared_data.h"
#include "config/settings_file.h"
#include "desktop/autostart_entry.h"
#include "desktop/dialogs/options_dlg.h"
#include "desktop/dialogs/styled_label.h"
#include "desktop/options_command.h"
#include "platform/program_paths.h"
#include "desktop/service_work.h"
#include "platform/ui/message_box.h"
#include "tests/desktop/message_box_recorder.h"
#include "tests/desktop/systemd_stand_ins.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Control IDs in the options dialog, looked up through DlgItem. The three launch radio buttons sit
// at consecutive IDs from IDC_LAUNCH_FIRST, so launch mode n is button IDC_LAUNCH_FIRST + n: mode
// 0 (at log-on) is 1003, mode 1 (service) 1004, mode 2 (manually) 1005.
constexpr int IDC_AUTO_UPDATE = 1002;
constexpr int IDC_LAUNCH_FIRST = 1003;

// Reads in binary mode, so the "\r\n" line ends of the log and options.dat reach the comparison
// unchanged. A file that cannot be opened inserts no characters, so a missing file reads as an
// empty string, the same as an empty expected log.
QString ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return QString::fromStdString(text.str());
}

// True when the file can be opened for reading. The tests use it to check whether the autostart
// entry, the unit file, the program log and options.dat are present.
bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Puts end after every line, the last one included, so {"a", "b"} gives "a\nb\n" and an empty list
// gives an empty string. That matches an empty request record or a log that was never written.
QString Lines(const QStringList& lines, const char* end = "\n") {
    QString text;
    for (const QString& line : lines)
        text += line + end;
    return text;
}

// The whole expected options.dat: one tab-separated name and value per line, with CRLF ends. Only
// launch and auto refresh vary; the other three values are always 1. For example, OptionsFile(2,
// 0) begins "Launch\t2\r\nAuto Refresh\t0\r\n".
QString OptionsFile(int launch, int autoRefresh) {
    return Lines({QString("Launch\t%1").arg(launch), QString("Auto Refresh\t%1").arg(autoRefresh),
                  "Show welcome\t1", "Confirm exit (normal)\t1", "Confirm exit (service)\t1"},
                 "\r\n");
}

// Answers the options dialog the command is about to open: checks the launch
// button, ticks or clears the check box, then OK or Cancel.
void AnswerOptionsDialog(int launch, bool autoUpdate, int button) {
    // A zero-delay timer runs the answer once an event loop turns, which happens inside the
    // dialog's modal loop. The answer must therefore be queued before the dialog opens, that is,
    // before DoModal or the options command is called.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // Clicking a radio button selects the mode as a user would, so the dialog's own handling
        // of the group decides what is checked.
        dialog->DlgItem<QRadioButton>(IDC_LAUNCH_FIRST + launch)->click();
        dialog->DlgItem<QCheckBox>(IDC_AUTO_UPDATE)->setChecked(autoUpdate);
        // button is IDOK or IDCANCEL, the IDs of the dialog's own buttons. Which one is clicked
        // decides whether the dialog copies the controls back into its members.
        dialog->DlgItem<QPushButton>(button)->click();
    });
}

// Runs the options command and lets its requests to systemd end.
void RunOptionsCommandToTheEnd(CSharedData& data, CServiceWork& work) {
    // The command opens the options dialog, so the answer has to be queued before this call.
    RunOptionsCommand(nullptr, data, work);
    // The command can return while its requests to systemd still run in the service work. Waiting
    // up to 15 s for IsBusy to clear means every check after this sees the final state.
    QTRY_VERIFY_WITH_TIMEOUT(!work.IsBusy(), 15000);
}

// Waits until the window is exposed, so later checks read a dialog that is really on screen.
void ShowAndWait(QWidget& widget) {
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, once for every data row. Each run gets a fresh
    // temporary folder and has both variables point below it, so options.dat, the program log and
    // the autostart entry do not carry over between rows.
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temp->isValid());
        const QByteArray folder = m_temp->path().toUtf8();
        qputenv("TESSARY_COMMON_APPDATA", folder + "/appdata");
        // XDG_CONFIG_HOME is where freedesktop autostart entries are looked up. Pointing it here
        // keeps the user's own entries out of the test.
        qputenv("XDG_CONFIG_HOME", folder + "/config");
        // Runs only after both variables are set.
        CreateDataFolder();
    }
    // Unsets the variables before the folder goes away. Resetting the pointer deletes the
    // QTemporaryDir, which removes the folder and everything the run left in it.
    void cleanup() {
        qunsetenv("TESSARY_COMMON_APPDATA");
        qunsetenv("XDG_CONFIG_HOME");
        m_temp.reset();
    }

    // One row for each launch mode, with auto update alternating, so each radio button and both
    // check-box states are shown at least once.
    void dialogOpensWithTheOptions_data() {
        QTest::addColumn<int>("launch");
        QTest::addColumn<int>("autoUpdate");
        QTest::newRow("at log-on, auto update") << 0 << 1;
        QTest::newRow("service, no auto update") << 1 << 0;
        QTest::newRow("manually, auto update") << 2 << 1;
    }
    void dialogOpensWithTheOptions() {
        QFETCH(int, launch);
        QFETCH(int, autoUpdate);
        COptionsDlg dialog;
        // The members are set before the dialog is shown, so the controls must take their state
        // from these members.
        dialog.m_launchMode = launch;
        dialog.m_autoUpdate = autoUpdate;
        ShowAndWait(dialog);

        QCOMPARE(dialog.windowTitle(), QString("Tessary Options"));
        // Exactly one radio button may be checked. For launch 1 the loop expects false, true,
        // false.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog.DlgItem<QRadioButton>(IDC_LAUNCH_FIRST + i)->isChecked(), i == launch);
        QCOMPARE(dialog.DlgItem<QCheckBox>(IDC_AUTO_UPDATE)->isChecked(), autoUpdate == 1);

        auto* title = dialog.DlgItem<CStyledLabel>(IDC_HEADER_TITLE);
        QVERIFY(title != nullptr);
        QCOMPARE(title->text(), QString("Options"));
        // BackgroundColour returns an optional. Comparing it with an optional holding white checks
        // that the colour is set and that it is white.
        QCOMPARE(title->BackgroundColour(), std::optional<QColor>(Qt::white));
        QCOMPARE(title->TextColour(), QColor(Qt::black));
        QCOMPARE(title->LabelFont().weight(), QFont::Bold);
        QCOMPARE(title->LabelFont().pixelSize(), 16);
        // Closes the shown dialog before it goes out of scope.
        dialog.EndDialog(IDCANCEL);
    }

    // Each row presses one button on the same starting state.
    void okReadsTheControlsAndCancelReadsNothing_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << int(IDOK);
        QTest::newRow("Cancel") << int(IDCANCEL);
    }
    void okReadsTheControlsAndCancelReadsNothing() {
        QFETCH(int, button);
        COptionsDlg dialog;
        // The dialog starts at log-on with auto update on. The queued answer chooses manually and
        // clears the box, so every member differs from what the controls end up showing.
        dialog.m_launchMode = LaunchAtLogon;
        dialog.m_autoUpdate = 1;
        AnswerOptionsDialog(LaunchManually, false, button);
        // DoModal returns the ID of the button that closed the dialog.
        QCOMPARE(dialog.DoModal(), button);
        // Only OK copies the controls into the members, giving LaunchManually and 0. Cancel leaves
        // LaunchAtLogon and 1 untouched.
        QCOMPARE(dialog.m_launchMode, button == IDOK ? int(LaunchManually) : int(LaunchAtLogon));
        QCOMPARE(dialog.m_autoUpdate, button == IDOK ? 0 : 1);
    }

    // Launch numbers are 0 at log-on, 1 service and 2 manually. Each row gives the mode before and
    // after the change, the systemd requests that fail, and whether a unit file exists beforehand.
    // It then gives everything expected afterwards: the requests in order, the log lines, the
    // autostart entry, the unit file, the mode held in memory and whether a message box appears.
    void optionsCommandAppliesTheLaunchMode_data() {
        QTest::addColumn<int>("oldLaunch");
        QTest::addColumn<int>("newLaunch");
        QTest::addColumn<QStringList>("failing"); // requests the stand-ins fail
        QTest::addColumn<bool>("unitBefore");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("entryAfter");
        QTest::addColumn<bool>("unitAfter");
        QTest::addColumn<int>("launchAfter"); // in memory
        QTest::addColumn<bool>("messageBox");

        const QString reload = "systemctl daemon-reload";
        const QString enable = "systemctl enable Tessary.service";
        const QString disable = "systemctl disable Tessary.service";
        const QString start = "systemctl start Tessary.service";
        const QString stop = "systemctl stop --no-block Tessary.service";
        const QStringList none;
        const QStringList install = {reload, enable, start};
        const QString stopAndWait = "systemctl stop Tessary.service";
        const QStringList uninstall = {stop, stopAndWait, disable, reload};

        // No change to or from the service sends nothing to systemd and writes nothing to the log.
        // Mode 0 keeps an autostart entry.
        QTest::newRow("0 to 0") << 0 << 0 << none << false << none << none << true << false << 0
                                << false;
        // Leaving the service sends the whole uninstall, logs its success, removes the unit and
        // leaves the autostart entry for mode 0.
        QTest::newRow("1 to 0") << 1 << 0 << none << true << uninstall
                                << QStringList{"Service uninstall succeeded"} << true << false << 0
                                << false;
        QTest::newRow("2 to 0") << 2 << 0 << none << false << none << none << true << false << 0
                                << false;
        // Entering the service installs it and removes the autostart entry that mode 0 had.
        QTest::newRow("0 to 1") << 0 << 1 << none << false << install
                                << QStringList{"Service install succeeded"} << false << true << 1
                                << false;
        // Staying in service mode restarts the service with a non-blocking stop and a start.
        // Nothing is logged.
        QTest::newRow("1 to 1") << 1 << 1 << none << true << QStringList{stop, start} << none
                                << false << true << 1 << false;
        QTest::newRow("2 to 1") << 2 << 1 << none << false << install
                                << QStringList{"Service install succeeded"} << false << true << 1
                                << false;
        // From at log-on to manually, only the autostart entry goes; systemd is not asked
        // anything.
        QTest::newRow("0 to 2") << 0 << 2 << none << false << none << none << false << false << 2
                                << false;
        QTest::newRow("1 to 2") << 1 << 2 << none << true << uninstall
                                << QStringList{"Service uninstall succeeded"} << false << false << 2
                                << false;
        QTest::newRow("2 to 2") << 2 << 2 << none << false << none << none << false << false << 2
                                << false;

        // The failures: only the install's outcome reaches the user.
        QTest::newRow("2 to 1, install fails")
            << 2 << 1 << QStringList{enable} << false << QStringList{reload, enable, reload}
            << QStringList{"Service install failed"} << false << false << 2 << true;
        // A start that fails after a successful enable still counts as installed. The log says it
        // succeeded, the unit stays, mode 1 is kept and no box is shown.
        QTest::newRow("2 to 1, installed but start fails")
            << 2 << 1 << QStringList{start} << false << install
            << QStringList{"Service install succeeded"} << false << true << 1 << false;
        // A failing disable ends the requests there, with no reload. The unit stays, the failure
        // is logged, the client still switches to mode 0 with its autostart entry, and the user
        // sees no box.
        QTest::newRow("1 to 0, remove fails")
            << 1 << 0 << QStringList{disable} << true << QStringList{stop, stopAndWait, disable}
            << QStringList{"Service uninstall failed"} << true << true << 0 << false;
        // The same failure on the way to manually: the unit stays, mode 2 is kept in memory and in
        // options.dat, and no box appears.
        QTest::newRow("1 to 2, remove fails")
            << 1 << 2 << QStringList{disable} << true << QStringList{stop, stopAndWait, disable}
            << QStringList{"Service uninstallfailed"} << false << true << 2 << false;
        // With no unit file, the first stop fails and nothing further is sent. The uninstall is
        // logged as failed and the switch to mode 0 goes ahead.
        QTest::newRow("1 to 0, service removed by other means")
            << 1 << 0 << QStringList{stop} << false << QStringList{stop}
            << QStringList{"Service uninstall failed"} << true << false << 0 << false;
        // Both restart requests fail, yet nothing is logged and no box is shown.
        QTest::newRow("1 to 1, restart fails silently")
            << 1 << 1 << QStringList{stop, start} << true << QStringList{stop, start} << none
            << false << true << 1 << false;
    }
    void optionsCommandAppliesTheLaunchMode() {
        QFETCH(int, oldLaunch);
        QFETCH(int, newLaunch);
        QFETCH(QStringList, failing);
        QFETCH(bool, unitBefore);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, log);
        QFETCH(bool, entryAfter);
        QFETCH(bool, unitAfter);
        QFETCH(int, launchAfter);
        QFETCH(bool, messageBox);
        // A failed install leaves options.dat with the mode the client goes on in.
        const int launchStored = messageBox ? launchAfter : newLaunch;
        if (geteuid() != 0)
            QSKIP("the client takes the unit steps itself only as root");
        // Skips with the reason WhyTheBuildCannotBeInstalled gives whenever that reason is not
        // empty.
        if (const std::string why = WhyTheBuildCannotBeInstalled(platform::OwnProgramPath());
            !why.empty())
            QSKIP(why.c_str());

        CSystemdStandIns standIns;
        for (const QString& request : failing)
            standIns.FailRequest(request.toStdString());
        // A minimal unit file is enough for the removal steps to have something to remove.
        if (unitBefore)
            std::ofstream(standIns.UnitFilePath()) << "[Unit]\n";
        // Rows that start at log-on first write the run value, so the test also covers what the
        // command does with an existing log-on setup.
        if (oldLaunch == LaunchAtLogon)
            QVERIFY(WriteRunValueForThisProgram());
        CSharedData data;
        data.options.m_launch = oldLaunch;
        // Records every message box shown while the command and its work run. Each box is answered
        // with IDOK.
        MessageBoxRecorder boxes;

        // The answer clears auto update, which is why every row expects m_autoRefresh 0 and "Auto
        // Refresh\t0" in options.dat.
        AnswerOptionsDialog(newLaunch, false, IDOK);
        CServiceWork work;
        RunOptionsCommandToTheEnd(data, work);

        // The request record is compared whole, so both a missing request and an extra one or a
        // change of order fail the row.
        QCOMPARE(QString::fromStdString(standIns.RequestLog()), Lines(requests));
        // An empty expected log also matches a log file that was never written, because ReadText
        // reads a missing file as empty.
        QCOMPARE(ReadText(CLogger::ProgramLogPath()), Lines(log, "\r\n"));
        QCOMPARE(Exists(AutostartEntryPath("Tessary", false)), entryAfter);
        QCOMPARE(Exists(standIns.UnitFilePath()), unitAfter);
        QCOMPARE(data.options.m_launch, launchAfter);
        QCOMPARE(data.options.m_autoRefresh, 0);
        QCOMPARE(ReadText(OptionsFilePath()), OptionsFile(launchStored, 0));
        // At most one box, and only in the row whose install fails.
        QCOMPARE(boxes.requests.size(), size_t(messageBox ? 1 : 0));
        if (messageBox) {
            QCOMPARE(boxes.requests[0].caption, QString("Tessary"));
            QCOMPARE(boxes.requests[0].text,
                     QString("The service could not be installed or started. Tessary goes on "
                             "without the service and keeps your hosts updated while it runs."));
            QCOMPARE(boxes.requests[0].buttons, MessageBoxButtons::Ok);
        }
    }

    // Starts in service mode with a unit file. After Cancel nothing is sent, logged or written,
    // and the members keep their values. m_autoRefresh stays 1 even though the answer cleared the
    // box, which shows that nothing from the controls was copied.
    void cancelChangesNothing() {
        CSystemdStandIns standIns;
        std::ofstream(standIns.UnitFilePath()) << "[Unit]\n";
        CSharedData data;
        data.options.m_launch = LaunchAsService;
        AnswerOptionsDialog(LaunchAtLogon, false, IDCANCEL);
        CServiceWork work;
        RunOptionsCommandToTheEnd(data, work);

        QCOMPARE(QString::fromStdString(standIns.RequestLog()), QString());
        QVERIFY(!Exists(CLogger::ProgramLogPath()));
        QVERIFY(!Exists(OptionsFilePath()));
        QVERIFY(!Exists(AutostartEntryPath("Tessary", false)));
        QCOMPARE(data.options.m_launch, int(LaunchAsService));
        QCOMPARE(data.options.m_autoRefresh, 1);
    }

    // No stand-ins: systemd does not run this machine, so installing fails
    // for real and the client goes on without the service.
    void installFailsWhereSystemdDoesNotRun() {
        if (QFile::exists("/run/systemd/system"))
            QSKIP("systemd runs this machine: the service would be installed for real");
        CSharedData data;
        data.options.m_launch = LaunchManually;
        MessageBoxRecorder boxes;
        AnswerOptionsDialog(LaunchAsService, true, IDOK);
        CServiceWork work;
        RunOptionsCommandToTheEnd(data, work);

        // The real failure is logged once and explained in one box. The mode stays manual, and
        // options.dat stores that mode with auto refresh 1, because the answer ticked the box.
        QCOMPARE(ReadText(CLogger::ProgramLogPath()), QString("Service install failed\r\n"));
        QCOMPARE(boxes.requests.size(), size_t(1));
        QVERIFY(boxes.requests[0].text.startsWith("The service could not be installed: systemd "
                                                  "does not run this computer"));
        QCOMPARE(data.options.m_launch, int(LaunchManually));
        QCOMPARE(ReadText(OptionsFilePath()), OptionsFile(LaunchManually, 1));
    }

    // Installing through pkexec and the helper: whatever made it fail, the
    // client goes on in mode 2, options.dat says so, and the box says why.
    void failedInstallSaysWhyAndStoresTheModeItGoesOnIn_data() {
        // 126 and 127 are pkexec's own exit statuses; 3, 4, 6 and 1 are the helper's, passed on
        // through pkexec. Each row gives the opening the box text must have.
        QTest::addColumn<int>("pkexecStatus"); // pkexec's own, or the helper's through it
        QTest::addColumn<bool>("systemdRuns");
        QTest::addColumn<QString>("why");
        QTest::newRow("password dialog dismissed")
            << 126 << true
            << "The service was not installed: the administrator's password was not given.";
        QTest::newRow("not authorised")
            << 127 << true << "The service was not installed: you are not allowed to install it.";
        QTest::newRow("helper not root")
            << 3 << true << "The service was not installed: you are not allowed to install it.";
        QTest::newRow("systemd not running (helper)")
            << 4 << true
            << "The service could not be installed: systemd does not run this computer";
        // Here the client itself finds that systemd is not running, so pkexec is never asked and
        // the request record stays empty.
        QTest::newRow("systemd not running (client)")
            << 0 << false
            << "The service could not be installed: systemd does not run this computer";
        // The expected text names the program's own folder.
        QTest::newRow("untrusted folder")
            << 6 << true
            << "The service was not installed: the program folder " +
                   QCoreApplication::applicationDirPath() + ", or a folder above it";
        // Any status not listed above gets the general text.
        QTest::newRow("other failure")
            << 1 << true << "The service could not be installed or started.";
    }
    void failedInstallSaysWhyAndStoresTheModeItGoesOnIn() {
        QFETCH(int, pkexecStatus);
        QFETCH(bool, systemdRuns);
        QFETCH(QString, why);
        CSystemdStandIns standIns;
        standIns.SetSystemdRunning(systemdRuns);
        const std::string helper =
            (QCoreApplication::applicationDirPath() + "/tessary-service-helper").toStdString();
        standIns.FailRequest("pkexec " + helper + " install", pkexecStatus);
        // Set only around the command run, and unset before the checks.
        qputenv("TESSARY_INSTALL_THROUGH_PKEXEC", "1");
        CSharedData data;
        data.options.m_launch = LaunchManually;
        MessageBoxRecorder boxes;
        AnswerOptionsDialog(LaunchAsService, true, IDOK);
        CServiceWork work;
        RunOptionsCommandToTheEnd(data, work);
        qunsetenv("TESSARY_INSTALL_THROUGH_PKEXEC");

        // When systemd runs, the pkexec request is the only one sent. Nothing follows the failure.
        QCOMPARE(QString::fromStdString(standIns.RequestLog()),
                 systemdRuns ? Lines({QString::fromStdString("pkexec " + helper + " install")})
                             : QString());
        QCOMPARE(ReadText(CLogger::ProgramLogPath()), QString("Service install failed\r\n"));
        QCOMPARE(data.options.m_launch, int(LaunchManually));
        QCOMPARE(ReadText(OptionsFilePath()), OptionsFile(LaunchManually, 1));
        QCOMPARE(boxes.requests.size(), size_t(1));
        // On failure, QVERIFY2 prints the box's actual text.
        QVERIFY2(boxes.requests[0].text.startsWith(why), qPrintable(boxes.requests[0].text));
        QVERIFY(boxes.requests[0].text.endsWith(
            "Tessary goes on without the service and keeps your hosts updated while it runs."));
        QVERIFY(!boxes.requests[0].text.contains("Windows"));
    }

    // The password dialog left open, a slow systemd: the command returns at
    // once, the window's thread goes on, and the work ends by itself.
    void slowInstallDoesNotHoldTheWindow() {
        // The steps held below are unit steps, which the client takes itself only as root.
        if (geteuid() != 0)
            QSKIP("the client takes the unit steps itself only as root");
        CSystemdStandIns standIns;
        // Holding daemon-reload until ReleaseHeld stands for a slow systemd or a password dialog
        // left open. The install cannot finish while the request is held.
        standIns.HoldRequest("systemctl daemon-reload");
        CSharedData data;
        data.options.m_launch = LaunchManually;
        MessageBoxRecorder boxes;
        AnswerOptionsDialog(LaunchAsService, true, IDOK);
        CServiceWork work;
        // Counts doingChanged signals. One is expected when the work starts, with the text checked
        // below, and one when it ends, with an empty text.
        QSignalSpy doing(&work, &CServiceWork::doingChanged);
        QElapsedTimer timer;
        timer.start();
        RunOptionsCommand(nullptr, data, work);
        // The command must hand the work off and return within a second, even though the reload is
        // still held.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(work.IsBusy());
        QCOMPARE(work.Doing(), QString("Installing the service..."));
        // The thread answers: a timer fires while systemd still works.
        bool fired = false;
        // A 50 ms timer can only fire if the event loop of the user-interface thread keeps running
        // while the work is busy.
        QTimer::singleShot(50, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 1000);
        QVERIFY(work.IsBusy());

        // Releasing the reload lets the rest of the install run to its end.
        standIns.ReleaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!work.IsBusy(), 15000);
        QCOMPARE(doing.count(), 2);
        // The first argument of the second signal, the text shown once the work ends.
        QCOMPARE(doing.at(1).at(0).toString(), QString());
        QCOMPARE(ReadText(CLogger::ProgramLogPath()), QString("Service install succeeded\r\n"));
        QCOMPARE(data.options.m_launch, int(LaunchAsService));
        QVERIFY(boxes.requests.empty());
    }

private:
    // Owns the temporary folder. init creates a new one and cleanup deletes it.
    std::unique_ptr<QTemporaryDir> m_temp;
};

// Creates the application object and runs every private slot as a test function, each data-driven
// one once per row.
QTEST_MAIN(OptionsTest)
#include "options_test.moc"
