// The dynamic host names of all accounts, stored in hosts.dat.
#pragma once

#include "config/settings_file.h"

#include <algorithm>
#include <string>
#include <vector>

enum AddressType : int {
    AddressAutomatic = 0, // the server takes the address from the connection
    AddressInterface = 1, // the address of one local adapter
    AddressStatic = 2,    // a fixed address kept at the service's web site
};

class CHost {
public:
    std::string m_hostName;
    int m_accountId = 0;
    std::string m_hostType;
    std::string m_group;
    int m_addressType = AddressAutomatic;
    int m_interfaceNumber = -1;
    std::string m_ipAddress;
    int m_noUpdates = 0;
};

class CHostList {
public:
    // notes, when given, get what the load left out (see CLoadNote).
    void Load(CLoadNotes* notes = nullptr);
    // Returns whether the file was written (see COptions::Save).
    bool Save() const;

    void Add(const CHost& host) { m_hosts.push_back(host); }
    void RemoveAt(int index, int count = 1);
    // Removes every host the predicate picks, keeping the order of the rest,
    // in one pass over the list. Returns how many were removed.
    template <typename Predicate> int RemoveIf(Predicate&& pick);
    int GetCount() const { return static_cast<int>(m_hosts.size()); }
    CHost& operator[](int index) { return m_hosts.at(static_cast<size_t>(index)); }
    const CHost& operator[](int index) const { return m_hosts.at(static_cast<size_t>(index)); }

    // Where the host is now: at hint when the record there is still that host
    // (same account, name and type), else the first such record; -1 when it
    // is gone. A run may add and remove hosts while a dialog has a copy.
    int FindHostIndex(const CHost& host, int hint = -1) const;

    void FromSettings(const CSettingsFile& file, CLoadNotes* notes = nullptr);
    CSettingsFile ToSettings() const;

private:
    std::vector<CHost> m_hosts;
    LoadOutcome m_loaded = LoadOutcome::Missing;
};

// The most hosts one account may hold. A server's host list comes in at most
// ten reads of 8 KiB, and a host line takes at least 10 bytes, so no list
// that arrives whole names more than 8192 hosts; a real account holds a few,
// a large one some hundreds. Only lists cut short (no end line), which add
// hosts but remove none, could pile up more: from a server that sends a new
// partial list every run, hosts.dat would grow by thousands of hosts a run
// until no program could load it.
constexpr int kMaxHostsPerAccount = 10000;

// Appends a host as the server listed it, unless the account already has one
// of the same type (exact) and name (any letter case), or already holds
// kMaxHostsPerAccount hosts; an existing host keeps all its fields. Does not
// save.
void AddHost(CHostList& hosts, int accountId, const std::string& hostName,
             const std::string& hostType, const std::string& group, int addressType,
             const std::string& ipAddress);

// A host line of a server's host list.
struct CListedHost {
    std::string hostName;
    std::string hostType;
    std::string group;
    int addressType = AddressAutomatic;
    std::string ipAddress;
};

// Adds the listed hosts of one account, in order, exactly as AddHost called
// for each would; but in one pass over the list for all of them. New hosts
// left out because the account holds kMaxHostsPerAccount are appended to
// leftOut when it is given.
void AddListedHosts(CHostList& hosts, int accountId, const std::vector<CListedHost>& listed,
                    std::vector<CListedHost>* leftOut = nullptr);

// Removes the account's hosts whose names are not among the listed names in
// any letter case (the compare AddHost uses), as a retrieval does with a
// complete list. Linear in the number of hosts and names.
void PruneUnlistedHosts(CHostList& hosts, int accountId, const std::vector<std::string>& listed);

std::string HostsFilePath();

template <typename Predicate> int CHostList::RemoveIf(Predicate&& pick) {
    const auto kept = std::remove_if(m_hosts.begin(), m_hosts.end(), pick);
    const int removed = static_cast<int>(m_hosts.end() - kept);
    m_hosts.erase(kept, m_hosts.end());
    return removed;
}
