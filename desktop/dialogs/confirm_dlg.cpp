/*
 * Yes and No both end the dialog through one routine that first reads the controls, so after
 * DoModal the caller has both the answer and the check box state.
 */
#include "desktop/dialogs/confirm_dlg.h"

#include "platform/ui/data_exchange.h"

CConfirmDlg::CConfirmDlg(QWidget* parent) : CDialog(IDD_CONFIRM, parent) {
    SetCommandHandler(IDYES, [this] { EndReadingCheckBox(IDYES); });
    SetCommandHandler(IDNO, [this] { EndReadingCheckBox(IDNO); });
}

void CConfirmDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_QUESTION, m_question);
    DDX_Check(dx, IDC_DO_NOT_SHOW_AGAIN, m_doNotShowAgain);
}

void CConfirmDlg::EndReadingCheckBox(int result) {
    UpdateData(true);
    EndDialog(result);
}
