// The dispatcher stand-in in-process: signals in, control codes out, and the
// notifications it sends for reported states.
#include "platform/service_manager.h"
#include "tests/service/service_process.h"

#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Terminate and interrupt both give 1; the real-time signal SIGRTMIN+n gives 128+n (SIGRTMIN+3
// gives 131); signals not mapped give 0.
TEST(ControlCodeOfSignal, MapsTheControlSignals) {
    const std::pair<int, unsigned long> cases[] = {
        {SIGTERM, 1},        {SIGINT, 1},
        {SIGUSR1, 2},        {SIGUSR2, 3},
        {SIGHUP, 4},         {SIGRTMIN, 128},
        {SIGRTMIN + 3, 131}, {SIGRTMAX, 128ul + static_cast<unsigned long>(SIGRTMAX - SIGRTMIN)},
        {SIGPIPE, 0},        {SIGCHLD, 0},
        {SIGKILL, 0},
    };
    for (auto [signalNumber, code] : cases)
        EXPECT_EQ(ControlCodeOfSignal(signalNumber), code) << signalNumber;
}

class NotificationTest : public ::testing::Test {
protected:
    std::string SocketPath() const {
        // The process id in the name keeps parallel test runs from binding the same path.
        return ::testing::TempDir() + "tessary-notify-" + std::to_string(::getpid());
    }
};

TEST_F(NotificationTest, ReachesPathAndAbstractSockets) {
    NotifySocket byPath(SocketPath());
    ASSERT_TRUE(byPath.IsOpen());
    EXPECT_TRUE(SendNotification(byPath.Path(), "READY=1"));
    EXPECT_EQ(byPath.Receive(), "READY=1");

    // NotifySocket binds paths only; an abstract name needs its own socket.
    const std::string name = "tessary-test-" + std::to_string(::getpid());
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The leading NUL in sun_path makes the name abstract; the address length counts only the NUL
    // and the name, not a trailing NUL.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
              0);
    // The "@" prefix addresses the abstract name bound above.
    EXPECT_TRUE(SendNotification("@" + name, "STATUS=Paused"));
    char buffer[64] = {};
    // 13 is the length of "STATUS=Paused", so no terminating NUL is sent; the zeroed buffer lets
    // STREQ compare it.
    EXPECT_EQ(::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT), 13);
    EXPECT_STREQ(buffer, "STATUS=Paused");
    ::close(fd);
}

TEST_F(NotificationTest, FailsWithoutAUsableSocket) {
    EXPECT_FALSE(SendNotification("", "READY=1"));
    // A 201-character path does not fit sun_path, which must set errno to ENAMETOOLONG.
    EXPECT_FALSE(SendNotification("/" + std::string(200, 'x'), "READY=1"));
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Nothing is bound at this path, so the send fails.
    EXPECT_FALSE(SendNotification(SocketPath() + "-nobody", "READY=1"));
}

// One service run in-process: the service thread raises the signals at the
// dispatcher's thread one at a time and waits until each has been handled.
struct Recorded {
    std::mutex mutex;
    std::condition_variable changed;
    // Codes in the order the handler saw them; the service thread waits on this count.
    std::vector<unsigned long> codes;
    SERVICE_STATUS_HANDLE handle = 0;
    std::vector<unsigned long> registrationErrors;
    unsigned long badHandleError = 0;
};
// Globals because the handler and service routine are plain function pointers with no context
// argument.
Recorded* g_recorded = nullptr;
// Set in SetUp to the test's thread, which runs the dispatcher and so is where the signals are
// raised.
pthread_t g_dispatcherThread;
std::vector<int> g_signals;

void RecordingHandler(unsigned long code) {
    {
        std::lock_guard lock(g_recorded->mutex);
        g_recorded->codes.push_back(code);
    }
    // Reporting stopped here is what lets the dispatcher in HandsSignalsToTheHandlerUntilStopped
    // return.
    if (code == SERVICE_CONTROL_STOP) {
        SERVICE_STATUS status;
        status.dwCurrentState = SERVICE_STOPPED;
        SetServiceStatus(g_recorded->handle, &status);
    }
    // Notified after the lock is released; the waiter rechecks the count under the lock anyway.
    g_recorded->changed.notify_all();
}

