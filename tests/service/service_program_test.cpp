// Tessarysvc run as systemd runs it: a child process with a notification
// socket, controlled by signals.
#include "client/adapters.h"
#include "client/logger.h"
#include "client/login.h"
#include "client/password_digest.h"
#include "config/account_list.h"
#include "config/options.h"
#include "text/text.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"
#include "tests/service/service_process.h"
#include "tests/support/loopback.h"
#include "tests/support/temp_data_folder.h"
#include "tools/corvex_server/corvex_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRunning = "READY=1\nSTATUS=Running";
constexpr const char* kPaused = "STATUS=Paused";
constexpr const char* kStopped = "STOPPING=1\nSTATUS=Stopped";
constexpr const char* kChangeLine = "[Service] Detected IP change, updating hosts.";

corvex::Account DemoAccount() {
    return corvex::DemoAccount(
        {{"home.corvex.example", "A", "home", ""}, {"office.corvex.example", "A", "work", ""}});
}

// Everything that arrives on the descriptor until its other end is closed.
std::string ReadToEnd(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return text;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// The lines of a log file as the journal should get them: empty lines left
// out, status lines without their time stamp, each with its priority prefix.
std::string AsJournalRecords(const std::string& log, bool withTimeStamps,
                             const std::string& failureLine) {
    std::string records;
    ForEachTextLine(log, [&](std::string_view line) {
        if (withTimeStamps)
            line.remove_prefix(line.find('\t') + 1);
        if (!line.empty())
            records += (line == failureLine ? "<3>" : "<6>") + std::string(line) + "\n";
    });
    return records;
}

bool MachineHasAdapter() {
    CAdapterList adapters;
    GetAdapterList(adapters);
    return !adapters.empty();
}

class ServiceProgramTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        m_notify = std::make_unique<NotifySocket>(m_appData + "/notify");
        ASSERT_TRUE(m_notify->IsOpen());
    }

    // Starts the service and waits until it reports running.
    void StartService() {
        ASSERT_TRUE(m_service.Start(m_notify->Path()));
        ASSERT_EQ(m_notify->Receive(), kRunning);
    }

    // Stops it and checks that it goes at once and cleanly.
    void StopService(int signalNumber) {
        const auto start = std::chrono::steady_clock::now();
        m_service.Signal(signalNumber);
        EXPECT_EQ(m_notify->Receive(), kStopped);
        EXPECT_EQ(m_service.WaitForExit(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_TRUE(WaitForProgramLog("[Service] Received stop request\n"));
    }

    // Starts the service with its standard error on a socket, named as the
    // journal's stream; the test's end of it, or -1.
    int StartWithStandardErrorCaptured(const std::string& notifySocket) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return -1;
        ServiceProcess::Options options;
        options.journalFd = ends[1];
        const bool started = m_service.Start(notifySocket, options);
        ::close(ends[1]);
        if (!started)
            ::close(ends[0]);
        return started ? ends[0] : -1;
    }

    std::unique_ptr<NotifySocket> m_notify;
    ServiceProcess m_service;
};

// Started from a shell: the program log gets its line, the person at the
// terminal is told how to start the service or run one update.
TEST_F(ServiceProgramTest, StartedWithoutServiceManagerLogsDispatcherErrorAndExitsZero) {
    const int terminal = StartWithStandardErrorCaptured("");
    ASSERT_GE(terminal, 0);
    const std::string said = ReadToEnd(terminal);
    ::close(terminal);
    EXPECT_EQ(m_service.WaitForExit(), 0);
    EXPECT_EQ(ReadWholeFile(CLogger::ProgramLogPath()),
              "[Service] StartServiceCtrlDispatcher error = 1063\r\n\r\n");
    EXPECT_TRUE(
        said.ends_with("Tessarysvc runs under systemd and does nothing when started from a shell.\n"
                       "Start the service with:  sudo systemctl enable --now Tessary\n"
                       "Or run one update now:   tessaryctl update\n"))
        << said;
}

