/*
 * Exchanges the auto-update check box and the launch radio group with two int members, which the
 * caller sets before showing the dialog and reads after OK.
 */
#include "desktop/dialogs/options_dlg.h"

#include "platform/ui/data_exchange.h"

namespace {
constexpr int IDC_AUTO_UPDATE = 1002;
constexpr int IDC_LAUNCH_AT_LOGON = 1003; // first of the launch radio group
} // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : CDialog(IDD_OPTIONS, parent) {}

bool COptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateData(false);
    m_header = AttachDialogHeader(*this);
    return true;
}

void COptionsDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, IDC_AUTO_UPDATE, m_autoUpdate);
    DDX_Radio(dx, IDC_LAUNCH_AT_LOGON, m_launchMode);
}
