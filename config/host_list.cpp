#include "config/host_list.h"

#include "config/record_fields.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
// hosts.dat, one record per host, each begun by its "Host name".
constexpr CRecordField<CHost> kHostFields[] = {
    {.key = "Host name", .kind = FieldKind::Text, .text = &CHost::m_hostName},
    {.key = "Account ID", .kind = FieldKind::Int, .number = &CHost::m_accountId},
    {.key = "Host type", .kind = FieldKind::Text, .text = &CHost::m_hostType},
    {.key = "Group", .kind = FieldKind::Text, .text = &CHost::m_group},
    {.key = "Address type", .kind = FieldKind::Int, .number = &CHost::m_addressType},
    {.key = "Interface number", .kind = FieldKind::Int, .number = &CHost::m_interfaceNumber},
    {.key = "IP address", .kind = FieldKind::Text, .text = &CHost::m_ipAddress},
    {.key = "No updates", .kind = FieldKind::Int, .number = &CHost::m_noUpdates},
};
} // namespace

std::string HostsFilePath() {
    return GetDataFolder() + "/hosts.dat";
}

void CHostList::RemoveAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetCount())
        return;
    const int last = std::min(GetCount(), index + count);
    m_hosts.erase(m_hosts.begin() + index, m_hosts.begin() + last);
}

int CHostList::FindHostIndex(const CHost& host, int hint) const {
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
    ReadRecordList<CHost>(file, kHostFields, m_hosts, notes);
}

CSettingsFile CHostList::ToSettings() const {
    CSettingsFile file;
    for (const auto& host : m_hosts)
        WriteRecord<CHost>(file, kHostFields, host);
    return file;
}

void CHostList::Load(CLoadNotes* notes) {
    m_loaded = LoadRecordFile(HostsFilePath(), notes,
                              [&](const CSettingsFile& file) { FromSettings(file, notes); });
}

bool CHostList::Save() const {
    return SaveRecordFile(HostsFilePath(), m_loaded, ToSettings());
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
    host.m_interfaceNumber = -1;
    host.m_noUpdates = 0;
    if (addressType == AddressStatic)
        host.m_ipAddress = ipAddress;
    hosts.Add(host);
}

// Lower-cases into a buffer that keeps its capacity: no allocation per host.
void LowerInto(const std::string& text, std::string& lower) {
    lower.assign(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

} // namespace

void AddHost(CHostList& hosts, int accountId, const std::string& hostName,
             const std::string& hostType, const std::string& group, int addressType,
             const std::string& ipAddress) {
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
    std::vector<bool> stored(listed.size(), false);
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
        for (size_t index : byName[lower])
            if (listed[index].hostType == host.hostType)
                stored[index] = true;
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
    hosts.RemoveIf([&](const CHost& host) {
        if (host.m_accountId != accountId)
            return false;
        LowerInto(host.m_hostName, lower);
        return names.count(lower) == 0;
    });
}