// Without accounts the journal says why the service does nothing; the
// program log keeps only its own lines.
TEST_F(ServiceProgramTest, WithoutAccountsTellsTheJournalWhyItIsIdle) {
    const int journal = StartWithStandardErrorCaptured(m_notify->Path());
    ASSERT_GE(journal, 0);
    ASSERT_EQ(m_notify->Receive(), kRunning);
    ASSERT_TRUE(WaitForProgramLog("[Service] Starting service loop"));
    StopService(SIGTERM);
    const std::string echoed = ReadToEnd(journal);
    ::close(journal);

    const std::string idle = "Tessary: no accounts in " + AccountsFilePath() +
                             ": nothing to update. Add one with tessaryctl or the desktop "
                             "client, then restart the service.\n";
    EXPECT_NE(echoed.find(idle), std::string::npos) << echoed;
    EXPECT_EQ(ProgramLogLines().find("no accounts"), std::string::npos);
}

TEST_F(ServiceProgramTest, FirstPassUpdatesAndEveryControlIsAnswered) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    StartService();
    ASSERT_TRUE(WaitForProgramLog(kChangeLine));

    struct Control {
        int signalNumber;
        const char* notification;
        const char* logLine; // null: the control logs nothing
    };
    const Control controls[] = {
        {SIGUSR1, kPaused, "[Service] Received pause request"},
        {SIGHUP, kPaused, nullptr}, // interrogate: the state as it stands
        {SIGUSR2, kRunning, "[Service] Received continue request"},
        {SIGRTMIN + 3, kRunning, "[Service] Unrecognized opcode 131"},
        {SIGRTMIN, kRunning, "[Service] Unrecognized opcode 128"},
        {SIGHUP, kRunning, nullptr},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.signalNumber);
        m_service.Signal(c.signalNumber);
        EXPECT_EQ(m_notify->Receive(), c.notification);
        if (c.logLine != nullptr) {
            EXPECT_TRUE(WaitForProgramLog(c.logLine));
        }
    }
    StopService(SIGTERM);

    const std::string expectedStart = "[Service] Entering service\n"
                                      "[Service] Starting service loop\n" +
                                      std::string(kChangeLine) +
                                      "\n"
                                      "[Service] Received pause request\n"
                                      "[Service] Received continue request\n"
                                      "[Service] Unrecognized opcode 131\n"
                                      "[Service] Unrecognized opcode 128\n";
    const std::string log = ProgramLogLines();
    ASSERT_EQ(log.substr(0, expectedStart.size()), expectedStart);
    // The loop leaves as soon as the stop flag is set, so these two race.
    const std::string rest = log.substr(expectedStart.size());
    EXPECT_TRUE(rest == "[Service] Received stop request\n[Service] Leaving service\n" ||
                rest == "[Service] Leaving service\n[Service] Received stop request\n")
        << rest;
}

TEST_F(ServiceProgramTest, InterruptStopsLikeTerminate) {
    StartService();
    ASSERT_TRUE(WaitForProgramLog("[Service] Starting service loop"));
    StopService(SIGINT);
}

// With the manager's socket gone every report fails: logged, and the service
// carries on as if it had been told.
TEST_F(ServiceProgramTest, FailedReportsAreLoggedAndIgnored) {
    StartService();
    ASSERT_TRUE(WaitForProgramLog("[Service] Starting service loop\n"));
    m_notify.reset();
    m_service.Signal(SIGUSR1);
    ASSERT_TRUE(WaitForProgramLog("[Service] Received pause request\n"));
    m_service.Signal(SIGTERM);
    EXPECT_EQ(m_service.WaitForExit(), 0);
    const std::string log = ProgramLogLines();
    // ENOENT: the socket's path is gone. The handler's own reports log no
    // empty line; the stop report does.
    EXPECT_NE(log.find("[Service] Received pause request\n[Service] SetServiceStatus error 2\n["),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[Service] SetServiceStatus error 2\n\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Service] Received stop request\n"), std::string::npos) << log;
}

