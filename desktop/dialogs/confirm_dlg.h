// "Confirm" (template 111): a Yes/No question with a "Do not show this
// message again." check box. Yes and No read the check box; Esc and the
// close box end with IDCANCEL without reading it.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CConfirmDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int {
        IDC_QUESTION = 1032,
        IDC_DO_NOT_SHOW_AGAIN = 1033,
    };

    explicit CConfirmDlg(QWidget* parent = nullptr);

    std::string m_question;   // set by the caller before showing
    int m_doNotShowAgain = 0; // 0/1, read by Yes and No only

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void EndReadingCheckBox(int result);
};
