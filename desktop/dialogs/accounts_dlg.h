// "Tessary Account Management" (template 106): the accounts as large icons,
// in list order, with Add, Edit, Remove and Sign up. It keeps no copy of the
// accounts: item i is the account at index i of the shared list, and every
// button finishes its change, file saves included, before it returns.
#pragma once

#include "client/shared_data.h"
#include "platform/ui/dialog.h"

class QListWidget;

class CAccountsDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int {
        IDC_ACCOUNT_LIST = 1013,
        IDC_ADD = 1014,
        IDC_REMOVE = 1015,
        IDC_SIGN_UP = 1016,
        IDC_EDIT = 1017,
    };

    explicit CAccountsDlg(CSharedData& data = TheSharedData(), QWidget* parent = nullptr);

    QListWidget* AccountList() const { return m_list; }
    // The item holding the selection mark (the last one selected), or -1.
    int SelectedAccount() const;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refill();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSignUp();

    CSharedData& m_data;
    QListWidget* m_list;
    int m_selectionMark = -1;
};
