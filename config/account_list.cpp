#include "config/account_list.h"

#include "config/record_fields.h"

#include <algorithm>

namespace {
constexpr int kMaxAccountId = 9999;

// accounts.dat, one record per account, each begun by its "Account ID".
constexpr CRecordField<CAccount> kAccountFields[] = {
    {.key = "Account ID", .kind = FieldKind::Int, .number = &CAccount::m_accountId},
    {.key = "Serial", .kind = FieldKind::Text, .text = &CAccount::m_serial},
    {.key = "User name", .kind = FieldKind::Text, .text = &CAccount::m_userName},
    {.key = "Password", .kind = FieldKind::Text, .text = &CAccount::m_password},
    {.key = "Update server", .kind = FieldKind::Text, .text = &CAccount::m_updateServer},
    {.key = "Update port",
     .kind = FieldKind::Port,
     .number = &CAccount::m_updatePort,
     .missingEffect = "the port stays 0 and the account cannot connect"},
};
} // namespace

std::string AccountsFilePath() {
    return GetDataFolder() + "/accounts.dat";
}

CAccount::CAccount(const CAccountList& list, std::string userName, std::string passwordDigest,
                   std::string updateServer, int updatePort)
    : m_accountId(list.NextFreeAccountId()), m_serial("none"), m_userName(std::move(userName)),
      m_password(std::move(passwordDigest)), m_updateServer(std::move(updateServer)),
      m_updatePort(updatePort) {}

void CAccountList::RemoveAt(int index) {
    if (index >= 0 && index < GetCount())
        m_accounts.erase(m_accounts.begin() + index);
}

CAccount CAccountList::FindAccount(int accountId) const {
    auto found = std::find_if(m_accounts.begin(), m_accounts.end(),
                              [&](const CAccount& a) { return a.m_accountId == accountId; });
    return found != m_accounts.end() ? *found : CAccount();
}

int CAccountList::FindAccountIndex(int accountId, int hint) const {
    if (hint >= 0 && hint < GetCount() && (*this)[hint].m_accountId == accountId)
        return hint;
    for (int i = 0; i < GetCount(); ++i)
        if ((*this)[i].m_accountId == accountId)
            return i;
    return -1;
}

int CAccountList::NextFreeAccountId() const {
    std::vector<bool> used(kMaxAccountId + 1, false);
    for (const auto& account : m_accounts)
        if (account.m_accountId >= 0 && account.m_accountId <= kMaxAccountId)
            used[static_cast<size_t>(account.m_accountId)] = true;
    auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? -1 : static_cast<int>(free - used.begin());
}

void CAccountList::FromSettings(const CSettingsFile& file, CLoadNotes* notes) {
    ReadRecordList<CAccount>(file, kAccountFields, m_accounts, notes);
}

CSettingsFile CAccountList::ToSettings() const {
    CSettingsFile file;
    for (const auto& account : m_accounts)
        WriteRecord<CAccount>(file, kAccountFields, account);
    return file;
}

void CAccountList::Load(CLoadNotes* notes) {
    m_loaded = LoadRecordFile(AccountsFilePath(), notes,
                              [&](const CSettingsFile& file) { FromSettings(file, notes); });
}

bool CAccountList::Save() const {
    return SaveRecordFile(AccountsFilePath(), m_loaded, ToSettings());
}
