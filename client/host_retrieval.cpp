#include "client/host_retrieval.h"

#include "client/account_session.h"
#include "client/connection.h"
#include "client/logger.h"
#include "client/reply_codes.h"
#include "client/status.h"

#include <algorithm>

namespace {

constexpr int kMaxHostListReads = 10;

// Removes the account's hosts whose names (exact compare) were not listed.
void PruneUnlisted(CHostList& hosts, int accountId, const CStringList& seen) {
    for (int i = 0; i < hosts.GetCount();) {
        const CHost& host = hosts[i];
        if (host.m_accountId == accountId &&
            std::find(seen.begin(), seen.end(), host.m_hostName) == seen.end())
            hosts.RemoveAt(i); // the next host moves into place i
        else
            ++i;
    }
}

} // namespace

bool RequestHosts(SOCKET s, HWND window, const CAccount& account, bool& listComplete,
                  CSharedData& data) {
    listComplete = false;
    if (IsNoConnection(s))
        return false;
    SendCommand(s, "h\r\n", "Communications error while requesting hosts. ");

    CStringList seen, lines, tokens;
    for (int read = 0; read < kMaxHostListReads && !listComplete; ++read) {
        ReceiveLines(s, lines);
        if (lines.empty())
            ReportStatus(window, IDS_INVALID_RESPONSE);
        ReportStatus(window, IDS_RETRIEVING_HOSTS);
        for (const auto& line : lines) {
            SplitTokens(line, kReplyDelimiters, tokens);
            const HostLineKind kind = ClassifyHostLine(tokens);
            if (kind == HostLineKind::End) {
                ReportStatus(window, IDS_RETRIEVE_FINISHED);
                listComplete = true;
                break;
            }
            if (kind == HostLineKind::Invalid) {
                ReportStatus(window, IDS_INVALID_RESPONSE);
                continue;
            }
            const bool isStatic = tokens.size() == 5;
            {
                std::lock_guard lock(data.mutex);
                // An account removed while its list came in gets no hosts:
                // they would belong to whichever account takes its id next.
                if (data.accounts.FindAccountIndex(account.m_accountId) >= 0)
                    AddHost(data.hosts, account.m_accountId, tokens[1], tokens[2], tokens[3],
                            isStatic ? AddressStatic : AddressAutomatic,
                            isStatic ? tokens[4] : std::string());
            }
            seen.push_back(tokens[1]);
            ReportStatus(window, IDS_HOST_RETRIEVED, 0, tokens[1]);
        }
    }

    std::lock_guard lock(data.mutex);
    if (listComplete)
        PruneUnlisted(data.hosts, account.m_accountId, seen);
    data.hosts.Save();
    return true;
}

void StoreSerial(CSharedData& data, int accountIndex, int accountId, const std::string& serial) {
    std::lock_guard lock(data.mutex);
    CAccountList& accounts = data.accounts;
    const int index = accounts.FindAccountIndex(accountId, accountIndex);
    if (index < 0)
        return; // the account was removed while the run talked to its server
    accounts[index].m_serial = serial;
    accounts.Save();
}

int RetrieveHostsProc(HWND window) {
    return RetrieveHostsProc(window, TheSharedData());
}

bool RefreshHostList(CAccountSession& session, HWND window, const CAccount& account,
                     int accountIndex, CSharedData& data) {
    bool listComplete = false;
    if (!RequestHosts(session.Socket(), window, account, listComplete, data)) {
        session.Abandon();
        return false;
    }
    if (listComplete)
        StoreSerial(data, accountIndex, account.m_accountId, session.SerialToken());
    return true;
}

int RetrieveHostsProc(HWND window, CSharedData& data) {
    CLogger::ClearStatusLog();
    CAccount account;
    for (int index = 0; data.CopyAccount(index, account); ++index) {
        CAccountSession session(window, account);
        if (!session.Open() || !RefreshHostList(session, window, account, index, data))
            continue;
        session.Close();
    }
    return 0;
}
