/*
 * Reads and writes accounts.dat as keyed lines through CSettingsFile. Each "Account ID" line
 * starts a record, and the field lines after it fill that record; unknown, misplaced, valueless or
 * out-of-range lines go to the optional notes. Save refuses to write when the load found the file
 * unreadable, so an unread list never overwrites it. Lookups go by account id, FindAccountIndex
 * tries a remembered index first, and NextFreeAccountId picks the id of a new account.
 */
#include "config/account_list.h"

#include "config/account_fields.h"
#include "text/text.h"

#include <algorithm>

namespace {
// Keys are matched without regard to letter case when read, and are written exactly as spelled
// here.
constexpr const char* kAccountId = "Account ID";
constexpr const char* kSerial = "Serial";
constexpr const char* kUserName = "User name";
constexpr const char* kPassword = "Password";
constexpr const char* kUpdateServer = "Update server";
constexpr const char* kUpdatePort = "Update port";
constexpr int kMaxAccountId = 9999;

// "Account ID" is left out because it starts a record rather than filling one.
bool IsFieldKey(const std::string& key) {
    return EqualsNoCase(key, kSerial) || EqualsNoCase(key, kUserName) ||
           EqualsNoCase(key, kPassword) || EqualsNoCase(key, kUpdateServer) ||
           EqualsNoCase(key, kUpdatePort);
}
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
    // The result is a copy, so changing it does not change the list.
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
    // One flag per id in 0..9999; ids outside that range are ignored. Ids 0, 1 and 3 give 2; with
    // all 10000 taken the result is -1.
    std::vector<bool> used(kMaxAccountId + 1, false);
    for (const auto& account : m_accounts)
        if (account.m_accountId >= 0 && account.m_accountId <= kMaxAccountId)
            used[static_cast<size_t>(account.m_accountId)] = true;
    auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? -1 : static_cast<int>(free - used.begin());
}

void CAccountList::FromSettings(const CSettingsFile& file, CLoadNotes* notes) {
    // Field lines belong to the record started last, and to none after a
    // malformed "Account ID" line: one bad line must not edit its neighbour.
    bool inRecord = false;
    file.ForEachNumberedLine(
        [&](const std::string& key, const std::string& value, int line) {
            if (EqualsNoCase(key, kAccountId)) {
                CAccount account;
                // A repeated id starts another record; nothing here rejects it.
                account.m_accountId = AtoI(value);
                m_accounts.push_back(account);
                inRecord = true;
                return;
            }
            if (!IsFieldKey(key))
                return NoteUnknownKey(notes, line, key);
            // Field lines before the first "Account ID", or after a valueless one, are noted and
            // dropped.
            if (!inRecord)
                return NoteOutsideRecord(notes, line, key, kAccountId);
            CAccount& last = m_accounts.back();
            if (EqualsNoCase(key, kSerial))
                last.m_serial = value;
            else if (EqualsNoCase(key, kUserName))
                last.m_userName = value;
            else if (EqualsNoCase(key, kPassword))
                last.m_password = value;
            else if (EqualsNoCase(key, kUpdateServer))
                last.m_updateServer = value;
            else {
                // An out-of-range port is still stored; it is only noted.
                last.m_updatePort = AtoI(value);
                if (!IsUpdatePortInRange(last.m_updatePort))
                    NoteLine(notes, line,
                             "\"" + key + "\" " + value +
                                 " is not a port from 1 to 65535: the account cannot connect");
            }
        },
        [&](const CSkippedLine& skipped) {
            // A valueless "Account ID" ends the current record, so the lines after it are noted as
            // outside a record instead of editing the previous account.
            if (EqualsNoCase(skipped.key, kAccountId)) {
                inRecord = false;
                NoteMissingValue(notes, skipped, "the record it starts is left out, and its lines");
            } else if (EqualsNoCase(skipped.key, kUpdatePort)) {
                // A valueless port line leaves the port at its default 0. Other valueless field
                // lines are neither noted nor applied.
                NoteMissingValue(notes, skipped, "the port stays 0 and the account cannot connect");
            } else if (!IsFieldKey(skipped.key)) {
                NoteMalformedLine(notes, skipped);
            }
        });
}

// The id is written first in each record, which is what FromSettings needs to start the record
// again on load.
CSettingsFile CAccountList::ToSettings() const {
    CSettingsFile file;
    for (const auto& account : m_accounts) {
        file.Add(kAccountId, account.m_accountId);
        file.Add(kSerial, account.m_serial);
        file.Add(kUserName, account.m_userName);
        file.Add(kPassword, account.m_password);
        file.Add(kUpdateServer, account.m_updateServer);
        file.Add(kUpdatePort, account.m_updatePort);
    }
    return file;
}

void CAccountList::Load(CLoadNotes* notes) {
    CSettingsFile file;
    m_loaded = file.Load(AccountsFilePath(), notes);
    FromSettings(file, notes);
}

bool CAccountList::Save() const {
    // Only an unreadable load blocks the save; a missing file may be written, which creates it.
    if (m_loaded == LoadOutcome::Unreadable) {
        ReportSaveFailure(AccountsFilePath());
        return false;
    }
    return ToSettings().Save(AccountsFilePath());
}
