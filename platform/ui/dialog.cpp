/*
 * Turns a dialog template into a fixed-size Qt dialog. Build creates one widget per template
 * control and sizes everything from the template font's base units. It then indexes the widgets by
 * id, groups runs of radio buttons, links label mnemonics and chains the tab order. Button clicks,
 * Esc and the close box all reach OnCommand, which prefers a registered handler and otherwise
 * falls back to OnOK or OnCancel. OnInitDialog runs on the first show only. Notifications arrive
 * as CNotifyEvent through event() and are re-emitted as the notified signal.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/control_access.h"
#include "platform/ui/control_factory.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/notify_event.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
const DialogTemplate& TemplateOrEmpty(int templateId) {
    // Fallback for an unknown id: zero size, no controls, caption only. It is static because the
    // dialog keeps the template's address in m_template for its whole life.
    static const DialogTemplate empty{0, "", 0, 0, "MS Sans Serif", 8, 400, DialogCaption, {}};
    const DialogTemplate* found = FindDialogTemplate(templateId);
    return found != nullptr ? *found : empty;
}

Qt::WindowFlags DialogFlags(std::uint32_t style) {
    // CustomizeWindowHint drops the default decorations, so only the hints added below appear. A
    // style without DialogCaption gets no title bar.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((style & DialogCaption) != 0)
        flags |= Qt::WindowTitleHint;
    if ((style & DialogSysMenu) != 0)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

bool IsTabStop(const QWidget* control) {
    return (ControlStyles(control) & ControlTabStop) != 0;
}
} // namespace

CDialog::CDialog(int templateId, QWidget* parent) : CDialog(TemplateOrEmpty(templateId), parent) {}

CDialog::CDialog(const DialogTemplate& dialog, QWidget* parent)
    : QDialog(parent), m_template(&dialog) {
    Build();
}

CDialog::~CDialog() = default;

void CDialog::Build() {
    // Order matters: the font must be set before the base units are measured, and the base units
    // must exist before the size and the controls are computed from them.
    setWindowFlags(DialogFlags(m_template->style));
    setWindowTitle(QString::fromUtf8(m_template->caption));
    setFont(TemplateFont(*m_template));
    m_baseUnits = DialogBaseUnits(font());
    setFixedSize(DluToPixelsX(m_template->cx, m_baseUnits),
                 DluToPixelsY(m_template->cy, m_baseUnits));

    for (const DialogControl& control : m_template->controls) {
        QWidget* widget = CreateTemplateControl(control, m_baseUnits, this);
        m_controls.push_back(widget);
        // Static controls still join m_controls for tab order and buddies, but cannot be looked up
        // by id. With duplicate ids, emplace keeps the first.
        if (control.id != IDC_STATIC)
            m_byId.emplace(control.id, widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            int id = control.id;
            // The handler is looked up at click time, so a SetCommandHandler call made after
            // construction still applies to this button.
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    BuildRadioGroups();
    LinkBuddies(); // before measuring the labels: a mnemonic's "&" takes no room then
    WidenCutOffLabels(*m_template, m_controls, width());
    // Uses template order and skips widgets that cannot take focus.
    ChainTabOrder();
}

// Relies on m_controls[i] matching m_template->controls[i]. Consecutive AutoRadioButton entries
// share one QButtonGroup; any other kind ends the run, and ControlGroup starts a new one. For
// example, radio A, radio B (group), radio C, edit, radio D gives {A}, {B, C} and {D}.
void CDialog::BuildRadioGroups() {
    QButtonGroup* group = nullptr;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const DialogControl& control = m_template->controls[i];
        if (control.kind != ControlKind::AutoRadioButton) {
            group = nullptr;
            continue;
        }
        if (group == nullptr || (control.style & ControlGroup) != 0) {
            group = new QButtonGroup(this);
            m_radioGroups.push_back(group);
        }
        // Relies on the factory creating a QRadioButton for every AutoRadioButton entry.
        group->addButton(static_cast<QRadioButton*>(m_controls[i]));
    }
}

// A label's mnemonic moves the focus to the next control that can take it.
void CDialog::LinkBuddies() {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(m_controls[i]);
        if (label == nullptr || (ControlStyles(label) & StaticNoPrefix) != 0)
            continue;
        // Cleared first, so a rerun after ReplaceDlgItem drops a buddy that is no longer the next
        // focusable control.
        label->setBuddy(nullptr);
        for (size_t j = i + 1; j < m_controls.size(); ++j) {
            if (m_controls[j]->focusPolicy() != Qt::NoFocus) {
                label->setBuddy(m_controls[j]);
                break;
            }
        }
    }
}

void CDialog::ChainTabOrder() {
    QWidget* previous = nullptr;
    for (QWidget* control : m_controls) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

QRect CDialog::MapDialogRect(const QRect& dlu) const {
    return DluToPixels(dlu, m_baseUnits);
}

QWidget* CDialog::GetDlgItem(int id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// Any member's id returns its whole group, in the order the buttons were added (template order).
// The result is empty when the id is missing, is not a button, or has no group.
std::vector<QWidget*> CDialog::RadioGroup(int firstId) const {
    std::vector<QWidget*> buttons;
    auto* first = qobject_cast<QAbstractButton*>(GetDlgItem(firstId));
    if (first == nullptr || first->group() == nullptr)
        return buttons;
    for (QAbstractButton* button : first->group()->buttons())
        buttons.push_back(button);
    return buttons;
}

QString CDialog::GetDlgItemText(int id) const {
    return WindowText(GetDlgItem(id));
}

void CDialog::SetDlgItemText(int id, const QString& text) {
    SetWindowText(GetDlgItem(id), text);
}

bool CDialog::ReplaceDlgItem(int id, QWidget* replacement) {
    QWidget* original = GetDlgItem(id);
    if (original == nullptr || replacement == nullptr || replacement == original)
        return false;
    // The replacement is reparented before TakeOverControl, and the lists are repointed before the
    // original is deleted, so no stored pointer outlives it.
    replacement->setParent(this);
    TakeOverControl(replacement, original);
    for (QWidget*& control : m_controls)
        if (control == original)
            control = replacement;
    m_byId[id] = replacement;
    // Read before the delete, because the widget is gone afterwards.
    bool hadFocus = original->hasFocus();
    delete original;
    // Buddies and tab order pointed at the deleted widget, so both are rebuilt.
    LinkBuddies();
    ChainTabOrder();
    if (hadFocus)
        replacement->setFocus();
    return true;
}

int CDialog::DoModal() {
    // exec returns the value later passed to done, e.g. IDOK.
    return exec();
}

void CDialog::EndDialog(int result) {
    done(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialog::SetCommandHandler(int id, std::function<void()> handler) {
    // Replaces any earlier handler for this id. An empty function falls back to the defaults,
    // because OnCommand tests it before calling.
    m_commandHandlers[id] = std::move(handler);
}

// Returns true when handled. A handler for IDOK replaces OnOK entirely, so validation runs only if
// the handler asks for it.
bool CDialog::OnCommand(int id) {
    auto it = m_commandHandlers.find(id);
    if (it != m_commandHandlers.end() && it->second) {
        it->second();
        return true;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnNotify(int id, unsigned code) {
    emit notified(id, code);
}

void CDialog::reject() {
    // QDialog calls reject on Esc; routing it through OnCommand lets an IDCANCEL handler decide
    // whether the dialog ends.
    OnCommand(IDCANCEL);
}

void CDialog::closeEvent(QCloseEvent* event) {
    // The close box is the Cancel command; the handler decides whether the
    // dialog ends.
    event->ignore();
    // Only a visible dialog turns a close request into Cancel.
    if (isVisible())
        OnCommand(IDCANCEL);
}

void CDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows, such as a second DoModal, do not push the member values into the controls
    // again.
    if (m_initialised)
        return;
    m_initialised = true;
    if (OnInitDialog())
        FocusFirstTabStop();
}

void CDialog::FocusFirstTabStop() {
    for (QWidget* control : m_controls) {
        // Requires the ControlTabStop style, not just a focus policy. If no control qualifies,
        // focus is left as it is.
        if (IsTabStop(control) && control->isEnabled() && control->isVisibleTo(this)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool CDialog::event(QEvent* event) {
    if (event->type() == CNotifyEvent::EventType()) {
        auto* notify = static_cast<CNotifyEvent*>(event);
        OnNotify(notify->Id(), notify->Code());
        // Returning true makes NotifyParent's sendEvent report the notification as handled.
        return true;
    }
    return QDialog::event(event);
}
