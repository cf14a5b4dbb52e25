#include "desktop/dialogs/status_dlg.h"

#include "platform/ui/data_exchange.h"

CStatusDlg::CStatusDlg(QWidget* parent) : CDialog(IDD_STATUS_LOG, parent) {}

void CStatusDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_LOG, m_logText);
}
