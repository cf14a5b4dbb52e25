/*
 * Each DDX_ call looks up its control by id through PrepareCtrl, then copies the control's state
 * into the member on save, or the member into the control on load. A failed save shows a warning
 * box, puts focus on the control prepared last and marks the exchange failed. After that, every
 * later DDX_ and DDV_ call on the same exchange returns at once. DDV_MinMaxInt prepares no
 * control, so it must follow its field's DDX_Text for a failure to point at that field.
 */
#include "platform/ui/data_exchange.h"

#include "text/text.h"
#include "platform/ui/control_access.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "resources/string_table.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// How much of a field the integer reading looks at.
constexpr int kIntegerFieldChars = 63;

QString FromStd(const std::string& text) {
    return QString::fromUtf8(text);
}
std::string ToStd(const QString& text) {
    return text.toStdString();
}

void Complain(CDataExchange& dx, const QString& text) {
    ShowMessageBox(&dx.Dialog(), text, MessageBoxButtons::Ok, MessageBoxIcon::Warning);
    dx.Fail();
}

// Sets the checked state of a button that may sit in an exclusive group:
// such a group would refuse to uncheck its last checked button.
void SetChecked(QAbstractButton* button, bool checked) {
    QButtonGroup* group = button->group();
    bool exclusive = group != nullptr && group->exclusive();
    // Exclusivity is lifted only around an uncheck and restored right after, so the group stays
    // exclusive for the user.
    if (exclusive && !checked)
        group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        group->setExclusive(true);
}

} // namespace

CDataExchange::CDataExchange(CDialog& dialog, bool saveAndValidate)
    : m_dialog(dialog), m_saveAndValidate(saveAndValidate) {}

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_lastControl = m_dialog.GetDlgItem(id);
    return m_lastControl;
}

// An id with no control still marks the exchange failed; only the focus step is skipped.
void CDataExchange::Fail() {
    m_failed = true;
    if (m_lastControl == nullptr)
        return;
    m_lastControl->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl))
        edit->selectAll();
    else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(m_lastControl))
        multiLine->selectAll();
}

std::optional<int> ParseDialogInteger(std::string_view text) {
    return ParseLeadingInteger(text.substr(0, kIntegerFieldChars));
}

void DDX_Text(CDataExchange& dx, int id, std::string& value) {
    if (dx.Failed())
        return;
    QWidget* control = dx.PrepareCtrl(id);
    if (dx.SaveAndValidate())
        value = ToStd(WindowText(control));
    else
        SetWindowText(control, FromStd(value));
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    QWidget* control = dx.PrepareCtrl(id);
    if (!dx.SaveAndValidate()) {
        SetWindowText(control, QString::number(value));
        return;
    }
    QString text = WindowText(control).left(kIntegerFieldChars);
    std::optional<int> parsed = ParseDialogInteger(ToStd(text));
    // An empty or non-numeric field fails with the warning and leaves value unchanged.
    if (!parsed) {
        Complain(dx, FromStd(LoadResString(IDS_ENTER_INTEGER)));
        return;
    }
    value = *parsed;
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int minValue, int maxValue) {
    if (dx.Failed() || !dx.SaveAndValidate())
        return;
    // Both bounds are inclusive: with 1 and 65535, both 1 and 65535 pass and 0 fails.
    if (value >= minValue && value <= maxValue)
        return;
    // Every %1 in the resource text becomes minValue and every %2 becomes maxValue.
    QString text = FromStd(LoadResString(IDS_ENTER_INTEGER_IN));
    text.replace(QStringLiteral("%1"), QString::number(minValue));
    text.replace(QStringLiteral("%2"), QString::number(maxValue));
    Complain(dx, text);
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    auto* button = qobject_cast<QAbstractButton*>(dx.PrepareCtrl(id));
    // A control that is not a button is skipped without failing the exchange.
    if (button == nullptr)
        return;
    if (dx.SaveAndValidate())
        value = button->isChecked() ? 1 : 0;
    else
        SetChecked(button, value != 0);
}

void DDX_Radio(CDataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    std::vector<QWidget*> group = dx.Dialog().RadioGroup(id);
    // If more than one button is checked, the last one's index wins; none checked gives -1.
    if (dx.SaveAndValidate()) {
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (static_cast<QAbstractButton*>(group[i])->isChecked())
                value = static_cast<int>(i);
        return;
    }
    // Every button but the one at value is unchecked, so -1 or an index past the end leaves all of
    // them unchecked.
    for (size_t i = 0; i < group.size(); ++i)
        SetChecked(static_cast<QAbstractButton*>(group[i]), static_cast<int>(i) == value);
}

void DDX_CBIndex(CDataExchange& dx, int id, int& value) {
    if (dx.Failed())
        return;
    auto* combo = qobject_cast<QComboBox*>(dx.PrepareCtrl(id));
    if (combo == nullptr)
        return;
    // On load, an index outside 0..count-1 clears the selection instead of being passed on.
    if (dx.SaveAndValidate())
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void DDX_CBString(CDataExchange& dx, int id, std::string& value) {
    if (dx.Failed())
        return;
    auto* combo = qobject_cast<QComboBox*>(dx.PrepareCtrl(id));
    if (combo == nullptr)
        return;
    if (dx.SaveAndValidate()) {
        value = ToStd(combo->currentText());
        return;
    }
    // With no item matching, an editable combo shows value as typed, and a drop-down list keeps
    // its selection.
    int found = combo->findText(FromStd(value), Qt::MatchStartsWith);
    if (found >= 0)
        combo->setCurrentIndex(found);
    else if (combo->isEditable())
        combo->setEditText(FromStd(value));
}
