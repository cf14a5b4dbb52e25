// A modal dialog built from a dialog template: fixed size, one Qt widget per
// control, addressed by id, in the template's tab order.
#pragma once

#include "resources/dialog_templates.h"

#include <QDialog>
#include <QSize>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CDataExchange;
class QButtonGroup;

class CDialog : public QDialog {
    Q_OBJECT

public:
    // An unknown template id gives an empty dialog.
    explicit CDialog(int templateId, QWidget* parent = nullptr);
    explicit CDialog(const DialogTemplate& dialog, QWidget* parent = nullptr);
    ~CDialog() override;

    const DialogTemplate& Template() const { return *m_template; }
    QSize BaseUnits() const { return m_baseUnits; }
    // A rectangle in dialog units converted to pixels.
    QRect MapDialogRect(const QRect& dlu) const;

    // The control with this id, or nullptr.
    QWidget* GetDlgItem(int id) const;
    template <class T> T* DlgItem(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    // Every control in tab order, those without an id included.
    const std::vector<QWidget*>& Controls() const { return m_controls; }
    // The radio buttons of the group that starts with this id, in order.
    std::vector<QWidget*> RadioGroup(int firstId) const;

    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);

    // Replaces the template's control by a widget of the dialog's own class,
    // which takes over its id, text, place, state and tab position.
    template <class T> T* SubclassDlgItem(int id) {
        if (GetDlgItem(id) == nullptr)
            return nullptr;
        auto* control = new T(this);
        ReplaceDlgItem(id, control);
        return control;
    }
    bool ReplaceDlgItem(int id, QWidget* replacement);

    // Runs the dialog modally; the id it ended with (IDOK, IDCANCEL, ...).
    int DoModal();
    void EndDialog(int result);

    // Moves member values into the controls (false) or validates and reads
    // them back (true); false when a field failed validation.
    bool UpdateData(bool saveAndValidate = true);

    // What a button click or a command id runs instead of OnCommand's default.
    void SetCommandHandler(int id, std::function<void()> handler);
    // Dispatches a command: a handler of its own, else IDOK and IDCANCEL.
    virtual bool OnCommand(int id);

signals:
    // A control notified the dialog (CNotifyEvent).
    void notified(int id, unsigned code);

protected:
    // Runs once, when the dialog is first shown. The default moves the
    // members into the controls; true puts the focus on the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    // Validates and reads the controls, then ends with IDOK.
    virtual void OnOK();
    // Ends with IDCANCEL: Esc, the close box and a Cancel button come here.
    virtual void OnCancel();
    virtual void OnNotify(int id, unsigned code);

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Build();
    void BuildRadioGroups();
    void LinkBuddies();
    void ChainTabOrder();
    void FocusFirstTabStop();

    const DialogTemplate* m_template;
    QSize m_baseUnits;
    std::vector<QWidget*> m_controls; // template order
    std::map<int, QWidget*> m_byId;
    std::vector<QButtonGroup*> m_radioGroups;
    std::map<int, std::function<void()>> m_commandHandlers;
    bool m_initialised = false;
};
