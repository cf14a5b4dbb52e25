#include "desktop/dialogs/account_properties_dlg.h"

#include "client/password_digest.h"
#include "config/account_fields.h"
#include "desktop/dialogs/dialog_header.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/message_box.h"

#include <QLineEdit>

namespace {

// What a Locked password field shows; the stored digest is never shown.
constexpr const char* kHiddenPassword = "xxxx";

} // namespace

CAccountPropertiesDlg::CAccountPropertiesDlg(QWidget* parent)
    : CDialog(IDD_ACCOUNT_PROPERTIES, parent) {
    AttachDialogHeader(*this);
    SetCommandHandler(IDC_CHANGE, [this] { OnChange(); });
}

bool CAccountPropertiesDlg::PasswordChanged() const {
    return m_passwordChanged || (!m_openedLocked && !m_password.empty());
}

std::string CAccountPropertiesDlg::GetPasswordDigest() const {
    return PasswordDigest(m_password);
}

QLineEdit* CAccountPropertiesDlg::PasswordEdit() const {
    return DlgItem<QLineEdit>(IDC_PASSWORD);
}

bool CAccountPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_passwordChanged = false;
    m_openedLocked = !m_password.empty();
    if (m_openedLocked) {
        m_password = kHiddenPassword;
        PasswordEdit()->setReadOnly(true);
    }
    UpdateData(false);
    return true;
}

void CAccountPropertiesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_USER_NAME, m_userName);
    DDX_Text(dx, IDC_PASSWORD, m_password);
    DDX_Text(dx, IDC_UPDATE_SERVER, m_updateServer);
    DDX_Text(dx, IDC_UPDATE_PORT, m_updatePort);
    DDV_MinMaxInt(dx, m_updatePort, kMinUpdatePort, kMaxUpdatePort);
}

void CAccountPropertiesDlg::OnChange() {
    UpdateData(true); // keeps what was typed; a refused port changes nothing here
    m_password.clear();
    UpdateData(false);
    PasswordEdit()->setReadOnly(false);
    PasswordEdit()->setFocus(Qt::OtherFocusReason);
    m_passwordChanged = true;
}

// Trims the value; refuses it when it is then empty (silently) or when it
// holds a TAB or line break, which accounts.dat could not keep (with a
// warning). A refused field gets the focus with its text selected.
bool CAccountPropertiesDlg::AcceptTextField(int id, std::string& value,
                                            const char* unstorableMessage) {
    const TextFieldCheck check = CheckAccountTextField(value);
    if (check == TextFieldCheck::Accepted)
        return true;
    if (check == TextFieldCheck::Unstorable)
        ShowMessageBox(this, QString::fromUtf8(unstorableMessage), MessageBoxButtons::Ok,
                       MessageBoxIcon::Warning);
    CDataExchange focus(*this, true);
    focus.PrepareCtrl(id);
    focus.Fail();
    return false;
}

void CAccountPropertiesDlg::OnOK() {
    if (!UpdateData(true))
        return;
    if (!AcceptTextField(IDC_USER_NAME, m_userName, kUserNameUnstorable))
        return;
    if (!AcceptTextField(IDC_UPDATE_SERVER, m_updateServer, kServerUnstorable))
        return;
    EndDialog(IDOK);
}
