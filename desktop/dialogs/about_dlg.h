// "About Tessary" (template 100): the application icon, the product name and
// its version; OK closes it.
#pragma once

#include "platform/ui/dialog.h"

class CAboutDlg : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr) : CDialog(IDD_ABOUT, parent) {}
};
