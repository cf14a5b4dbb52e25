/*
 * Keeps the records of hosts.dat and loads and saves them through CSettingsFile in the same
 * record-by-key-line scheme as accounts.dat, with "Host name" starting each record. A host is told
 * apart by its account id, name and type. AddListedHosts merges a server's listing into the list,
 * adding only hosts the account does not yet hold and stopping at kMaxHostsPerAccount.
 * PruneUnlistedHosts removes the account's hosts that the listing no longer names.
 */
#include "config/host_list.h"

#include "text/text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
constexpr const char* kHostName = "Host name";
constexpr const char* kAccountId = "Account ID";
constexpr const char* kHostType = "Host type";
constexpr const char* kGroup = "Group";
constexpr const char* kAddressType = "Address type";
constexpr const char* kInterfaceNumber = "Interface number";
constexpr const char* kIpAddress = "IP address";
constexpr const char* kNoUpdates = "No updates";

bool IsFieldKey(const std::string& key) {
    return EqualsNoCase(key, kAccountId) || EqualsNoCase(key, kHostType) ||
           EqualsNoCase(key, kGroup) || EqualsNoCase(key, kAddressType) ||
           EqualsNoCase(key, kInterfaceNumber) || EqualsNoCase(key, kIpAddress) ||
           EqualsNoCase(key, kNoUpdates);
}
} // namespace

std::string HostsFilePath() {
    return GetDataFolder() + "/hosts.dat";
}

// Removes up to count hosts from index, clipped at the end: with 5 hosts, (3, 10) removes indices
// 3 and 4. A negative index, a count of zero or less, or an index past the end does nothing.
void CHostList::RemoveAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetCount())
        return;
    const int last = std::min(GetCount(), index + count);
    m_hosts.erase(m_hosts.begin() + index, m_hosts.begin() + last);
}

int CHostList::FindHostIndex(const CHost& host, int hint) const {
    // Names compare exactly here, unlike in AddListedHosts and PruneUnlistedHosts, which ignore
    // letter case.
    auto sameHost = [&](int i) {
        const CHost& other = (*this)[i];
        return other.m_accountId == host.m_accountId && other.m_hostName == host.m_hostName &&
               other.m_hostType == host.m_hostType;
    };
    if (hint >= 0 && hint < GetCount() && sameHost(hint))
        return hint;
    for (int i = 0; i < GetCount(); ++i)
        if (sameHost(i))
            return i;
    return -1;
}

void CHostList::FromSettings(const CSettingsFile& file, CLoadNotes* notes) {
    // Field lines belong to the record started last, and to none after a
    // malformed "Host name" line: one bad line must not edit its neighbour.
    bool inRecord = false;
    file.ForEachNumberedLine(
        [&](const std::string& key, const std::string& value, int line) {
            // In hosts.dat "Host name" starts a record, so "Account ID" is an ordinary field here.
            if (EqualsNoCase(key, kHostName)) {
                CHost host;
                host.m_hostName = value;
                m_hosts.push_back(host);
                inRecord = true;
                return;
            }
            if (!IsFieldKey(key))
                return NoteUnknownKey(notes, line, key);
            if (!inRecord)
                return NoteOutsideRecord(notes, line, key, kHostName);
            CHost& last = m_hosts.back();
            if (EqualsNoCase(key, kAccountId))
                last.m_accountId = AtoI(value);
            else if (EqualsNoCase(key, kHostType))
                last.m_hostType = value;
            else if (EqualsNoCase(key, kGroup))
                last.m_group = value;
            else if (EqualsNoCase(key, kAddressType))
                last.m_addressType = AtoI(value);
            else if (EqualsNoCase(key, kInterfaceNumber))
                last.m_interfaceNumber = AtoI(value);
            else if (EqualsNoCase(key, kIpAddress))
                last.m_ipAddress = value;
            else
                last.m_noUpdates = AtoI(value);
        },
        [&](const CSkippedLine& skipped) {
            // A valueless "Host name" ends the current record. Other valueless field lines are
            // neither noted nor applied, leaving that field as a new CHost has it.
            if (EqualsNoCase(skipped.key, kHostName)) {
                inRecord = false;
                NoteMissingValue(notes, skipped, "the record it starts is left out, and its lines");
            } else if (!IsFieldKey(skipped.key)) {
                NoteMalformedLine(notes, skipped);
            }
        });
}

// The host name is written first in each record, because FromSettings starts a record on it.
CSettingsFile CHostList::ToSettings() const {
    CSettingsFile file;
    for (const auto& host : m_hosts) {
        file.Add(kHostName, host.m_hostName);
        file.Add(kAccountId, host.m_accountId);
        file.Add(kHostType, host.m_hostType);
        file.Add(kGroup, host.m_group);
        file.Add(kAddressType, host.m_addressType);
        file.Add(kInterfaceNumber, host.m_interfaceNumber);
        file.Add(kIpAddress, host.m_ipAddress);
        file.Add(kNoUpdates, host.m_noUpdates);
    }
    return file;
}

