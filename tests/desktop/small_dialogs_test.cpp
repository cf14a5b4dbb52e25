// The welcome pages, the confirmation, the About box and the status log
// viewer.
#include "tests/desktop/data_fixture.h"
#include "tests/desktop/dialog_driving.h"

#include "client/logger.h"
#include "desktop/dialogs/about_dlg.h"
#include "desktop/dialogs/confirm_dlg.h"
#include "desktop/dialogs/status_dlg.h"
#include "desktop/dialogs/welcome_dlg.h"
#include "platform/trusted_open.h"
#include "resources/string_table.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {
// The log as the reader hands it over: each line ending in CR LF.
std::string WithCrLf(const std::string& text) {
    // For example "a\nb\n" becomes "a\r\nb\r\n"; a lone "\r" already in the text is copied
    // unchanged.
    std::string crLf;
    for (char c : text) {
        if (c == '\n')
            crLf += '\r';
        crLf += c;
    }
    return crLf;
}

// Ends the shown dialog as the user would: a button, Esc or the close box.
void Finish(CDialog& dialog, const QString& how) {
    // Any text other than these two is read as a button ID, so the data rows pass IDs as digits;
    // text that is not a number becomes 0.
    if (how == "Esc")
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (how == "close box")
        dialog.close();
    else
        ClickButton(dialog, how.toInt());
}
} // namespace

class SmallDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Selected once before any dialog is built, so every control text checked below comes from
    // that table.
    void initTestCase() { SelectStringTable(StringTableKind::Desktop); }
    // Runs after every test, so a watch left by a failing test cannot act on the dialog of the
    // next.
    void cleanup() { StopModalWatches(); }

    void welcomeOffersTheSignUpPage() {
        // Records the pages the dialog asks to open, which lets the expected address be compared
        // without opening anything.
        UrlRecorder pages;
        CWelcomeDlg dialog;
        const int result = RunModal<CWelcomeDlg>(dialog, [&](CWelcomeDlg&) {
            ClickButton(dialog, CWelcomeDlg::IDC_CREATE_ACCOUNT);
            // The sign-up button opens a page but must leave the dialog open.
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.GetDlgItemText(CWelcomeDlg::IDC_CREATE_ACCOUNT),
                     QString("&Create an account on corvex.test"));
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
        QCOMPARE(pages.opened, QStringList{"https://www.corvex.test/newaccount/"});
    }

    // The sign-up button comes first in the tab order; Enter still continues.
    void enterOnTheWelcomePageContinues() {
        UrlRecorder pages;
        CWelcomeDlg dialog;
        const int result = RunModal<CWelcomeDlg>(dialog, [&](CWelcomeDlg&) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            // Waits up to 2000 ms for the dialog to close, since the key press only starts the
            // default button's action.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 2000);
        });
        QCOMPARE(result, IDOK);
        // An empty list shows Enter did not trigger the sign-up button that holds the focus.
        QCOMPARE(pages.opened, QStringList());
    }

    void secondWelcomeSaysWhetherTheClientIsConfigured_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("text");
        QTest::newRow("configured")
            << true
            << "Tessary is now configured and will keep your hosts updated. To change the way "
               "Tessary runs, select Options from the File menu. To change the way one of your "
               "hosts is updated, double click the name of the host.";
        QTest::newRow("no account")
            << false
            << "Tessary does not have any accounts configured. You can add an account later by "
               "selecting New Account from the Accounts menu.";
    }
    void secondWelcomeSaysWhetherTheClientIsConfigured() {
        QFETCH(bool, configured);
        QFETCH(QString, text);
        CWelcome2Dlg dialog;
        // Set before the dialog runs, since the message is checked as soon as it shows.
        dialog.m_accountsConfigured = configured;
        const int result = RunModal<CWelcome2Dlg>(dialog, [&](CWelcome2Dlg&) {
            QCOMPARE(dialog.GetDlgItemText(CWelcome2Dlg::IDC_MESSAGE), text);
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QCOMPARE(result, IDOK);
    }

    // Yes and No read the check box; Esc and the close box do not.
    void confirmation_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("doNotShowAgain");
        QTest::newRow("Yes, ticked") << "6" << true << int(IDYES) << 1;
        QTest::newRow("Yes") << "6" << false << int(IDYES) << 0;
        QTest::newRow("No, ticked") << "7" << true << int(IDNO) << 1;
        QTest::newRow("Esc, ticked") << "Esc" << true << int(IDCANCEL) << 0;
        QTest::newRow("close box, ticked") << "close box" << true << int(IDCANCEL) << 0;
    }
    void confirmation() {
        QFETCH(QString, how);
        QFETCH(bool, ticked);
        QFETCH(int, ending);
        QFETCH(int, doNotShowAgain);
        CConfirmDlg dialog;
        dialog.m_question = "Leave?";
        const int result = RunModal<CConfirmDlg>(dialog, [&](CConfirmDlg&) {
            QCOMPARE(dialog.GetDlgItemText(CConfirmDlg::IDC_QUESTION), QString("Leave?"));
            auto* box = dialog.DlgItem<QCheckBox>(CConfirmDlg::IDC_DO_NOT_SHOW_AGAIN);
            QVERIFY(!box->isChecked());
            if (ticked)
                QTest::mouseClick(box, Qt::LeftButton);
            Finish(dialog, how);
        });
        QCOMPARE(result, ending);
        // The check box reaches m_doNotShowAgain only through Yes or No; Esc and the close box
        // keep 0 even when ticked.
        QCOMPARE(dialog.m_doNotShowAgain, doNotShowAgain);
    }

    void aboutBox() {
        CAboutDlg dialog;
        const int result = RunModal<CAboutDlg>(dialog, [&](CAboutDlg&) {
            QStringList texts;
            bool hasIcon = false;
            // Labels are visited in the order Controls() gives them; the icon label is counted by
            // its pixmap, and labels without text are left out so they add no empty entries.
            for (QWidget* control : dialog.Controls())
                if (auto* label = qobject_cast<QLabel*>(control)) {
                    hasIcon |= !label->pixmap().isNull();
                    if (!label->text().isEmpty())
                        texts << label->text();
                }
            QVERIFY(hasIcon);
            QCOMPARE(texts, QStringList({"Tessary for Corvex", "Version 3.0"}));
            ClickButton(dialog, IDOK);
        });
        // Checked after the dialog has closed, so the title outlives the modal run.
        QCOMPARE(dialog.windowTitle(), QString("About Tessary"));
        QCOMPARE(result, IDOK);
    }

    void statusLogWithoutAFileIsEmpty() {
        // A fresh data folder without status.log, so ReadStatusLog has nothing to read and the box
        // must be empty.
        DataFixture folder;
        QVERIFY(folder.Ready());
        CStatusDlg dialog;
        dialog.m_logText = CLogger::ReadStatusLog();
        const int result = RunModal<CStatusDlg>(dialog, [&](CStatusDlg&) {
            QCOMPARE(dialog.GetDlgItemText(CStatusDlg::IDC_LOG), QString());
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
    }

    // Long lines are not wrapped: the horizontal scroll bar reaches their
    // ends; the box opens at the top left.
    void statusLogScrollsBothWays() {
        DataFixture folder;
        QVERIFY(folder.Ready());
        std::string log;
        // i % 10 keeps the seconds field a single digit, so every stamp has the same length.
        for (int i = 0; i < 60; ++i)
            log += "01/02/2024 10:00:0" + std::to_string(i % 10) + "\tLine " + std::to_string(i) +
                   "\n";
        const std::string wide = "01/02/2024 10:00:00\t" + std::string(400, 'w') + "END\n";
        DataFixture::Write("status.log", log + wide);
        CStatusDlg dialog;
        dialog.m_logText = CLogger::ReadStatusLog();
        const int result = RunModal<CStatusDlg>(dialog, [&](CStatusDlg&) {
            auto* edit = dialog.DlgItem<QPlainTextEdit>(CStatusDlg::IDC_LOG);
            QVERIFY(edit->isReadOnly());
            // 62 = 60 short lines + the wide line + the empty block after its final newline.
            QCOMPARE(edit->document()->blockCount(), 62); // and the empty one after the last
            QCOMPARE(edit->verticalScrollBar()->value(), 0);
            QCOMPARE(edit->horizontalScrollBar()->value(), 0);
            QVERIFY(edit->verticalScrollBar()->isVisible());
            QScrollBar* sideways = edit->horizontalScrollBar();
            QVERIFY(sideways->isVisible());
            // The width is measured without the trailing newline, which has no width of its own.
            const int lineWidth = edit->fontMetrics().horizontalAdvance(
                QString::fromStdString(wide.substr(0, wide.size() - 1)));
            // The scroll range plus the visible width reaching the line's width means the end of
            // the wide line can be scrolled into view.
            QVERIFY(sideways->maximum() + edit->viewport()->width() >= lineWidth);
            Finish(dialog, "Esc");
        });
        QCOMPARE(result, IDCANCEL);
    }

    // A text box lays out each line whole: a log too long for it shows its
    // last megabyte, lines cut at 4000 bytes, and "[...]" at each cut.
    void statusLogShowsTheEndOfALongLog_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("shown"); // empty: the whole log
        const std::string stamp = "01/02/2024 10:00:00\t";
        const std::string oneLine =
            stamp + std::string(platform::kMaxDataFileSize - stamp.size() - 1, 'w') + "\n";
        QTest::newRow("one line of 16 MiB")
            << QByteArray::fromStdString(oneLine)
            << QByteArray::fromStdString("[...]\r\n" + std::string(4000, 'w') + " [...]\r\n");
        std::string manyLines;
        for (int i = 0; i < 40000; ++i) {
            const std::string line = stamp + "Update successful (host" + std::to_string(i) +
                                     ".example)" + std::string(60, ' ') + "\n";
            manyLines += line;
        }
        const std::string handedOver = WithCrLf(manyLines);
        // The expected text is taken from the CR LF form, since the last megabyte is counted in
        // what the box is handed.
        const std::string lastMegabyte = handedOver.substr(handedOver.size() - (1 << 20));
        QTest::newRow("4 MiB of lines")
            << QByteArray::fromStdString(manyLines)
            << QByteArray::fromStdString("[...]\r\n" +
                                         lastMegabyte.substr(lastMegabyte.find('\n') + 1));
        // The cut at 4000 bytes falls inside the two bytes of the é.
        const std::string wide = stamp + std::string(3979, 'a') + "\xc3\xa9tail";
        QTest::newRow("a wide line")
            << QByteArray::fromStdString("first\n" + wide + "\nlast\n")
            << QByteArray::fromStdString("first\r\n" + wide.substr(0, 3999) + " [...]\r\nlast\r\n");
    }
    void statusLogShowsTheEndOfALongLog() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, shown);
        DataFixture folder;
        QVERIFY(folder.Ready());
        DataFixture::Write("status.log", file.toStdString());
        // The time from the read to the dialog showing is only logged with qInfo; no limit is
        // checked.
        QElapsedTimer opening;
        opening.start();
        CStatusDlg dialog;
        dialog.m_logText = CLogger::ReadStatusLog();
        const int result = RunModal<CStatusDlg>(dialog, [&](CStatusDlg&) {
            qInfo("shown after %lld ms", static_cast<long long>(opening.elapsed()));
            QCOMPARE(dialog.GetDlgItemText(CStatusDlg::IDC_LOG).toUtf8(), shown);
            ClickButton(dialog, IDOK);
        });
        QCOMPARE(result, IDOK);
    }
};

QTEST_MAIN(SmallDialogsTest)
#include "small_dialogs_test.moc"
