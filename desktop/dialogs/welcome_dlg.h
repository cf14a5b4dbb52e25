// The two pages of the first-run welcome (templates 109 and 110). Neither
// reads or writes a file.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

// The first page; its button opens the sign-up page and leaves it open.
class CWelcomeDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int { IDC_CREATE_ACCOUNT = 1031 };

    explicit CWelcomeDlg(QWidget* parent = nullptr);

protected:
    // Opens with the focus on Continue, so Enter continues: a focused push
    // button takes Enter, and the sign-up button comes first in the tab order.
    bool OnInitDialog() override;
};

// The last page: whether the client is now configured.
class CWelcome2Dlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int { IDC_MESSAGE = 1032 };

    explicit CWelcome2Dlg(QWidget* parent = nullptr);

    bool m_accountsConfigured = false; // set by the caller before showing
    bool m_nothingStored = false;      // the data folder took nothing: not configured
    std::string m_message;             // set from it when the dialog opens

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
};
