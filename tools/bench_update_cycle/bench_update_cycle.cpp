// Times the update cycle for one account with N automatic hosts against the
// local Corvex server, and in the same run a bare loop of N request/reply
// round trips on one loopback connection to the same server. Prints both and
// their ratio, then the cost per host: the cycle's, a bare round trip's and
// that of N status lines written alone the way the cycle writes them (the
// largest share of our own work per host). Usage:
// bench-update-cycle [N ...]  (default 100 1000 10000)
#include "tools/bench_support/bench_setup.h"
#include "client/logger.h"
#include "client/login.h"
#include "client/password_digest.h"
#include "client/shared_data.h"
#include "client/update_cycle.h"
#include "config/settings_file.h"
#include "platform/sockets.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"
#include "tools/corvex_server/corvex_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct BareTimes {
    double roundTrips; // the N round trips alone
    double whole;      // with connect, greeting, login and quit around them
};

// N round trips of "u g" and its reply on one connection, after the greeting
// and a login, as the update cycle has them.
BareTimes BareRoundTrips(int port, int count) {
    const auto connectStart = Clock::now();
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return {-1, -1};
    char buffer[8193];
    ssize_t n = ::recv(s, buffer, 8192, 0); // greeting
    std::string greeting(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    std::string salt = greeting.substr(greeting.rfind(' ') + 1);
    salt = salt.substr(0, salt.find('\r'));
    std::string login = "l bench " + LoginHash(PasswordDigest("pw"), salt) + "\r\n";
    ::send(s, login.data(), login.size(), MSG_NOSIGNAL);
    ::recv(s, buffer, 8192, 0);

    const auto start = Clock::now();
    const std::string command = "u g1\r\n";
    for (int i = 0; i < count; ++i) {
        ::send(s, command.data(), command.size(), MSG_NOSIGNAL);
        ::recv(s, buffer, 8192, 0);
    }
    const auto took = Clock::now() - start;
    ::send(s, "q\r\n", 3, MSG_NOSIGNAL);
    ::close(s);
    return {Millis(took), Millis(Clock::now() - connectStart)};
}

double UpdateCycle(int port, int count) {
    CSharedData data;
    CAccountList none;
    CAccount account(none, "bench", PasswordDigest("pw"), "127.0.0.1", port);
    account.m_serial = "s1"; // equal to the server's: no host list fetch
    data.accounts.Add(account);
    for (int i = 0; i < count; ++i) {
        CHost host;
        host.m_hostName = "host" + std::to_string(i) + ".example";
        host.m_accountId = account.m_accountId;
        host.m_hostType = "A";
        host.m_group = "g1";
        data.hosts.Add(host);
    }
    const auto start = Clock::now();
    UpdateHostsProc(nullptr, data);
    return Millis(Clock::now() - start);
}

// N "Update successful." lines in one status log session, as a run writes them.
double StatusLines(int count) {
    CLogger::ClearStatusLog();
    const auto start = Clock::now();
    {
        CStatusLogSession keptLog;
        for (int i = 0; i < count; ++i)
            CLogger::LogStatus(IDS_UPDATE_SUCCESSFUL, "host" + std::to_string(i) + ".example");
    }
    return Millis(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = CountsFromArguments(argc, argv, {100, 1000, 10000});
    CScratchDataFolder scratch;
    if (!scratch.Made())
        return 1;

    corvex::Account serverAccount;
    serverAccount.userName = "bench";
    serverAccount.passwordDigest = PasswordDigest("pw");
    serverAccount.serial = "s1";
    corvex::Server server({serverAccount});
    if (!server.Start())
        return 1;

    std::printf("%6s %10s %10s %7s %14s %7s | per host, us: %6s %6s %6s\n", "hosts", "cycle ms",
                "bare ms", "ratio", "bare+login ms", "ratio", "cycle", "bare", "line");
    for (int count : counts) {
        // Best of seven of each, interleaved, against the machine's noise.
        double cycle = 1e300, bare = 1e300, whole = 1e300, lines = 1e300;
        for (int round = 0; round < 7; ++round) {
            BareTimes times = BareRoundTrips(server.Port(), count);
            bare = std::min(bare, times.roundTrips);
            whole = std::min(whole, times.whole);
            cycle = std::min(cycle, UpdateCycle(server.Port(), count));
            lines = std::min(lines, StatusLines(count));
            server.ClearReceived(); // the server's memory stays the same from round to round
        }
        const double perHost = 1000.0 / count;
        std::printf("%6d %10.2f %10.2f %7.2f %14.2f %7.2f |                %6.2f %6.2f %6.2f\n",
                    count, cycle, bare, cycle / bare, whole, cycle / whole, cycle * perHost,
                    bare * perHost, lines * perHost);
    }
    server.Stop();
    return 0;
}
