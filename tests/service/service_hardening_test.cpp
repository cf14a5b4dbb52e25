// Tessarysvc against what issue 12 found: a data folder a group member has
// filled with named pipes (point 2), a control signal that comes while the
// program starts up (point 8), and a process that other users' tools must
// not be able to dump or read (point 6).
#include "client/logger.h"
#include "platform/process_hardening.h"
#include "platform/service_manager.h"
#include "tests/service/service_process.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_data_folder.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kRunning = "READY=1\nSTATUS=Running";
constexpr const char* kPaused = "STATUS=Paused";
constexpr const char* kStopped = "STOPPING=1\nSTATUS=Stopped";

// Loaded ahead of the program's libraries; the sanitizer runtime would
// insist on coming first.
std::vector<std::string> ProbeEnvironment(std::vector<std::string> more) {
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* options = std::getenv("ASAN_OPTIONS"); options != nullptr && *options)
        asan += std::string(":") + options;
    more.push_back("LD_PRELOAD=" TESSARY_START_UP_PROBE);
    more.push_back(asan);
    return more;
}

// The owner of the /proc files of the process, and the user it runs as.
struct ProcOwner {
    uid_t fileOwner = static_cast<uid_t>(-1);
    uid_t runsAs = static_cast<uid_t>(-1);
};
ProcOwner ProcOwnerOf(pid_t pid) {
    ProcOwner owner;
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        owner.fileOwner = st.st_uid;
    std::ifstream status(path);
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0)
            owner.runsAs = static_cast<uid_t>(std::stoul(line.substr(4)));
    return owner;
}

} // namespace

class ServiceHardeningTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        m_notify = std::make_unique<NotifySocket>(m_appData + "/notify");
        ASSERT_TRUE(m_notify->IsOpen());
    }

    // Stops it with SIGTERM; the stop must be handled within a second.
    void StopWithinASecond(ServiceProcess& service) {
        const auto start = std::chrono::steady_clock::now();
        service.Signal(SIGTERM);
        EXPECT_EQ(m_notify->Receive(1s), kStopped);
        EXPECT_EQ(service.WaitForExit(2s), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }

    bool MakeUser() {
        m_skipReason = m_user.CreateOrSayWhy("acts as a member of the data folder's group");
        if (!m_skipReason.empty())
            return false;
        // The data folder as the README lays it out, shared with the group.
        EXPECT_EQ(::chmod(m_appData.c_str(), 0755), 0);
        EXPECT_EQ(::chown(DataFolder().c_str(), 0, m_user.Gid()), 0);
        EXPECT_EQ(::chmod(DataFolder().c_str(), 02770), 0);
        return true;
    }

    std::unique_ptr<NotifySocket> m_notify;
    COtherUser m_user;
    std::string m_skipReason;
};

// --- point 2 ---------------------------------------------------------------

TEST_F(ServiceHardeningTest, PipesInPlaceOfEveryFileHoldUpNeitherTheStartNorTheStop) {
    if (!MakeUser())
        GTEST_SKIP() << m_skipReason;
    std::vector<std::string> paths;
    for (const char* name :
         {"tessary.log", "status.log", "options.dat", "hosts.dat", "accounts.dat"})
        paths.push_back(PathOf(name));
    ASSERT_EQ(m_user.RunAs([&] {
        int failed = 0;
        for (const auto& path : paths)
            failed |= ::mkfifo(path.c_str(), 0660);
        return failed;
    }),
              0);

    ServiceProcess service;
    ASSERT_TRUE(service.Start(m_notify->Path()));
    ASSERT_EQ(m_notify->Receive(5s), kRunning) << "the service never reported itself running";
    std::this_thread::sleep_for(300ms); // into its loop and first pass
    StopWithinASecond(service);
    for (const auto& path : paths) {
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << path;
    }
}

// --- point 8 ---------------------------------------------------------------

