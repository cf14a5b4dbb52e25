/*
 * Copies the host and its account's user name under the lock, runs the dialog with the lock
 * released, then takes the lock again and applies the result to wherever that host now sits.
 */
#include "desktop/dialogs/host_edits.h"

#include "config/data_edits.h"
#include "desktop/dialogs/host_dlg.h"

bool EditHostByDialog(CSharedData& data, int index, QWidget* parent) {
    CHost host;
    std::string userName;
    {
        std::lock_guard lock(data.mutex);
        // An index outside the current list opens nothing and returns false.
        if (index < 0 || index >= data.hosts.GetCount())
            return false;
        host = data.hosts[index];
        userName = data.accounts.FindAccount(host.m_accountId).m_userName;
    }
    // The lock is not held while the modal dialog runs, so other threads can change the shared
    // data while it is open.
    CHostDlg dialog(parent);
    dialog.m_accountText = "Account: " + userName;
    dialog.m_titleText = "Host: " + host.m_hostName;
    dialog.m_addressType = host.m_addressType;
    dialog.m_interfaceNumber = host.m_interfaceNumber;
    dialog.m_ipAddress = host.m_ipAddress;
    dialog.m_noUpdates = host.m_noUpdates;
    if (dialog.DoModal() != IDOK)
        return false;

    CHost edited = host;
    edited.m_addressType = dialog.m_addressType;
    edited.m_interfaceNumber = dialog.m_interfaceNumber;
    edited.m_ipAddress = dialog.m_ipAddress;
    edited.m_noUpdates = dialog.m_noUpdates;
    std::lock_guard lock(data.mutex);
    // The copy taken before the dialog is looked up again. The lock held from here to the return
    // keeps the list from changing between the lookup and the edit.
    const int current = data.hosts.FindHostIndex(host, index);
    if (current >= 0)
        ApplyHostEdit(data.hosts, current, edited);
    else
        data.hosts.Save();
    return true;
}
