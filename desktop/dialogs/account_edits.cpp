/*
 * Both functions run the account properties dialog without holding data.mutex, and take the lock
 * only to write into data.accounts and save. EditAccountByDialog works from a copy taken by
 * CopyAccount and, after the dialog, looks the account up again by its id, because the list may
 * have changed while the dialog was open.
 */
#include "desktop/dialogs/account_edits.h"

#include "desktop/dialogs/account_properties_dlg.h"

bool AddAccountByDialog(CSharedData& data, QWidget* parent) {
    CAccountPropertiesDlg dialog(parent);
    // A new account starts with the default server and port; the user name and password start
    // empty.
    dialog.m_updateServer = DefaultUpdateServer();
    dialog.m_updatePort = kDefaultUpdatePort;
    if (dialog.DoModal() != IDOK)
        return false;
    std::lock_guard lock(data.mutex);
    // The digest is taken of whatever the field held, the empty text included.
    data.accounts.Add(CAccount(data.accounts, dialog.m_userName, dialog.GetPasswordDigest(),
                               dialog.m_updateServer, dialog.m_updatePort));
    data.accounts.Save();
    return true;
}

bool EditAccountByDialog(CSharedData& data, int index, QWidget* parent) {
    CAccount account;
    if (!data.CopyAccount(index, account))
        return false;
    CAccountPropertiesDlg dialog(parent);
    dialog.m_userName = account.m_userName;
    dialog.m_password = account.m_password;
    dialog.m_updateServer = account.m_updateServer;
    dialog.m_updatePort = account.m_updatePort;
    if (dialog.DoModal() != IDOK)
        return false;

    std::lock_guard lock(data.mutex);
    // The account is found again by its id, with index as the place to look first; -1 means it was
    // removed meanwhile, and nothing is changed or saved.
    const int current = data.accounts.FindAccountIndex(account.m_accountId, index);
    if (current < 0)
        return false;
    CAccount& stored = data.accounts[current];
    stored.m_userName = dialog.m_userName;
    stored.m_updateServer = dialog.m_updateServer;
    stored.m_updatePort = dialog.m_updatePort;
    // Without a change the stored digest stays; the dialog's text would be "xxxx" or the digest
    // itself.
    if (dialog.PasswordChanged())
        stored.m_password = dialog.GetPasswordDigest();
    data.accounts.Save();
    return true;
}
