/*
 * Runs the update pass over the stored accounts, or over those whose ids are listed. For each
 * account it opens a session and refetches the host list when the server's serial differs from the
 * stored one. It then sends an update command for each of the account's hosts that gets one,
 * reporting every outcome. All statuses pass through a CStatusRecorder that forwards them to the
 * real window and keeps their ids, so RunUpdateCycle can judge each account by what it reported.
 * Accounts and hosts are read as copies by index, so the shared lock is free during network waits.
 */
#include "client/update_cycle.h"

#include "client/account_session.h"
#include "client/adapters.h"
#include "client/connection.h"
#include "client/host_retrieval.h"
#include "client/logger.h"
#include "client/reply_codes.h"
#include "client/status.h"
#include "text/text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Stands between the run and its window (or none, in the service) and keeps
// the status ids the account under way reports, to judge it by.
class CStatusRecorder : public platform::IMessageWindow {
public:
    explicit CStatusRecorder(HWND window) : m_window(window) {}
    void StartAccount() { m_statuses.clear(); }
    // Only WM_UPDATE_STATUS ids are recorded, while every message is forwarded when a window
    // exists; with a null window (the service) statuses are only recorded.
    void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (message == WM_UPDATE_STATUS)
            m_statuses.push_back(static_cast<unsigned>(wParam));
        if (m_window != nullptr)
            m_window->SendMessage(message, wParam, lParam);
    }
    const std::vector<unsigned>& Statuses() const { return m_statuses; }

private:
    HWND m_window;
    std::vector<unsigned> m_statuses;
};

// False when the command did not go out whole: the host counts as failed and
// the caller abandons the session.
bool UpdateHost(SOCKET s, HWND window, const CHost& host, int hostIndex,
                const std::string& command) {
    if (SendCommand(s, command, "Communications sending host update message. ") ==
        SendOutcome::MustAbandon) {
        ReportStatus(window, IDS_UPDATE_FAILED, hostIndex, host.m_hostName);
        return false;
    }
    CStringList lines, tokens;
    ReceiveLines(s, lines);
    // With no reply lines the classifier gets nullptr; a first line that splits into nothing still
    // passes an empty token list.
    if (!lines.empty())
        SplitTokens(lines[0], kReplyDelimiters, tokens);
    const UpdateOutcome outcome = ClassifyUpdateReply(lines.empty() ? nullptr : &tokens);
    // Only outcomes that carry the host index send it; the others send 0.
    ReportStatus(window, outcome.status, outcome.carriesHostIndex ? hostIndex : 0, host.m_hostName);
    return true;
}

} // namespace

std::optional<std::string> UpdateCommandFor(const CHost& host, const CAdapterList& adapters) {
    if (host.m_noUpdates == 1) {
        CLogger::Log("Skipping update (" + host.m_hostName + ")");
        return std::nullopt;
    }
    switch (host.m_addressType) {
    case AddressInterface:
        // The interface number indexes the adapter list read for this account: number 2 with three
        // adapters gives "u <group> <address of adapter 2>\r\n", while with two adapters there is
        // no command.
        if (host.m_interfaceNumber >= 0 &&
            host.m_interfaceNumber < static_cast<int>(adapters.size()))
            return "u " + host.m_group + " " +
                   adapters[static_cast<size_t>(host.m_interfaceNumber)].address + "\r\n";
        return std::nullopt; // no such adapter: skipped without a word
    case AddressStatic:
        CLogger::Log("Host is up to date (" + host.m_hostName + ")");
        return std::nullopt;
    default:
        // Any other address type sends the group alone, with no address.
        return "u " + host.m_group + "\r\n";
    }
}

int UpdateHostsProc(HWND window) {
    return UpdateHostsProc(window, TheSharedData());
}

int UpdateHostsProc(HWND window, CSharedData& data) {
    RunUpdateCycle(window, data);
    return 0;
}

namespace {

// One account's part of the run: log in, fetch the host list when the
// server's serial says it changed, update the hosts, log out.
void UpdateAccount(HWND window, CSharedData& data, const CAccount& account, int index) {
    CAccountSession session(window, account);
    if (!session.Open())
        return;
    // The serial compare ignores letter case; a differing serial means the stored host list is out
    // of date.
    const bool listIsStale = !EqualsNoCase(session.SerialToken(), account.m_serial);
    // A failed refetch ends this account's part before any host is updated.
    if (listIsStale && !RefreshHostList(session, window, account, index, data))
        return;

    CAdapterList adapters;
    GetAdapterList(adapters);
    ReportStatus(window, IDS_UPDATING_HOSTS);

    CHost host;
    // Each host is copied afresh under the lock, so the list is never held across UpdateHost's
    // network wait.
    for (int hostIndex = 0; data.CopyHost(hostIndex, host); ++hostIndex) {
        if (host.m_accountId != account.m_accountId)
            continue;
        const auto command = UpdateCommandFor(host, adapters);
        // Hosts without a command are passed over; a send that did not go out whole abandons the
        // session, and no later host of the account is tried.
        if (command && !UpdateHost(session.Socket(), window, host, hostIndex, *command)) {
            session.Abandon();
            break;
        }
    }
    session.Close(); // nothing once abandoned
}

} // namespace

CRunResult RunUpdateCycle(HWND runWindow, CSharedData& data, const std::vector<int>* onlyAccounts) {
    CStatusRecorder recorder(runWindow);
    // The status log is emptied once per run, and keptLog keeps it open for the run's whole
    // length.
    CLogger::ClearStatusLog();
    CStatusLogSession keptLog;
    CRunResult result;
    CAccount account;
    for (int index = 0; data.CopyAccount(index, account); ++index) {
        if (onlyAccounts != nullptr &&
            std::find(onlyAccounts->begin(), onlyAccounts->end(), account.m_accountId) ==
                onlyAccounts->end())
            continue;
        // Clearing the recorder for each account makes JudgeAccount see only that account's
        // statuses, including those from opening its session.
        recorder.StartAccount();
        UpdateAccount(&recorder, data, account, index);
        result.AddAccount(account.m_accountId, JudgeAccount(recorder.Statuses()));
    }
    return result;
}
