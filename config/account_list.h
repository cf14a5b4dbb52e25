// The accounts at Corvex update servers, stored in accounts.dat.
#pragma once

#include "config/settings_file.h"

#include <string>
#include <vector>

class CAccountList;

class CAccount {
public:
    int m_accountId = 0;
    std::string m_serial = "0";
    std::string m_userName;
    std::string m_password; // lower-case hex MD5 digest, never the password
    std::string m_updateServer;
    int m_updatePort = 0;

    // The empty record: serial "0", empty texts.
    CAccount() = default;
    // A new account: the lowest free id of the list and serial "none", so that
    // its first update fetches its hosts.
    CAccount(const CAccountList& list, std::string userName, std::string passwordDigest,
             std::string updateServer, int updatePort);
};

class CAccountList {
public:
    // notes, when given, get what the load left out (see CLoadNote).
    void Load(CLoadNotes* notes = nullptr);
    // Returns whether the file was written (see COptions::Save).
    bool Save() const;

    void Add(const CAccount& account) { m_accounts.push_back(account); }
    void RemoveAt(int index);
    int GetCount() const { return static_cast<int>(m_accounts.size()); }
    CAccount& operator[](int index) { return m_accounts.at(static_cast<size_t>(index)); }
    const CAccount& operator[](int index) const {
        return m_accounts.at(static_cast<size_t>(index));
    }

    // A copy of the first account with the id, or the empty record.
    CAccount FindAccount(int accountId) const;
    // Where the account with the id is now: at hint when it is still there
    // (the common case), else the first index with the id; -1 when none.
    int FindAccountIndex(int accountId, int hint = -1) const;
    // The lowest id in 0..9999 that no account uses, or -1 when all are taken.
    int NextFreeAccountId() const;

    void FromSettings(const CSettingsFile& file, CLoadNotes* notes = nullptr);
    CSettingsFile ToSettings() const;

private:
    std::vector<CAccount> m_accounts;
    LoadOutcome m_loaded = LoadOutcome::Missing;
};

std::string AccountsFilePath();
