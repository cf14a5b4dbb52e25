/*
 * Builds the two first-run welcome pages. The first wires its sign-up button to open the service's
 * sign-up page. The last picks one of three messages from flags that the caller sets, then copies
 * it into its message control when the dialog opens.
 */
#include "desktop/dialogs/welcome_dlg.h"

#include "desktop/dialogs/dialog_header.h"
#include "desktop/web_pages.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/url_opener.h"
#include "resources/string_table.h"

namespace {
constexpr const char* kConfigured =
    "Tessary is now configured and will keep your hosts updated. To change the way Tessary "
    "runs, select Options from the File menu. To change the way one of your hosts is updated, "
    "double click the name of the host.";
constexpr const char* kNotConfigured =
    "Tessary does not have any accounts configured. You can add an account later by selecting "
    "New Account from the Accounts menu.";
} // namespace

CWelcomeDlg::CWelcomeDlg(QWidget* parent) : CDialog(IDD_WELCOME, parent) {
    AttachDialogHeader(*this);
    SetCommandHandler(IDC_CREATE_ACCOUNT, [] { OpenUrl(ServicePage(kSignUpPath)); });
}

bool CWelcomeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GetDlgItem(IDOK)->setFocus(Qt::TabFocusReason);
    return false; // the focus is set
}

CWelcome2Dlg::CWelcome2Dlg(QWidget* parent) : CDialog(IDD_WELCOME2, parent) {
    AttachDialogHeader(*this);
}

bool CWelcome2Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // A failed store takes precedence over m_accountsConfigured, so the page never reports
    // accounts as configured when nothing could be saved.
    if (m_nothingStored)
        m_message = LoadResString(IDS_WELCOME_NOT_STORED);
    else
        m_message = m_accountsConfigured ? kConfigured : kNotConfigured;
    // Copies m_message into IDC_MESSAGE through DoDataExchange, and must come after the message is
    // chosen.
    UpdateData(false);
    return true;
}

void CWelcome2Dlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_MESSAGE, m_message);
}
