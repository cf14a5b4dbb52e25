// "Tessary Options" (template 153): how the client is started, and whether
// an address change sends an update by itself.
#pragma once

#include "desktop/dialogs/dialog_header.h"
#include "platform/ui/dialog.h"

class COptionsDlg : public CDialog {
    Q_OBJECT

public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int m_autoUpdate = 0; // check box 1002: the options' auto refresh
    int m_launchMode = 0; // checked button of 1003-1005 (LaunchMode), -1 for none

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

private:
    CDialogHeader m_header;
};