void SignallingServiceMain(unsigned long argc, char** argv) {
    ASSERT_EQ(argc, 1u);
    ASSERT_STREQ(argv[0], "Tessary");
    Recorded& r = *g_recorded;
    // A foreign name, a null name and a null handler must each return 0; their errors are expected
    // as 1060, 1060 and 87.
    const std::pair<const char*, LPHANDLER_FUNCTION> wrongRegistrations[] = {
        {"Other", RecordingHandler}, {nullptr, RecordingHandler}, {"Tessary", nullptr}};
    for (auto [name, handler] : wrongRegistrations) {
        EXPECT_EQ(RegisterServiceCtrlHandlerA(name, handler), 0u);
        r.registrationErrors.push_back(GetLastError());
    }
    r.handle = RegisterServiceCtrlHandlerA("Tessary", RecordingHandler);
    ASSERT_NE(r.handle, 0u);
    SERVICE_STATUS status;
    status.dwCurrentState = SERVICE_RUNNING;
    // A handle one past the real one must be refused, with error 6.
    EXPECT_FALSE(SetServiceStatus(r.handle + 1, &status));
    r.badHandleError = GetLastError();
    EXPECT_TRUE(SetServiceStatus(r.handle, &status));

    // One signal at a time, waiting until the handler has recorded i+1 codes, so two pending
    // signals are never merged into one delivery.
    for (size_t i = 0; i < g_signals.size(); ++i) {
        ::pthread_kill(g_dispatcherThread, g_signals[i]);
        std::unique_lock lock(r.mutex);
        ASSERT_TRUE(r.changed.wait_for(lock, 5s, [&] { return r.codes.size() > i; }));
    }
}

// Returns without registering, leaving a stop signal behind.
void QuitterServiceMain(unsigned long, char**) {
    ::pthread_kill(g_dispatcherThread, SIGTERM);
}

class DispatcherTest : public NotificationTest {
protected:
    void SetUp() override {
        g_recorded = &m_recorded;
        g_dispatcherThread = ::pthread_self();
    }
    void TearDown() override {
        g_recorded = nullptr;
        ::unsetenv("NOTIFY_SOCKET");
    }
    Recorded m_recorded;
};

TEST_F(DispatcherTest, FailsWith1063OutsideTheServiceManager) {
    ::unsetenv("NOTIFY_SOCKET");
    const SERVICE_TABLE_ENTRYA table[] = {{"Tessary", SignallingServiceMain}, {nullptr, nullptr}};
    // Without NOTIFY_SOCKET the dispatcher refuses to run, and registration outside a dispatcher
    // fails with the same 1063.
    EXPECT_FALSE(StartServiceCtrlDispatcherA(table));
    EXPECT_EQ(GetLastError(), 1063u);
    EXPECT_EQ(RegisterServiceCtrlHandlerA("Tessary", RecordingHandler), 0u);
    EXPECT_EQ(GetLastError(), 1063u);
}

TEST_F(DispatcherTest, HandsSignalsToTheHandlerUntilStopped) {
    NotifySocket manager(SocketPath());
    ASSERT_TRUE(manager.IsOpen());
    ::setenv("NOTIFY_SOCKET", manager.Path().c_str(), 1);
    // SIGRTMIN+5 is expected as 128+5 = 133; SIGINT last gives the stop that ends the dispatcher.
    g_signals = {SIGUSR1, SIGHUP, SIGRTMIN + 5, SIGUSR2, SIGINT};
    const SERVICE_TABLE_ENTRYA table[] = {{"Tessary", SignallingServiceMain}, {nullptr, nullptr}};

    ASSERT_TRUE(StartServiceCtrlDispatcherA(table));
    // The dispatcher removes NOTIFY_SOCKET from the environment.
    EXPECT_EQ(std::getenv("NOTIFY_SOCKET"), nullptr);
    EXPECT_EQ(m_recorded.codes, (std::vector<unsigned long>{2, 4, 133, 3, 1}));
    EXPECT_EQ(m_recorded.registrationErrors, (std::vector<unsigned long>{1060, 1060, 87}));
    EXPECT_EQ(m_recorded.badHandleError, 6u);
    // One datagram for the running report and one for the stopped report.
    EXPECT_EQ(manager.Receive(), "READY=1\nSTATUS=Running");
    EXPECT_EQ(manager.Receive(), "STOPPING=1\nSTATUS=Stopped");
    // The handle died with the dispatcher.
    SERVICE_STATUS status;
    EXPECT_FALSE(SetServiceStatus(m_recorded.handle, &status));
}

TEST_F(DispatcherTest, ReturnsWhenTheServiceRoutineGivesUp) {
    NotifySocket manager(SocketPath());
    ::setenv("NOTIFY_SOCKET", manager.Path().c_str(), 1);
    const SERVICE_TABLE_ENTRYA table[] = {{"Tessary", QuitterServiceMain}, {nullptr, nullptr}};
    // The stop signal it left is not handed to anyone, nor does it end us.
    EXPECT_TRUE(StartServiceCtrlDispatcherA(table));
    // The service routine registered no handler, so nothing is recorded and no status is sent
    // within 100 ms.
    EXPECT_TRUE(m_recorded.codes.empty());
    EXPECT_EQ(manager.Receive(100ms), "");
}

} // namespace