// The probe sends the signal from the libraries' start-up code, before the
// program's own code runs: a control request that comes while the program
// starts. It must wait for the dispatcher, not end the process, and be
// answered once the service has reported itself running.
TEST_F(ServiceHardeningTest, ControlSignalThatComesWhileTheProgramStartsIsHandled) {
    struct Control {
        int signalNumber;
        const char* answer;  // the notification after READY=1
        const char* logLine; // null: logs nothing
    };
    const Control controls[] = {
        {SIGTERM, kStopped, "[Service] Received stop request"},
        {SIGINT, kStopped, "[Service] Received stop request"},
        {SIGUSR1, kPaused, "[Service] Received pause request"},
        {SIGUSR2, kRunning, "[Service] Received continue request"},
        {SIGHUP, kRunning, nullptr},
        {SIGRTMIN + 3, kRunning, "[Service] Unrecognized opcode 131"},
    };
    constexpr int kTrials = 5;
    for (int trial = 0; trial < kTrials; ++trial) {
        for (const Control& c : controls) {
            SCOPED_TRACE("signal " + std::to_string(c.signalNumber) + ", trial " +
                         std::to_string(trial));
            ::unlink(CLogger::ProgramLogPath().c_str());
            ServiceProcess service;
            ServiceProcess::Options options;
            options.environment =
                ProbeEnvironment({"TESSARY_TEST_RAISE_AT_LOAD=" + std::to_string(c.signalNumber)});
            ASSERT_TRUE(service.Start(m_notify->Path(), options));
            ASSERT_EQ(m_notify->Receive(), kRunning) << "the signal ended the program";
            ASSERT_EQ(m_notify->Receive(), c.answer);
            if (c.logLine != nullptr) {
                EXPECT_TRUE(WaitForProgramLog(c.logLine));
            }
            if (std::string(c.answer) == kStopped)
                EXPECT_EQ(service.WaitForExit(), 0);
            else
                StopWithinASecond(service);
        }
    }
}

// A pause sent from outside the moment the program starts running, again
// and again: each is answered after the service has said it runs, never
// before (which would leave it paused while reporting itself running).
TEST_F(ServiceHardeningTest, PauseSentRightAfterStartIsAnsweredAfterReadyEveryTime) {
    constexpr int kTrials = 20;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int started[2];
        ASSERT_EQ(::pipe(started), 0); // inherited by the program: no O_CLOEXEC
        ::fcntl(started[0], F_SETFD, FD_CLOEXEC);
        ServiceProcess service;
        ServiceProcess::Options options;
        options.environment =
            ProbeEnvironment({"TESSARY_TEST_STARTED_FD=" + std::to_string(started[1])});
        ASSERT_TRUE(service.Start(m_notify->Path(), options));
        ::close(started[1]);
        char c = 0;
        pollfd p{started[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        ASSERT_EQ(::read(started[0], &c, 1), 1);
        service.Signal(SIGUSR1);
        ::close(started[0]);
        ASSERT_EQ(m_notify->Receive(), kRunning) << "the signal ended the program";
        ASSERT_EQ(m_notify->Receive(), kPaused);
        StopWithinASecond(service);
    }
}

TEST(ControlSignals, BlockedByBlockControlSignals) {
    const std::optional<int> result = FinishesWithin(
        [] {
            platform::BlockControlSignals();
            sigset_t blocked;
            ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
            for (int s :
                 {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGHUP, SIGRTMIN, SIGRTMIN + 3, SIGRTMAX})
                if (!sigismember(&blocked, s))
                    return s;
            return sigismember(&blocked, SIGPIPE) || sigismember(&blocked, SIGSEGV) ? 1 : 0;
        },
        5s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
}

// --- point 6 ---------------------------------------------------------------

TEST(Undumpable, MakeProcessUndumpableClearsTheDumpableFlag) {
    const std::optional<int> result = FinishesWithin(
        [] {
            if (::prctl(PR_GET_DUMPABLE) != 1)
                return 2; // was not dumpable to begin with: nothing shown
            return platform::MakeProcessUndumpable() && ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1;
        },
        5s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, 0);
}

// The /proc files of an undumpable process belong to root, whoever it runs
// as: so its user's other processes cannot read its memory or attach to it,
// and no core dump of it is written. Seen from a run as another user than
// root (the test user when the test is root).
TEST_F(ServiceHardeningTest, ServiceIsUndumpable) {
    ServiceProcess::Options options;
    if (::geteuid() == 0) {
        if (!MakeUser())
            GTEST_SKIP() << m_skipReason;
        if (const std::string why = m_user.WhyCannotRun(TESSARY_SERVICE_PROGRAM); !why.empty())
            GTEST_SKIP() << why;
        options.asUser = true;
        options.uid = m_user.Uid();
        options.gid = m_user.Gid();
        ASSERT_EQ(::chmod(m_notify->Path().c_str(), 0666), 0);
    }
    ServiceProcess service;
    ASSERT_TRUE(service.Start(m_notify->Path(), options));
    ASSERT_EQ(m_notify->Receive(), kRunning);
    const ProcOwner owner = ProcOwnerOf(service.Pid());
    EXPECT_EQ(owner.runsAs, options.asUser ? m_user.Uid() : ::geteuid());
    EXPECT_NE(owner.runsAs, 0u);
    EXPECT_EQ(owner.fileOwner, 0u) << "the process is dumpable";
    StopWithinASecond(service);
}
