// The dialog driving itself: a check that fails inside a dialog fails its
// own test, closes the dialogs it left open and lets the next test run.
// The first test fails on purpose; CTest expects exactly that one failure
// (tests/desktop/CMakeLists.txt).
#include "tests/desktop/dialog_driving.h"

#include "resources/string_table.h"

class DialogDrivingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SelectStringTable(StringTableKind::Desktop); }
    void cleanup() { StopModalWatches(); }

    // Fails on purpose, two dialogs deep.
    void aCheckFailingInsideNestedDialogs() {
        CDialog outer(IDD_CONFIRM);
        RunModal<CDialog>(outer, [](CDialog& shown) {
            CDialog inner(IDD_ABOUT, &shown);
            WhenModal<CDialog>([](CDialog&) { QFAIL("planted failure inside a dialog"); });
            inner.DoModal();
        });
    }

    void theNextTestRunsWithNoDialogLeft() {
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        CDialog dialog(IDD_ABOUT);
        QCOMPARE(RunModal<CDialog>(dialog, [](CDialog& shown) { ClickButton(shown, IDOK); }),
                 int(IDOK));
    }
};

QTEST_MAIN(DialogDrivingTest)
#include "dialog_driving_test.moc"