TEST_F(ServiceProgramTest, AutoRefreshOffNeverStartsAnUpdate) {
    COptions options;
    options.m_autoRefresh = 0;
    ASSERT_TRUE(options.Save());
    StartService();
    ASSERT_TRUE(WaitForProgramLog("[Service] Starting service loop"));
    std::this_thread::sleep_for(300ms); // the first pass comes right after
    StopService(SIGTERM);
    EXPECT_EQ(ProgramLogLines().find(kChangeLine), std::string::npos);
}

// A server that accepts and then says nothing keeps the update run waiting
// for its greeting; the stop must not wait for it.
TEST_F(ServiceProgramTest, StopDuringAnUpdateRunIsPrompt) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    int port = 0;
    const int listener = ListenOnLoopback(4, &port);
    ASSERT_GE(listener, 0);

    CAccountList accounts;
    accounts.Add(
        CAccount(accounts, "silent", std::string(32, '0'), "127.0.0.1", port));
    ASSERT_TRUE(accounts.Save());

    StartService();
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the update run never connected";
    int connection = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);

    StopService(SIGTERM);
    ::close(connection);
    ::close(listener);
}

TEST_F(ServiceProgramTest, FirstPassUpdatesTheHostsAndLogsTheServiceTexts) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    corvex::Server server({DemoAccount()});
    ASSERT_TRUE(server.Start());
    CAccountList accounts;
    accounts.Add(CAccount(accounts, "demo", PasswordDigest("demo"), "127.0.0.1", server.Port()));
    ASSERT_TRUE(accounts.Save());

    StartService();
    std::string statusLog;
    for (int i = 0; i < 500 && statusLog.find("Logged out.") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        statusLog = CLogger::ReadStatusLog();
    }
    EXPECT_NE(statusLog.find("\tUpdate successful. (home.corvex.example)\r\n"), std::string::npos)
        << statusLog;
    EXPECT_NE(statusLog.find("\tUpdate successful. (office.corvex.example)\r\n"),
              std::string::npos);
    EXPECT_TRUE(statusLog.ends_with("\tLogged out.\r\n")) << statusLog;
    StopService(SIGTERM);
}

// Run by systemd, the service's standard error is the journal: every line
// of both logs goes there as well, failures with priority 3, and the files
// are written as always.
TEST_F(ServiceProgramTest, EveryLogLineAlsoGoesToTheJournal) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    corvex::Server server({DemoAccount()});
    ASSERT_TRUE(server.Start());
    const int refusingPort = ClosedLoopbackPort();
    CAccountList accounts;
    accounts.Add(CAccount(accounts, "demo", PasswordDigest("demo"), "127.0.0.1", server.Port()));
    accounts.Add(CAccount(accounts, "gone", PasswordDigest("gone"), "127.0.0.1", refusingPort));
    ASSERT_TRUE(accounts.Save());

    const int journal = StartWithStandardErrorCaptured(m_notify->Path());
    ASSERT_GE(journal, 0);
    ASSERT_EQ(m_notify->Receive(), kRunning);
    // Only the second account fails.
    const std::string refused = "\t" + LoadResString(StringTableKind::Service, IDS_CONNECT_FAILED);
    std::string statusLog;
    for (int i = 0; i < 500 && statusLog.find(refused) == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        statusLog = CLogger::ReadStatusLog();
    }
    ASSERT_NE(statusLog.find(refused), std::string::npos) << statusLog;
    StopService(SIGTERM);
    const std::string echoed = ReadToEnd(journal);
    ::close(journal);

    statusLog = CLogger::ReadStatusLog();
    std::string failureLine = statusLog.substr(statusLog.find(refused) + 1);
    failureLine = failureLine.substr(0, failureLine.find('\r'));
    const std::string programLog = ProgramLogLines();
    std::string echoedProgram, echoedStatus;
    ForEachTextLine(echoed, [&](std::string_view record) {
        (record.starts_with("<6>[Service] ") ? echoedProgram : echoedStatus) +=
            std::string(record) + "\n";
    });
    EXPECT_EQ(echoedProgram, AsJournalRecords(programLog, false, ""));
    EXPECT_EQ(echoedStatus, AsJournalRecords(statusLog, true, failureLine));
    EXPECT_NE(echoedStatus.find("<3>" + failureLine + "\n"), std::string::npos) << echoedStatus;
    EXPECT_NE(echoedStatus.find("<6>Update successful. (home.corvex.example)\n"), std::string::npos)
        << echoedStatus;
}