void CHostList::Load(CLoadNotes* notes) {
    CSettingsFile file;
    m_loaded = file.Load(HostsFilePath(), notes);
    FromSettings(file, notes);
}

// Only an unreadable load blocks the save; a missing file may be written, which creates it.
bool CHostList::Save() const {
    if (m_loaded == LoadOutcome::Unreadable) {
        ReportSaveFailure(HostsFilePath());
        return false;
    }
    return ToSettings().Save(HostsFilePath());
}

namespace {

void AppendListedHost(CHostList& hosts, int accountId, const std::string& hostName,
                      const std::string& hostType, const std::string& group, int addressType,
                      const std::string& ipAddress) {
    CHost host;
    host.m_hostName = hostName;
    host.m_accountId = accountId;
    host.m_hostType = hostType;
    host.m_group = group;
    host.m_addressType = addressType;
    // A listed host starts with no interface (-1) and updates on. Only a static host takes the
    // server's address; other hosts leave m_ipAddress as a new CHost has it.
    host.m_interfaceNumber = -1;
    host.m_noUpdates = 0;
    if (addressType == AddressStatic)
        host.m_ipAddress = ipAddress;
    hosts.Add(host);
}

// Lower-cases into a buffer that keeps its capacity: no allocation per host.
void LowerInto(const std::string& text, std::string& lower) {
    // Only ASCII A to Z are lowered, so other letters still differ by case.
    lower.assign(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

} // namespace

void AddHost(CHostList& hosts, int accountId, const std::string& hostName,
             const std::string& hostType, const std::string& group, int addressType,
             const std::string& ipAddress) {
    // A single host goes through the same merge, so it is not added when the account already holds
    // its name and type, or when the account is at the limit.
    AddListedHosts(hosts, accountId, {{hostName, hostType, group, addressType, ipAddress}});
}

void AddListedHosts(CHostList& hosts, int accountId, const std::vector<CListedHost>& listed,
                    std::vector<CListedHost>* leftOut) {
    if (listed.empty())
        return;
    // The listed hosts by their names in small letters (a read lists a few
    // hundred); a listed host is new unless a stored host of the account has
    // its type (exact) and that name.
    std::unordered_map<std::string, std::vector<size_t>> byName;
    std::string lower;
    for (size_t i = 0; i < listed.size(); ++i) {
        LowerInto(listed[i].hostName, lower);
        byName[lower].push_back(i);
    }
    // stored[i] becomes true once entry i is known to be held, first from the account's stored
    // hosts, then from an entry added earlier in this call.
    std::vector<bool> stored(listed.size(), false);
    // held starts as the count of the account's stored hosts and grows with each add, so the limit
    // covers old and new together.
    int held = 0; // the account's hosts
    for (int i = 0; i < hosts.GetCount(); ++i) {
        const CHost& host = hosts[i];
        if (host.m_accountId != accountId)
            continue;
        ++held;
        LowerInto(host.m_hostName, lower);
        const auto found = byName.find(lower);
        if (found == byName.end())
            continue;
        // A match needs the exact type too: a stored "web" of type A does not cover a listed "Web"
        // of type B.
        for (size_t index : found->second)
            if (listed[index].hostType == host.m_hostType)
                stored[index] = true;
    }
    // In list order; a host listed twice (in any letter case) is added once.
    for (size_t i = 0; i < listed.size(); ++i) {
        if (stored[i])
            continue;
        const CListedHost& host = listed[i];
        LowerInto(host.hostName, lower);
        // Every same-name, same-type entry is marked before the limit check, so later duplicates
        // are skipped, even when this host itself goes to leftOut, where it then appears once.
        for (size_t index : byName[lower])
            if (listed[index].hostType == host.hostType)
                stored[index] = true;
        // Once the account holds kMaxHostsPerAccount hosts, each further new host goes to leftOut,
        // when given, instead of the list.
        if (held >= kMaxHostsPerAccount) {
            if (leftOut != nullptr)
                leftOut->push_back(host);
            continue;
        }
        AppendListedHost(hosts, accountId, host.hostName, host.hostType, host.group,
                         host.addressType, host.ipAddress);
        ++held;
    }
}

void PruneUnlistedHosts(CHostList& hosts, int accountId, const std::vector<std::string>& listed) {
    // Names compare as AddHost compares them: a stored host that the server
    // lists in other letter case is the same host, and keeps its settings.
    std::unordered_set<std::string> names;
    std::string lower;
    for (const auto& name : listed) {
        LowerInto(name, lower);
        names.insert(lower);
    }
    // The predicate is true for a host of this account whose name the listing lacks. Hosts of
    // other accounts never match, and an empty listing matches every host of the account.
    hosts.RemoveIf([&](const CHost& host) {
        if (host.m_accountId != accountId)
            return false;
        LowerInto(host.m_hostName, lower);
        return names.count(lower) == 0;
    });
}
