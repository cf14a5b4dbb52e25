// The dialog layer: dialog units, dialogs built from templates, ending a
// dialog, data exchange, integer fields, message boxes, web pages, menus.
#include "platform/ui/control_access.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/menu_builder.h"
#include "platform/ui/message_box.h"
#include "platform/ui/url_opener.h"
#include "resources/string_table.h"
#include "tests/desktop/message_box_recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {

// The account properties template with its port field validated as the
// account dialog validates it.
class PortDialog : public CDialog {
public:
    // Built from the account properties template, so the ids used below are that template's user,
    // password and port fields.
    PortDialog() : CDialog(IDD_ACCOUNT_PROPERTIES) {}
    std::string user;
    std::string password;
    int port = 0;

protected:
    // The order matters: user and password are exchanged before the port, so a bad port leaves
    // them already saved, as aFailedFieldStopsTheExchange checks. The range check comes right
    // after the port's DDX_Text, so it sees the number just read; a text that is not a number
    // fails there, before any range is checked.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, 1009, user);
        DDX_Text(dx, 1010, password);
        DDX_Text(dx, 1012, port);
        DDV_MinMaxInt(dx, port, 1, 65535);
    }
};

// Binds check box 1002 to autoUpdate and the radio group that starts at 1003 to launch. In the
// tests the group is 1003, 1004 and 1005, and launch is the checked button's index in it, or -1
// for none.
class OptionsDialog : public CDialog {
public:
    OptionsDialog() : CDialog(IDD_OPTIONS) {}
    int launch = 0;
    int autoUpdate = 0;

protected:
    // The check box goes first, then the radio group. With the tests' values, launch 2 checks
    // 1005, and -1 unchecks all three.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Check(dx, 1002, autoUpdate);
        DDX_Radio(dx, 1003, launch);
    }
};

class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(IDD_HOST) {
        auto* combo = DlgItem<QComboBox>(1008);
        combo->addItems({"Automatic", "10.0.0.5 (eth0)", "192.168.1.9 (wlan0)", "10.0.0.5"});
    }
    std::string account;
    std::string selection;
    int index = -1;

protected:
    // Two bindings go to the same combo box. On save, selection gets the current item's text and
    // index gets its position, -1 when nothing is selected.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, 1019, account);
        DDX_CBString(dx, 1008, selection);
        DDX_CBIndex(dx, 1008, index);
    }
};

// Binds the whole multi-line log edit 1025 to one string, line breaks included.
class StatusDialog : public CDialog {
public:
    StatusDialog() : CDialog(IDD_STATUS_LOG) {}
    std::string log;

protected:
    void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, 1025, log); }
};

// Which Qt class stands for a template control kind.
bool HasKindClass(const DialogControl& control, QWidget* widget) {
    // Kinds missing from this switch fall through to false, so a template that uses one fails
    // everyTemplateBuildsItsControls.
    switch (control.kind) {
    case ControlKind::Text:
    case ControlKind::Icon:
        return qobject_cast<QLabel*>(widget) != nullptr;
    // A white rectangle has no class of its own. It is recognised by filling its background with
    // the palette's Base colour used as its Window colour.
    case ControlKind::WhiteRect:
        return widget->autoFillBackground() &&
               widget->palette().color(QPalette::Window) == widget->palette().color(QPalette::Base);
    case ControlKind::PushButton:
        // A plain push button and a default push button are both QPushButton; only isDefault tells
        // them apart.
        return qobject_cast<QPushButton*>(widget) != nullptr &&
               !static_cast<QPushButton*>(widget)->isDefault();
    case ControlKind::DefPushButton:
        return qobject_cast<QPushButton*>(widget) != nullptr &&
               static_cast<QPushButton*>(widget)->isDefault();
    case ControlKind::AutoCheckBox:
        return qobject_cast<QCheckBox*>(widget) != nullptr;
    case ControlKind::AutoRadioButton:
        return qobject_cast<QRadioButton*>(widget) != nullptr;
    // One template kind maps to two classes: the multi-line style flag chooses a plain text edit,
    // otherwise a line edit is expected.
    case ControlKind::Edit:
        return (control.style & EditMultiLine) != 0
                   ? qobject_cast<QPlainTextEdit*>(widget) != nullptr
                   : qobject_cast<QLineEdit*>(widget) != nullptr;
    // A drop-down list is a combo box that cannot be typed into; an editable one fails this check.
    case ControlKind::DropDownList:
        return qobject_cast<QComboBox*>(widget) != nullptr &&
               !static_cast<QComboBox*>(widget)->isEditable();
    // List box and icon list are both QListWidget and differ only in view mode.
    case ControlKind::ListBox:
        return qobject_cast<QListWidget*>(widget) != nullptr &&
               static_cast<QListWidget*>(widget)->viewMode() == QListView::ListMode;
    case ControlKind::IconList:
        return qobject_cast<QListWidget*>(widget) != nullptr &&
               static_cast<QListWidget*>(widget)->viewMode() == QListView::IconMode;
    }
    return false;
}

