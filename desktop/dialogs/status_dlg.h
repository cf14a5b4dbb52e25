// "Status Log" (template 108): the whole status log, read-only, unwrapped,
// opening at its top. The caller reads the log; the dialog never touches the
// file and does not follow it while open.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class CStatusDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int { IDC_LOG = 1025 };

    explicit CStatusDlg(QWidget* parent = nullptr);

    std::string m_logText; // every line ending in CR LF

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
