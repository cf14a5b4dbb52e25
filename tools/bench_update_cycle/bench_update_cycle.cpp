// Times the update cycle for one account with N automatic hosts against the
// local Corvex server, and in the same run bare loops of N request/reply
// round trips on one loopback connection to the same server: with nothing
// between a reply and the next command, with the least a status line written
// there can cost (lock the open log, check that its path still names it,
// append, unlock: raw system calls), and with the status line the run
// writes. Prints the times and ratios, then the cost per host of each and of
// a status line written alone. Runs twice: the server on the client's own
// core, then on another one. Built with the desktop client, each placement
// also times the run reporting to the main window against the service's run
// plus one bare hand-over to the window's thread per status message
// (desktop_run.h). Usage: bench-update-cycle [N ...]
// (default 100 1000 10000)
#include "client/logger.h"
#include "client/login.h"
#include "client/password_digest.h"
#include "client/shared_data.h"
#include "client/update_cycle.h"
#include "config/settings_file.h"
#include "platform/sockets.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"
#include "tools/bench_support/bench_setup.h"
#include "tools/corvex_server/corvex_server.h"
#ifdef TESSARY_BENCH_DESKTOP
#include "tools/bench_update_cycle/desktop_run.h"
#endif

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// What a bare loop does after each reply, before its next command.
enum class AfterReply { Nothing, FloorLine, StatusLine };

std::string StatusLineText(int i) {
    return StatusMessageText(IDS_UPDATE_SUCCESSFUL, "host" + std::to_string(i) + ".example");
}

// The least a line written before the next command costs under the log's
// rules: a file kept open, locked, its path checked, one append, unlocked.
class CFloorLog {
public:
    CFloorLog() : m_path(GetDataFolder() + "/floor.log") {
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    }
    ~CFloorLog() {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    CFloorLog(const CFloorLog&) = delete;
    CFloorLog& operator=(const CFloorLog&) = delete;
    void Write(int i) {
        const std::string line = "12/12/2026 22:28:26\t" + StatusLineText(i) + "\r\n";
        struct stat st {};
        ::flock(m_fd, LOCK_EX | LOCK_NB);
        ::lstat(m_path.c_str(), &st);
        (void)!::write(m_fd, line.data(), line.size());
        ::flock(m_fd, LOCK_UN);
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// N round trips of "u g" and its reply on one connection, after the greeting
// and a login, as the update cycle has them.
BareTimes BareRoundTrips(int port, int count, AfterReply after = AfterReply::Nothing) {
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

    CLogger::ClearStatusLog();
    CStatusLogSession keptLog;
    CFloorLog floorLog;
    const auto start = Clock::now();
    const std::string command = "u g1\r\n";
    for (int i = 0; i < count; ++i) {
        ::send(s, command.data(), command.size(), MSG_NOSIGNAL);
        ::recv(s, buffer, 8192, 0);
        if (after == AfterReply::FloorLine)
            floorLog.Write(i);
        else if (after == AfterReply::StatusLine)
            CLogger::Log(StatusLineText(i));
    }
    const auto took = Clock::now() - start;
    ::send(s, "q\r\n", 3, MSG_NOSIGNAL);
    ::close(s);
    return {Millis(took), Millis(Clock::now() - connectStart)};
}

} // namespace

void FillBenchAccount(CSharedData& data, int port, int count) {
    std::lock_guard lock(data.mutex);
    data.accounts = CAccountList();
    data.hosts = CHostList();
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
}

namespace {

double UpdateCycle(int port, int count) {
    CSharedData data;
    FillBenchAccount(data, port, count);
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
            CLogger::Log(StatusLineText(i));
    }
    return Millis(Clock::now() - start);
}

// Where the server's threads run beside the client's. On the client's own
// core every round trip costs what client, server and kernel do, one after
// the other: the figures that show our own work. On another core a round
// trip also waits for that core to wake, as a peer elsewhere would make it
// wait, and the figures follow the machine's idle states.
struct Placement {
    const char* name;
    int clientCpu;
    int serverCpu;
};

bool PinCallingThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

struct Best {
    double value = 1e300;
    void Take(double v) { value = std::min(value, v); }
};

void RunPlacement(const Placement& placement, const std::vector<int>& counts) {
    corvex::Account serverAccount;
    serverAccount.userName = "bench";
    serverAccount.passwordDigest = PasswordDigest("pw");
    serverAccount.serial = "s1";
    corvex::Server server({serverAccount});
    // The server's threads take the affinity of the thread that starts them.
    if (!PinCallingThread(placement.serverCpu) || !server.Start() ||
        !PinCallingThread(placement.clientCpu)) {
        std::printf("== %s: could not be set up\n", placement.name);
        return;
    }
    std::printf("== %s (client on CPU %d, server on CPU %d)\n", placement.name, placement.clientCpu,
                placement.serverCpu);
    std::printf("%6s %9s %9s %6s %13s %6s %6s | per host, us: %6s %6s %6s %6s %6s\n", "hosts",
                "cycle ms", "bare ms", "ratio", "bare+login ms", "ratio", "floor", "cycle", "bare",
                "+floor", "+line", "line");
    for (int count : counts) {
        // Best of seven of each, interleaved, against the machine's noise.
        Best cycle, bare, whole, floorLines, statusLines, lines;
        for (int round = 0; round < 7; ++round) {
            const BareTimes times = BareRoundTrips(server.Port(), count);
            bare.Take(times.roundTrips);
            whole.Take(times.whole);
            floorLines.Take(BareRoundTrips(server.Port(), count, AfterReply::FloorLine).roundTrips);
            statusLines.Take(
                BareRoundTrips(server.Port(), count, AfterReply::StatusLine).roundTrips);
            cycle.Take(UpdateCycle(server.Port(), count));
            lines.Take(StatusLines(count));
            server.ClearReceived(); // the server's memory stays the same from round to round
        }
        const double perHost = 1000.0 / count;
        std::printf("%6d %9.2f %9.2f %6.2f %13.2f %6.2f %6.2f |                %6.2f %6.2f %6.2f "
                    "%6.2f %6.2f\n",
                    count, cycle.value, bare.value, cycle.value / bare.value, whole.value,
                    cycle.value / whole.value, floorLines.value / bare.value, cycle.value * perHost,
                    bare.value * perHost, (floorLines.value - bare.value) * perHost,
                    (statusLines.value - bare.value) * perHost, lines.value * perHost);
    }
#ifdef TESSARY_BENCH_DESKTOP
    BenchDesktopRuns(server.Port(), counts);
#endif
    server.Stop();
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it comes, also into a pipe
#ifdef TESSARY_BENCH_DESKTOP
    StartDesktopBench(argc, argv);
#endif
    const std::vector<int> counts = CountsFromArguments(argc, argv, {100, 1000, 10000});
    CScratchDataFolder scratch;
    if (!scratch.Made())
        return 1;
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.empty())
        return 1;
    RunPlacement({"one core", cpus[0], cpus[0]}, counts);
    if (cpus.size() > 1)
        RunPlacement({"two cores", cpus[0], cpus[1]}, counts);
    else
        std::printf("== two cores: only one CPU may be used here\n");
#ifdef TESSARY_BENCH_DESKTOP
    EndDesktopBench();
#endif
    return 0;
}