// The ids that Tab visits, in order, starting at the first tab stop.
QList<int> TabStops(const CDialog& dialog) {
    // Returns an empty list when no control takes Tab focus, because first stays null and the walk
    // below never starts.
    QList<int> ids;
    QWidget* first = nullptr;
    // The first tab stop is the first control in template order whose focus policy includes Tab
    // focus.
    for (QWidget* control : dialog.Controls())
        if ((control->focusPolicy() & Qt::TabFocus) != 0) {
            first = control;
            break;
        }
    // Follows Qt's focus chain, which wraps around, and keeps only widgets whose direct parent is
    // the dialog and that take Tab focus. Inner widgets owned by a control are skipped that way.
    // The walk ends when the chain comes back to first or runs out.
    for (QWidget* w = first; w != nullptr;) {
        ids << ControlId(w);
        w = w->nextInFocusChain();
        while (w != first && w != nullptr &&
               (w->parentWidget() != &dialog || (w->focusPolicy() & Qt::TabFocus) == 0))
            w = w->nextInFocusChain();
        // Reaching first again means one full round; stopping here keeps any id from being listed
        // twice.
        if (w == first)
            break;
    }
    return ids;
}

// Shows the widget and waits until it is exposed, so key clicks and focus checks act on a mapped
// window. A failed QVERIFY returns only from this helper, but the test is still marked failed.
void ShowAndWait(QWidget& widget) {
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
}

} // namespace