// --- Retries of a failed run -------------------------------------------------

std::string RetryLine(int retry) {
    return "[Service] Retrying failed update (retry " + std::to_string(retry) +
           "), updating hosts.\n";
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Waits until the status log holds the text (a run has got that far).
bool WaitForStatusLog(const std::string& text, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (CLogger::ReadStatusLog().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class ServiceRetryTest : public ServiceProgramTest {
protected:
    struct AccountAt {
        std::string password;
        int port;
    };
    void SaveAccounts(const std::vector<AccountAt>& list) {
        CAccountList accounts;
        for (const AccountAt& account : list)
            accounts.Add(CAccount(accounts, "demo", PasswordDigest(account.password), "127.0.0.1",
                                  account.port));
        ASSERT_TRUE(accounts.Save());
    }
    void SaveAccount(const std::string& password, int port) { SaveAccounts({{password, port}}); }
    // The service with the retry waits (and the minute) shortened.
    void StartServiceWith(std::vector<std::string> knobs) {
        ServiceProcess::Options options;
        options.environment = std::move(knobs);
        ASSERT_TRUE(m_service.Start(m_notify->Path(), options));
        ASSERT_EQ(m_notify->Receive(), kRunning);
    }
};

// The server is down at first: the run is retried after 200, 400, 800 and
// 1600 ms; the fourth retry finds the server up and updates the hosts, and
// nothing is retried after that.
TEST_F(ServiceRetryTest, RefusedConnectionIsRetriedWithAGrowingWaitUntilTheServerAccepts) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    const int port = ClosedLoopbackPort();
    SaveAccount("demo", port);
    StartServiceWith({"TESSARY_RETRY_WAIT_MS=200"});
    ASSERT_TRUE(WaitForProgramLog(kChangeLine));
    auto seen = std::chrono::steady_clock::now();

    const std::chrono::milliseconds waits[] = {200ms, 400ms, 800ms};
    for (int retry = 1; retry <= 3; ++retry) {
        SCOPED_TRACE(retry);
        ASSERT_TRUE(WaitForProgramLog(RetryLine(retry), 10s));
        const auto now = std::chrono::steady_clock::now();
        const auto gap = now - seen;
        // Never early (less a poll of the log on each side); late only by
        // what the machine's load adds.
        EXPECT_GE(gap, waits[retry - 1] - 25ms);
        EXPECT_LT(gap, waits[retry - 1] + 2s);
        seen = now;
    }
    ASSERT_TRUE(WaitForStatusLog(LoadResString(StringTableKind::Service, IDS_CONNECT_FAILED)));

    corvex::Server server({DemoAccount()});
    ASSERT_TRUE(server.Start(port));
    ASSERT_TRUE(WaitForProgramLog(RetryLine(4), 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - seen, 1600ms - 25ms);
    ASSERT_TRUE(WaitForStatusLog("\tLogged out.\r\n"));
    const std::string statusLog = CLogger::ReadStatusLog();
    EXPECT_NE(statusLog.find("\tUpdate successful. (home.corvex.example)\r\n"), std::string::npos)
        << statusLog;
    EXPECT_NE(statusLog.find("\tUpdate successful. (office.corvex.example)\r\n"),
              std::string::npos);

    // A fifth retry would come 3 s (the longest wait) after the fourth.
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(server.ConnectionCount(), 1);
    StopService(SIGTERM);
    const std::string log = ProgramLogLines();
    EXPECT_EQ(CountOf(log, "[Service] Retrying failed update"), 4) << log;
    EXPECT_EQ(CountOf(log, kChangeLine), 1) << log;
}

// A refused login would only be refused again (and could get the account
// locked): the run is not retried.
TEST_F(ServiceRetryTest, RefusedLoginIsNotRetried) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    corvex::Server server({DemoAccount()});
    ASSERT_TRUE(server.Start());
    SaveAccount("wrong", server.Port());
    StartServiceWith({"TESSARY_RETRY_WAIT_MS=100"});
    ASSERT_TRUE(WaitForStatusLog("\tInvalid user name or password.\r\n"));
    std::this_thread::sleep_for(1500ms); // a retry would have come after 100 ms
    EXPECT_EQ(server.ConnectionCount(), 1);
    StopService(SIGTERM);
    EXPECT_EQ(ProgramLogLines().find("[Service] Retrying"), std::string::npos) << ProgramLogLines();
}

// Two accounts fail in one run: one with a refused login, one with a refused
// connection. The retries go to the second account only, so the login is
// never repeated; once its server is up, a retry updates it and they stop.
TEST_F(ServiceRetryTest, ARetryRunsOnlyTheAccountsWhoseFailureMayPass) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    corvex::Server refusing({DemoAccount()});
    ASSERT_TRUE(refusing.Start());
    const int downPort = ClosedLoopbackPort();
    SaveAccounts({{"wrong", refusing.Port()}, {"demo", downPort}});
    StartServiceWith({"TESSARY_RETRY_WAIT_MS=100"});
    ASSERT_TRUE(WaitForProgramLog(RetryLine(2), 10s));
    const std::string retried = CLogger::ReadStatusLog(); // the last retry's
    EXPECT_EQ(retried.find("Invalid user name or password."), std::string::npos) << retried;

    corvex::Server back({DemoAccount()});
    ASSERT_TRUE(back.Start(downPort));
    ASSERT_TRUE(WaitForStatusLog("\tUpdate successful. (home.corvex.example)\r\n", 10s));
    const int retries = CountOf(ProgramLogLines(), "[Service] Retrying failed update");
    std::this_thread::sleep_for(2000ms); // the next retry would come after at most 1.5 s
    StopService(SIGTERM);
    EXPECT_EQ(refusing.ConnectionCount(), 1);
    EXPECT_EQ(back.ConnectionCount(), 1);
    EXPECT_EQ(CountOf(ProgramLogLines(), "[Service] Retrying failed update"), retries);
}

// The loop sleeps until the retry is due; a stop ends that sleep at once.
TEST_F(ServiceRetryTest, StopDuringTheRetryWaitEndsTheServiceWithinASecond) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    SaveAccount("demo", ClosedLoopbackPort());
    StartServiceWith({"TESSARY_RETRY_WAIT_MS=20000"}); // sooner than the next check
    ASSERT_TRUE(WaitForStatusLog(LoadResString(StringTableKind::Service, IDS_CONNECT_FAILED)));
    std::this_thread::sleep_for(100ms); // into the wait
    const auto start = std::chrono::steady_clock::now();
    m_service.Signal(SIGTERM);
    EXPECT_EQ(m_service.WaitForExit(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// While paused, a retry that falls due waits; after continue it comes with
// the loop's next wake (the minute, shortened here to 300 ms).
TEST_F(ServiceRetryTest, PauseHoldsTheRetries) {
    if (!MachineHasAdapter())
        GTEST_SKIP() << "no network adapter besides loopback";
    SaveAccount("demo", ClosedLoopbackPort());
    StartServiceWith({"TESSARY_RETRY_WAIT_MS=400", "TESSARY_CHECK_INTERVAL_MS=300"});
    ASSERT_TRUE(WaitForProgramLog(kChangeLine));
    m_service.Signal(SIGUSR1);
    ASSERT_EQ(m_notify->Receive(), kPaused);
    std::this_thread::sleep_for(1200ms); // the first retry was due after 400 ms
    EXPECT_EQ(ProgramLogLines().find("[Service] Retrying"), std::string::npos);
    m_service.Signal(SIGUSR2);
    ASSERT_EQ(m_notify->Receive(), kRunning);
    EXPECT_TRUE(WaitForProgramLog(RetryLine(1), 3s));
    StopService(SIGTERM);
}

} // namespace
