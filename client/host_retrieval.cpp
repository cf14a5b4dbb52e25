#include "client/host_retrieval.h"

#include "client/account_session.h"
#include "client/connection.h"
#include "client/logger.h"
#include "client/reply_codes.h"
#include "client/status.h"

namespace {

constexpr int kMaxHostListReads = 10;

} // namespace

bool RequestHosts(SOCKET s, HWND window, const CAccount& account, bool& listComplete,
                  CSharedData& data) {
    listComplete = false;
    if (IsNoConnection(s))
        return false;
    if (SendCommand(s, "h\r\n", "Communications error while requesting hosts. ") ==
        SendOutcome::MustAbandon)
        return false;

    CStringList seen, lines, tokens;
    // The end of a read that is not a whole line yet: it goes before the
    // next read's text. Whatever is left after the last read is no line.
    std::string fragment;
    std::vector<HostLineKind> kinds;
    std::vector<CListedHost> listed;
    std::vector<CListedHost> leftOut; // new hosts beyond the account's bound
    for (int read = 0; read < kMaxHostListReads && !listComplete; ++read) {
        // A read that brought only part of a line is not a missing reply.
        const bool received = ReceiveCompleteLines(s, fragment, lines);
        if (lines.empty() && !received)
            ReportStatus(window, IDS_INVALID_RESPONSE);
        ReportStatus(window, IDS_RETRIEVING_HOSTS);

        // The read's lines up to its end line; the rest are not looked at.
        kinds.clear();
        listed.clear();
        for (const auto& line : lines) {
            SplitTokens(line, kReplyDelimiters, tokens);
            kinds.push_back(ClassifyHostLine(tokens));
            if (kinds.back() == HostLineKind::End)
                break;
            if (kinds.back() == HostLineKind::Host) {
                const bool isStatic = tokens.size() == 5;
                listed.push_back({tokens[1], tokens[2], tokens[3],
                                  isStatic ? AddressStatic : AddressAutomatic,
                                  isStatic ? tokens[4] : std::string()});
            }
        }
        {
            // One pass over the host list for the whole read.
            std::lock_guard lock(data.mutex);
            // An account removed while its list came in gets no hosts: they
            // would belong to whichever account takes its id next.
            if (data.accounts.FindAccountIndex(account.m_accountId) >= 0)
                AddListedHosts(data.hosts, account.m_accountId, listed, &leftOut);
        }
        auto host = listed.begin();
        for (HostLineKind kind : kinds) {
            if (kind == HostLineKind::End) {
                listComplete = true; // reported once the list is pruned and saved
            } else if (kind == HostLineKind::Invalid) {
                ReportStatus(window, IDS_INVALID_RESPONSE);
            } else {
                seen.push_back(host->hostName);
                ReportStatus(window, IDS_HOST_RETRIEVED, 0, host->hostName);
                ++host;
            }
        }
    }

    bool saved = false;
    {
        std::lock_guard lock(data.mutex);
        if (listComplete) {
            PruneUnlistedHosts(data.hosts, account.m_accountId, seen);
            // Hosts left out while the account was full of hosts that the
            // list no longer names: a whole list always fits.
            std::vector<CListedHost> listedLate;
            listedLate.swap(leftOut);
            if (data.accounts.FindAccountIndex(account.m_accountId) >= 0)
                AddListedHosts(data.hosts, account.m_accountId, listedLate, &leftOut);
        }
        saved = data.hosts.Save();
    }
    if (!leftOut.empty())
        CLogger::Log("Not added: " + FormatInt(static_cast<long long>(leftOut.size())) +
                     " new hosts, as the account holds " + FormatInt(kMaxHostsPerAccount) +
                     ", the most one account may hold");
    // The window rebuilds its tree on this: after the pruning, so that the
    // tree's host indexes match the list the rest of the run reports on.
    if (listComplete)
        ReportStatus(window, IDS_RETRIEVE_FINISHED);
    // A serial stored for a list that hosts.dat does not hold would keep the
    // list from being fetched again after the next start.
    listComplete = listComplete && saved;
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
    CStatusLogSession keptLog;
    CAccount account;
    for (int index = 0; data.CopyAccount(index, account); ++index) {
        CAccountSession session(window, account);
        if (!session.Open() || !RefreshHostList(session, window, account, index, data))
            continue;
        session.Close();
    }
    return 0;
}