// QtTest runs the private slots in the order they are declared; a slot with a matching _data slot
// runs once for each data row.
class DialogUiTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other test, so each dialog, title and message built later takes its
    // text from the desktop string table.
    void initTestCase() { SelectStringTable(StringTableKind::Desktop); }

    void dialogUnitsRoundAsTheDialogManager_data() {
        QTest::addColumn<QRect>("dlu");
        QTest::addColumn<QRect>("pixels");
        // Base units 7 x 13: x * 7 / 4 and y * 13 / 8, each rounded.
        QTest::newRow("zero") << QRect(0, 0, 0, 0) << QRect(0, 0, 0, 0);
        // 1 * 7 / 4 = 1.75 and 1 * 13 / 8 = 1.625, and both round to 2.
        QTest::newRow("one unit rounds up") << QRect(1, 1, 1, 1) << QRect(2, 2, 2, 2);
        // Exact products with nothing to round: 4*7/4=7, 8*13/8=13, 40*7/4=70, 16*13/8=26.
        QTest::newRow("whole") << QRect(4, 8, 40, 16) << QRect(7, 13, 70, 26);
        // Every value lands on a half, and each one goes up: 3.5 to 4, 6.5 to 7, 10.5 to 11, 19.5
        // to 20.
        QTest::newRow("halves round away") << QRect(2, 4, 6, 12) << QRect(4, 7, 11, 20);
        // 220 * 7 / 4 = 385, and 209 * 13 / 8 = 339.625, which rounds to 340.
        QTest::newRow("dialog size") << QRect(0, 0, 220, 209) << QRect(0, 0, 385, 340);
    }
    void dialogUnitsRoundAsTheDialogManager() {
        QFETCH(QRect, dlu);
        QFETCH(QRect, pixels);
        QCOMPARE(DluToPixels(dlu, QSize(7, 13)), pixels);
    }

    // The template font takes its family and size from the application font. Its base width is the
    // average advance of the 52 letters, rounded: if that average is within 0.5 of the base, then
    // 52 times the base is within 26 of the total. A dialog built from the template uses these
    // units, gets a fixed size (minimum equals maximum) and takes its title from the template.
    void baseUnitsComeFromTheLetters() {
        QFont font = TemplateFont(*FindDialogTemplate(IDD_ACCOUNT_PROPERTIES));
        QCOMPARE(font.family(), QGuiApplication::font().family());
        QCOMPARE(font.pointSize(), QGuiApplication::font().pointSize()); // not the template's 8
        QFontMetrics metrics(font);
        int letters =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        QSize base = DialogBaseUnits(font);
        QVERIFY(qAbs(base.width() * 52 - letters) <= 26); // the rounded average
        QCOMPARE(base.height(), metrics.height());

        CDialog dialog(IDD_ACCOUNT_PROPERTIES);
        QCOMPARE(dialog.BaseUnits(), base);
        QCOMPARE(dialog.size(), DluToPixels(QRect(0, 0, 220, 209), base).size());
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.windowTitle(), QString("Account Properties"));
    }

    // A larger desktop font makes larger dialog units and so larger dialogs
    // and controls; a font the template names keeps its own size.
    void dialogUnitsFollowTheDesktopFont() {
        // The desktop font is saved first and set back before any check, so a failing comparison
        // never leaves the larger font in place for later tests.
        const QFont desktop = QGuiApplication::font();
        CDialog before(IDD_ACCOUNT_PROPERTIES);
        QFont larger = desktop;
        larger.setPointSize(11);
        QApplication::setFont(larger);
        // Built while the application font is 11 points, so its base units and every control's
        // geometry come from the larger font.
        CDialog after(IDD_ACCOUNT_PROPERTIES);
        DialogTemplate named = *FindDialogTemplate(IDD_ACCOUNT_PROPERTIES);
        named.fontName = "Courier";
        const int namedSize = TemplateFont(named).pointSize();
        QApplication::setFont(desktop);

        QCOMPARE(after.font().pointSize(), 11);
        QCOMPARE(after.BaseUnits(), DialogBaseUnits(larger));
        QVERIFY(after.width() > before.width() && after.height() > before.height());
        // The user name field's template rectangle, mapped with the larger units, must be exactly
        // where the control sits.
        QCOMPARE(after.GetDlgItem(1009)->geometry(),
                 after.MapDialogRect(QRect(78, 72, 119, 14)));
        // A template that names its own font keeps its 8-point size even while the desktop font is
        // larger.
        QCOMPARE(namedSize, 8);
    }

    // The template's labels are as wide as their text at 8 points; at an
    // 11-point desktop font "Update Server:" lost its colon. A label grows
    // into the free room beside it, never over its field.
    void labelsKeepTheirWholeTextAtALargerFont() {
        // The larger font is only in force while the dialog is built, and is set back straight
        // away.
        const QFont desktop = QGuiApplication::font();
        QFont larger = desktop;
        larger.setPointSize(11);
        QApplication::setFont(larger);
        CDialog dialog(IDD_ACCOUNT_PROPERTIES);
        QApplication::setFont(desktop);
        const QStringList texts = {"&User Name:", "&Password:", "Update &Server:", "Update Por&t:"};
        const QList<int> fields = {1009, 1010, 1011, 1012};
        int checked = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!texts.contains(label->text()))
                continue;
            ++checked;
            // A width at least the size hint means the whole text is shown. The inner loop checks
            // that no label overlaps any of the four fields.
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            for (int field : fields)
                QVERIFY2(!label->geometry().intersects(dialog.GetDlgItem(field)->geometry()),
                         qPrintable(label->text()));
        }
        // Counting the matches proves all four labels were found, so the loop cannot pass by
        // checking nothing.
        QCOMPARE(checked, texts.size());

        // A text far longer than its place stops at the field beside it, and
        // a field hidden from the start leaves its room free.
        DialogTemplate t = *FindDialogTemplate(IDD_ACCOUNT_PROPERTIES);
        // Both labels are 20 units wide and sit left of fields at x 40; the second field is hidden
        // from the start.
        t.controls = {{IDC_STATIC, ControlKind::Text, 0, "A label far longer than its place", 5, 5,
                       20, 8},
                      {1009, ControlKind::Edit, ControlBorder, "", 40, 3, 50, 14},
                      {IDC_STATIC, ControlKind::Text, 0, "Another label far longer than its place",
                       5, 25, 20, 8},
                      {1010, ControlKind::Edit, ControlHidden, "", 40, 23, 50, 14}};
        CDialog built(t);
        const QRect beside = built.Controls()[0]->geometry();
        // QRect::right() is left plus width minus one, so right() + 1 equal to the field's left
        // means the label stops exactly at the field's edge.
        QCOMPARE(beside.right() + 1, built.GetDlgItem(1009)->geometry().left());
        const QRect free = built.Controls()[2]->geometry();
        // With the hidden field not counted, the second label grows to its full size hint.
        QCOMPARE(free.width(), built.Controls()[2]->sizeHint().width());
    }

    // A label (or check box, or radio button) grown to show its whole text:
    // only to the right, no further
    // than its text needs, and over no control that takes input.
    static void CheckWidenedLabel(const CDialog& dialog, const QWidget* label,
                                  const QRect& expected, const QString& where) {
        // Growing only to the right keeps the top-left corner and the height; only the width may
        // change.
        QCOMPARE(label->geometry().topLeft(), expected.topLeft());
        QCOMPARE(label->height(), expected.height());
        QVERIFY2(label->width() <= label->sizeHint().width(), qPrintable(where));
        // A control counts as taking input when it has any focus policy and would be visible once
        // the dialog is shown; a label may overlap every other control.
        for (const QWidget* other : dialog.Controls())
            if (other != label && other->focusPolicy() != Qt::NoFocus &&
                other->isVisibleTo(&dialog))
                QVERIFY2(!label->geometry().intersects(other->geometry()), qPrintable(where));
    }

    // Adds one data row per template, named by its id, so a failure reports which template broke.
    void everyTemplateBuildsItsControls_data() {
        QTest::addColumn<int>("templateId");
        for (const DialogTemplate& t : AllDialogTemplates())
            QTest::newRow(QByteArray::number(t.id)) << t.id;
    }
    void everyTemplateBuildsItsControls() {
        QFETCH(int, templateId);
        const DialogTemplate& t = *FindDialogTemplate(templateId);
        CDialog dialog(t);
        // Controls() must match the template entry for entry and in the same order, which the
        // index-based loop below relies on.
        QCOMPARE(dialog.Controls().size(), t.controls.size());
        QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        for (size_t i = 0; i < t.controls.size(); ++i) {
            const DialogControl& c = t.controls[i];
            QWidget* w = dialog.Controls()[i];
            QString where = QStringLiteral("control %1 (%2)").arg(i).arg(c.id);
            QVERIFY2(ControlId(w) == c.id, qPrintable(where));
            if (c.id != IDC_STATIC)
                QVERIFY2(dialog.GetDlgItem(c.id) == w, qPrintable(where));
            QVERIFY2(HasKindClass(c, w), qPrintable(where));
            QCOMPARE(WindowText(w), QString::fromUtf8(c.text));
            QRect expected = dialog.MapDialogRect(QRect(c.x, c.y, c.cx, c.cy));
            // Icons are always 32 by 32 pixels at the mapped position, whatever size the template
            // gives. For drop-down lists only the position is compared. A label, check box or
            // radio button wider than its template rectangle goes through the widening rules;
            // every other control must sit on its mapped rectangle exactly.
            if (c.kind == ControlKind::Icon)
                QCOMPARE(w->geometry(), QRect(expected.topLeft(), QSize(32, 32)));
            else if (c.kind == ControlKind::DropDownList)
                QCOMPARE(w->geometry().topLeft(), expected.topLeft());
            else if ((qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr ||
                      qobject_cast<QRadioButton*>(w) != nullptr) &&
                     w->width() > expected.width())
                CheckWidenedLabel(dialog, w, expected, where);
            else
                QCOMPARE(w->geometry(), expected);
            // The hidden and disabled style flags each map straight to visibility within the
            // dialog and to the enabled state.
            QCOMPARE(w->isVisibleTo(&dialog), (c.style & ControlHidden) == 0);
            QCOMPARE(w->isEnabled(), (c.style & ControlDisabled) == 0);
        }
        // The shared label id never resolves to one control.
        QVERIFY(dialog.GetDlgItem(IDC_STATIC) == nullptr);
    }

    // Each list gives the ids in the order Tab visits them, which need not be ascending; in
    // accounts, 1016 comes before 1015.
    void tabOrderFollowsTheTemplates_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("accounts") << int(IDD_ACCOUNTS)
                                  << QList<int>{1013, 1014, 1016, 1015, 1, 1017};
        QTest::newRow("account properties")
            << int(IDD_ACCOUNT_PROPERTIES) << QList<int>{1009, 1010, 1011, 1012, 1, 2, 1026};
        QTest::newRow("host") << int(IDD_HOST) << QList<int>{1008, 1, 2, 1027, 1029};
        QTest::newRow("gateway") << int(IDD_ROUTERS) << QList<int>{1, 1036, 1037, 1038, 1017};
        QTest::newRow("options") << int(IDD_OPTIONS) << QList<int>{1003, 1002, 1, 2};
        QTest::newRow("confirm") << int(IDD_CONFIRM) << QList<int>{1033, 6, 7};
    }
    void tabOrderFollowsTheTemplates() {
        QFETCH(int, templateId);
        QFETCH(QList<int>, order);
        CDialog dialog(templateId);
        QCOMPARE(TabStops(dialog), order);
    }

    // Control 1028 stays hidden after the dialog is shown while its neighbour 1027 appears, and OK
    // is the default button.
    void theHostNoteStartsHidden() {
        CDialog dialog(IDD_HOST);
        ShowAndWait(dialog);
        QVERIFY(!dialog.GetDlgItem(1028)->isVisible());
        QVERIFY(dialog.GetDlgItem(1027)->isVisible());
        QVERIFY(dialog.DlgItem<QPushButton>(IDOK)->isDefault());
    }

    // On opening, focus goes to the user name field, the first tab stop of this template.
    void firstTabStopHasTheFocusOnOpening() {
        CDialog dialog(IDD_ACCOUNT_PROPERTIES);
        ShowAndWait(dialog);
        QCOMPARE(dialog.focusWidget(), dialog.GetDlgItem(1009));
    }

    // Each dialog lives in its own block, so the first is destroyed before the second is built.
    // Both Escape and the close box must hide the dialog with the result IDCANCEL.
    void escapeAndCloseBoxEndWithCancel() {
        {
            CDialog dialog(IDD_CONFIRM);
            ShowAndWait(dialog);
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), IDCANCEL);
        }
        {
            CDialog dialog(IDD_CONFIRM);
            ShowAndWait(dialog);
            dialog.close();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), IDCANCEL);
        }
    }

    // A button of 0 makes the timer press Escape instead of clicking a button; the status log row
    // expects IDCANCEL from that.
    void modalRunReturnsTheEndingId_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << int(IDD_ACCOUNTS) << IDOK << IDOK;
        QTest::newRow("Cancel") << int(IDD_OPTIONS) << IDCANCEL << IDCANCEL;
        QTest::newRow("Yes") << int(IDD_CONFIRM) << IDYES << IDYES;
        QTest::newRow("No") << int(IDD_CONFIRM) << IDNO << IDNO;
        QTest::newRow("Esc") << int(IDD_STATUS_LOG) << 0 << IDCANCEL;
    }
    void modalRunReturnsTheEndingId() {
        QFETCH(int, templateId);
        QFETCH(int, button);
        QFETCH(int, result);
        CDialog dialog(templateId);
        // Handlers are set only for Yes and No; the OK and Cancel rows rely on those buttons
        // ending the dialog with their own ids.
        dialog.SetCommandHandler(IDYES, [&] { dialog.EndDialog(IDYES); });
        dialog.SetCommandHandler(IDNO, [&] { dialog.EndDialog(IDNO); });
        // A zero-delay timer fires only once DoModal's event loop is running, so the click or key
        // press happens inside the modal run and ends it.
        QTimer::singleShot(0, &dialog, [&] {
            if (button == 0)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.DlgItem<QPushButton>(button)->click();
        });
        QCOMPARE(dialog.DoModal(), result);
    }

    // Return pressed in field 1033 runs the dialog's default button, which here ends with IDYES.
    // The counter must be exactly 1, so the command runs only once.
    void enterRunsTheDefaultButton() {
        CDialog dialog(IDD_CONFIRM);
        int commands = 0;
        dialog.SetCommandHandler(IDYES, [&] {
            ++commands;
            dialog.EndDialog(IDYES);
        });
        ShowAndWait(dialog);
        QTest::keyClick(dialog.GetDlgItem(1033), Qt::Key_Return);
        QCOMPARE(commands, 1);
        QCOMPARE(dialog.result(), IDYES);
    }

    // Text goes through unchanged, leading and trailing blanks included, and the port goes through
    // its digits. The password field still holds "xxxx" from the first exchange, so saving gives
    // the same value back.
    void textAndIntegerRoundTrip() {
        PortDialog dialog;
        dialog.user = "alice";
        dialog.password = "xxxx";
        dialog.port = 3822;
        dialog.UpdateData(false);
        QCOMPARE(dialog.GetDlgItemText(1009), QString("alice"));
        QCOMPARE(dialog.GetDlgItemText(1012), QString("3822"));
        dialog.SetDlgItemText(1009, "  bob ");
        dialog.SetDlgItemText(1012, "80");
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.user, std::string("  bob "));
        QCOMPARE(dialog.password, std::string("xxxx"));
        QCOMPARE(dialog.port, 80);
    }

    void multiLineTextKeepsItsLineBreaks() {
        StatusDialog dialog;
        dialog.log = "first line\r\nsecond line\r\n";
        dialog.UpdateData(false);
        auto* edit = dialog.DlgItem<QPlainTextEdit>(1025);
        // "first line\r\nsecond line\r\n" shows as three blocks: two lines and the empty one after
        // the last break.
        QCOMPARE(edit->document()->blockCount(), 3);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The string is cleared before saving, so the CRLF text read back can only come from the
        // edit control.
        dialog.log.clear();
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.log, std::string("first line\r\nsecond line\r\n"));
    }

    void radioGroupAndCheckBoxRoundTrip_data() {
        QTest::addColumn<int>("launch");
        QTest::addColumn<int>("autoUpdate");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("middle") << 1 << 0;
        QTest::newRow("last") << 2 << 1;
        QTest::newRow("none") << -1 << 0;
    }
    void radioGroupAndCheckBoxRoundTrip() {
        QFETCH(int, launch);
        QFETCH(int, autoUpdate);
        OptionsDialog dialog;
        dialog.launch = 1; // something checked first, so -1 must clear it
        dialog.UpdateData(false);
        dialog.launch = launch;
        dialog.autoUpdate = autoUpdate;
        dialog.UpdateData(false);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(dialog.DlgItem<QRadioButton>(1003 + i)->isChecked(), i == launch);
        // Both members are set to 7 before saving, so the checks below pass only if the exchange
        // overwrote them.
        dialog.launch = 7;
        dialog.autoUpdate = 7;
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.launch, launch);
        QCOMPARE(dialog.autoUpdate, autoUpdate);
    }

    // Clicking the third button checks it and unchecks the first, so saving gives index 2.
    void clickingARadioButtonMovesTheCheck() {
        OptionsDialog dialog;
        dialog.launch = 0;
        dialog.UpdateData(false);
        dialog.DlgItem<QRadioButton>(1005)->click();
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.launch, 2);
        QVERIFY(!dialog.DlgItem<QRadioButton>(1003)->isChecked());
    }

    void comboBoxSelectsByPrefix_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole item") << "Automatic" << 0 << "Automatic";
        QTest::newRow("prefix, any case") << "auto" << 0 << "Automatic";
        QTest::newRow("first item with the prefix") << "10.0.0.5" << 1 << "10.0.0.5 (eth0)";
        QTest::newRow("no item keeps the selection") << "172.16" << 2 << "192.168.1.9 (wlan0)";
    }
    // A hand-made loading exchange writes only the account text and the selection into the
    // controls. The index set to -2 never reaches the box; the full save afterwards reads index
    // and text from it.
    void comboBoxSelectsByPrefix() {
        QFETCH(QString, selection);
        QFETCH(int, index);
        QFETCH(QString, text);
        HostDialog dialog;
        dialog.DlgItem<QComboBox>(1008)->setCurrentIndex(2);
        dialog.account = "Account: alice";
        dialog.selection = selection.toStdString();
        dialog.index = -2; // not exchanged into the box below
        CDataExchange load(dialog, false);
        DDX_Text(load, 1019, dialog.account);
        DDX_CBString(load, 1008, dialog.selection);
        QCOMPARE(dialog.GetDlgItemText(1019), QString("Account: alice"));
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.index, index);
        QCOMPARE(QString::fromStdString(dialog.selection), text);
    }

    // Loading index -1 leaves the box with no current item; saving then gives -1 and an empty
    // string. Loading 3 afterwards selects the fourth item.
    void comboBoxWithoutSelection() {
        HostDialog dialog;
        dialog.index = -1;
        dialog.selection = "";
        CDataExchange load(dialog, false);
        DDX_CBIndex(load, 1008, dialog.index);
        QVERIFY(dialog.UpdateData(true));
        QCOMPARE(dialog.index, -1);
        QCOMPARE(dialog.selection, std::string());
        dialog.index = 3;
        dialog.UpdateData(false);
        QCOMPARE(dialog.DlgItem<QComboBox>(1008)->currentIndex(), 3);
    }

    void integerField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("message");
        const QString notInteger = "Please enter an integer.";
        const QString outOfRange = "Please enter an integer between 1 and 65535.";
        // A leading blank is skipped and the digits are read until the first letter, so " 8080abc"
        // gives 8080 with no message.
        QTest::newRow("leading blank, trailing letters") << " 8080abc" << true << 8080 << "";
        QTest::newRow("trailing letter") << "80x" << true << 80 << "";
        QTest::newRow("letters") << "abc" << false << 0 << notInteger;
        QTest::newRow("empty") << "" << false << 0 << notInteger;
        QTest::newRow("zero") << "0" << false << 0 << outOfRange;
        QTest::newRow("lowest") << "1" << true << 1 << "";
        QTest::newRow("highest") << "65535" << true << 65535 << "";
        // 65536 is read into port and then refused by the range check; the port keeps the read
        // value.
        QTest::newRow("one above") << "65536" << false << 65536 << outOfRange;
        QTest::newRow("negative") << "-5" << false << -5 << outOfRange;
        QTest::newRow("plus sign") << "+7" << true << 7 << "";
        QTest::newRow("sign alone") << "-" << false << 0 << notInteger;
        // A number too large for int is kept as INT_MAX and then refused by the range check.
        QTest::newRow("beyond int") << "99999999999" << false << INT_MAX << outOfRange;
        // A digit placed after 63 blanks is expected to be rejected as no integer at all.
        QTest::newRow("digit past 63 characters")
            << QString(63, ' ') + "5" << false << 0 << notInteger;
    }
    void integerField() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(int, port);
        QFETCH(QString, message);
        // boxes records each message box request made while it lives, so failures can be checked
        // without a window opening.
        MessageBoxRecorder boxes;
        PortDialog dialog;
        ShowAndWait(dialog);
        dialog.SetDlgItemText(1012, text);
        // Clicking OK runs the save exchange. On success the dialog ends with IDOK; on failure it
        // stays open.
        dialog.DlgItem<QPushButton>(IDOK)->click();

        QCOMPARE(dialog.isVisible(), !accepted);
        if (accepted) {
            QCOMPARE(dialog.result(), IDOK);
            QCOMPARE(dialog.port, port);
            QVERIFY(boxes.requests.empty());
            return;
        }
        // Text that is not a number leaves port at 0, its start value. A number read and then
        // refused by the range is already stored in port.
        if (message == "Please enter an integer.")
            QCOMPARE(dialog.port, 0); // not taken
        else
            QCOMPARE(dialog.port, port); // taken, then refused by the range
        QCOMPARE(boxes.requests.size(), size_t(1));
        const MessageBoxRequest& box = boxes.requests[0];
        QCOMPARE(box.text, message);
        QCOMPARE(box.caption, QString("Tessary"));
        QCOMPARE(box.buttons, MessageBoxButtons::Ok);
        QCOMPARE(box.icon, MessageBoxIcon::Warning);
        // After the warning, focus returns to the port field with its whole text selected.
        auto* edit = dialog.DlgItem<QLineEdit>(1012);
        QCOMPARE(dialog.focusWidget(), edit);
        QCOMPARE(edit->selectedText(), text);
    }

    // The port text "x" fails. The user text was exchanged before it and is saved, and only one
    // message is shown, so the exchange stops at the first failed field.
    void aFailedFieldStopsTheExchange() {
        MessageBoxRecorder boxes;
        PortDialog dialog;
        dialog.SetDlgItemText(1012, "x");
        dialog.SetDlgItemText(1009, "carol");
        QVERIFY(!dialog.UpdateData(true));
        QCOMPARE(dialog.user, std::string("carol")); // exchanged before the port
        QCOMPARE(boxes.requests.size(), size_t(1));  // one message only
    }

    void messageBoxAnswers() {
        // A real box: answer it with its No button.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QCOMPARE(box->windowTitle(), QString("Tessary"));
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(
            ShowMessageBox(nullptr, "Exit?", MessageBoxButtons::YesNo, MessageBoxIcon::Question),
            IDNO);
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(ShowMessageBox(nullptr, "Done"), IDOK);

        // Given IDYES, the recorder answers requests itself, so no window opens, and it keeps the
        // text asked for.
        MessageBoxRecorder boxes(IDYES);
        QCOMPARE(ShowMessageBox(nullptr, "Sure?", MessageBoxButtons::YesNo), IDYES);
        QCOMPARE(boxes.requests.at(0).text, QString("Sure?"));
    }

    void webPagesGoThroughTheOpener() {
        QStringList opened;
        // SetUrlOpener returns the opener in force before, which is restored right after the call
        // and before the check, so a failure cannot leave this lambda in place for later code.
        UrlOpener previous = SetUrlOpener([&](const QString& target) {
            opened << target;
            return true;
        });
        QVERIFY(OpenUrl("http://corvex.test/manage/"));
        SetUrlOpener(previous);
        QCOMPARE(opened, QStringList{"http://corvex.test/manage/"});
    }

    void menuBarFromTheMenuData() {
        QWidget window;
        // The bar's top-level actions keep the menu data's order and mnemonic ampersands.
        QMenuBar* bar = BuildMenuBar(*FindMenu(IDR_MAINFRAME), &window);
        QStringList titles;
        for (QAction* action : bar->actions())
            titles << action->text();
        QCOMPARE(titles, QStringList({"&File", "&View", "&Accounts", "Ho&sts", "&Help"}));

        QMenu* file = bar->actions().at(0)->menu();
        // The File menu holds a command, a separator and a command; MenuCommand reads each
        // action's command id.
        QCOMPARE(file->actions().size(), 3);
        QCOMPARE(MenuCommand(file->actions().at(0)), 152u);
        QVERIFY(file->actions().at(1)->isSeparator());
        QCOMPARE(MenuCommand(file->actions().at(2)), 57665u);

        QMenu* help = bar->actions().at(4)->menu();
        // The second Help entry is a submenu titled "On the Web", and its fifth action carries the
        // command checked below.
        QMenu* web = help->actions().at(1)->menu();
        QVERIFY(web != nullptr);
        QCOMPARE(web->title(), QString("On the Web"));
        QCOMPARE(MenuCommand(web->actions().at(4)), 141u);
    }

    void trayPopupFromTheMenuData() {
        QWidget window;
        // The tray popup has two commands, and the first one is its default action.
        QMenu* popup = BuildPopupMenu(*FindMenu(IDR_TRAY), &window);
        QVERIFY(popup != nullptr);
        QCOMPARE(popup->actions().size(), 2);
        QCOMPARE(popup->defaultAction(), popup->actions().at(0));
        QCOMPARE(MenuCommand(popup->actions().at(0)), 161u);
        QCOMPARE(MenuCommand(popup->actions().at(1)), 160u);
    }
};

// QTEST_MAIN supplies main, which creates the application and runs the test object. The moc
// include is needed because this .cpp file defines a Q_OBJECT class.
QTEST_MAIN(DialogUiTest)
#include "dialog_ui_test.moc"
