// Times one host retrieval (RequestHosts: the "h" command, merging the listed
// hosts, pruning the account's unlisted ones and saving hosts.dat) of one
// account against the local Corvex server, with N hosts stored, nine tenths
// of them the account's (the others belong to another account and stay).
// The server sends a complete list (the end line included) of 1000 hosts:
//  - "listed stored": 1000 of the stored hosts, so the retrieval adds
//    nothing and prunes the account's other hosts;
//  - "listed new": 1000 hosts the list does not hold yet, so it adds them all
//    and prunes every stored host of the account.
// The list lock is held for the merge of each read and for the pruning and
// the save. Also prints how many hosts are left: a retrieval that lost lines
// at the edges of its reads prunes hosts the server listed.
// Usage: bench-host-retrieval [N ...]  (default 20000 60000 120000)
#include "tools/bench_support/bench_setup.h"
#include "client/account_session.h"
#include "client/host_retrieval.h"
#include "client/password_digest.h"
#include "client/shared_data.h"
#include "config/settings_file.h"
#include "platform/sockets.h"
#include "resources/string_table.h"
#include "tools/corvex_server/corvex_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListed = 1000;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string HostName(int i) {
    return "host" + std::to_string(i) + ".example";
}

struct Times {
    double retrieval; // RequestHosts as a whole
    int left;         // hosts left in the list
};

Times Retrieve(corvex::Server& server, bool listStored, int stored) {
    corvex::Account serverAccount;
    serverAccount.userName = "bench";
    serverAccount.passwordDigest = PasswordDigest("pw");
    serverAccount.serial = "new";
    for (int i = 0; i < kListed * 10; i += 10) // names of the bench account only
        serverAccount.hosts.push_back(
            {listStored ? HostName(i) : "new-" + HostName(i), "A", "g1", ""});
    server.SetAccounts({serverAccount});
    const int port = server.Port();
    CSharedData data;
    CAccountList none;
    CAccount account(none, "bench", PasswordDigest("pw"), "127.0.0.1", port);
    account.m_serial = "old";
    data.accounts.Add(account);
    for (int i = 0; i < stored; ++i) {
        CHost host;
        host.m_hostName = HostName(i);
        host.m_accountId = i % 10 == 9 ? account.m_accountId + 1 : account.m_accountId;
        host.m_hostType = "A";
        host.m_group = "g1";
        data.hosts.Add(host);
    }
    CAccountSession session(nullptr, account);
    if (!session.Open())
        return {-1, -1};
    bool complete = false;
    const auto start = Clock::now();
    RequestHosts(session.Socket(), nullptr, account, complete, data);
    const double took = Millis(Clock::now() - start);
    session.Close();
    return {complete ? took : -1, data.hosts.GetCount()};
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = CountsFromArguments(argc, argv, {20000, 60000, 120000});
    CScratchDataFolder scratch;
    if (!scratch.Made())
        return 1;

    corvex::Server server({});
    server.SetHostChunkGap(std::chrono::milliseconds(0));
    if (!server.Start())
        return 1;

    std::printf("%8s %21s %8s %21s %8s\n", "stored", "listed stored: ms", "left", "listed new: ms",
                "left");
    for (int count : counts) {
        const Times listedStored = Retrieve(server, true, count);
        const Times listedNew = Retrieve(server, false, count);
        std::printf("%8d %21.1f %8d %21.1f %8d\n", count, listedStored.retrieval, listedStored.left,
                    listedNew.retrieval, listedNew.left);
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
