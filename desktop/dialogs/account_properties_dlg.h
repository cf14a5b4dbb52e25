// "Account Properties" (template 107): one account's user name, password,
// update server and port. It only collects the values; the caller stores
// them.
//
// The password field is Locked when the dialog opens with a password (a
// stored account's digest): it shows "xxxx", read-only, and the stored digest
// is kept. It is Editable when it opens empty (a new account) or after
// Change: it holds plain text, of which the caller stores the digest. Only
// Change unlocks it; nothing locks it again.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

class QLineEdit;

class CAccountPropertiesDlg : public CDialog {
    Q_OBJECT

public:
    enum ControlId : int {
        IDC_USER_NAME = 1009,
        IDC_PASSWORD = 1010,
        IDC_UPDATE_SERVER = 1011,
        IDC_UPDATE_PORT = 1012,
        IDC_CHANGE = 1026,
    };

    explicit CAccountPropertiesDlg(QWidget* parent = nullptr);

    // Set by the caller before showing. After IDOK the user name and the
    // update server come back trimmed; the password is never trimmed.
    std::string m_userName;
    std::string m_password; // the stored digest, "xxxx", or typed text
    std::string m_updateServer;
    int m_updatePort = 0;

    // Whether the caller is to store a new password: Change was pressed, or
    // the field opened editable for a stored account without a password and
    // the user typed one.
    bool PasswordChanged() const;
    // The digest of the password member, the empty text included.
    std::string GetPasswordDigest() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    // Port first (with its messages), then user name, then server: a refused
    // field gets the focus and the dialog stays open.
    void OnOK() override;

private:
    void OnChange();
    bool AcceptTextField(int id, std::string& value, const char* unstorableMessage);
    QLineEdit* PasswordEdit() const;

    bool m_passwordChanged = false;
    bool m_openedLocked = false;
};
