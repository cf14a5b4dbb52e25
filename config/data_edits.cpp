/*
 * Makes edits that change the host and account lists together, or that spread one host's address
 * settings across its group, and saves each touched file after the edit in memory.
 */
#include "config/data_edits.h"

bool RemoveAccount(CAccountList& accounts, CHostList& hosts, int accountIndex) {
    if (accountIndex < 0 || accountIndex >= accounts.GetCount())
        return false;
    const int accountId = accounts[accountIndex].m_accountId;
    // i advances only when nothing was removed, because RemoveAt moves the next host into position
    // i.
    for (int i = 0; i < hosts.GetCount();) {
        if (hosts[i].m_accountId == accountId)
            hosts.RemoveAt(i);
        else
            ++i;
    }
    // The account is removed even when the hosts save fails; the result is false if either save
    // failed.
    const bool hostsSaved = hosts.Save();
    accounts.RemoveAt(accountIndex);
    return accounts.Save() && hostsSaved;
}

bool ApplyHostEdit(CHostList& hosts, int index, const CHost& edited) {
    if (index < 0 || index >= hosts.GetCount())
        return false;
    // The static test uses the stored host's type, not edited's; a stored static host ignores
    // edited entirely, and the list is saved unchanged.
    if (hosts[index].m_addressType != AddressStatic) {
        const std::string group = hosts[index].m_group;
        for (int i = 0; i < hosts.GetCount(); ++i) {
            CHost& host = hosts[i];
            // The group compare is exact, including letter case, across all accounts, and the
            // edited host is itself among the matches.
            if (host.m_group != group)
                continue;
            host.m_addressType = edited.m_addressType;
            host.m_interfaceNumber = edited.m_interfaceNumber;
            host.m_ipAddress = edited.m_ipAddress;
            host.m_noUpdates = edited.m_noUpdates;
        }
    }
    return hosts.Save();
}
