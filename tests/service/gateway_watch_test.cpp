// Tessarysvc watching the Internet gateway's external address: the program
// as a child process, a fake gateway and the local Corvex server, all in a
// network namespace of the test's own whose only interface is loopback (so
// the service sees no adapter, and every run comes from the gateway). Needs
// root; skipped otherwise.
#include "client/logger.h"
#include "client/password_digest.h"
#include "config/account_list.h"
#include "tests/service/service_process.h"
#include "tests/support/temp_data_folder.h"
#include "tests/upnp/fake_gateway.h"
#include "tests/upnp/private_network.h"
#include "tools/corvex_server/corvex_server.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

std::string g_noNamespace; // why the namespace could not be made, or empty

constexpr const char* kRunning = "READY=1\nSTATUS=Running";
constexpr const char* kStopped = "STOPPING=1\nSTATUS=Stopped";
constexpr const char* kChangeLine = "[Service] Detected IP change, updating hosts.";
constexpr auto kInterval = 200ms;
// A search (discovery, twice it at worst, and reading) and a few passes.
constexpr auto kSearchAndPasses = 8s;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A fake gateway announced over SSDP (or a device that only pretends).
struct FakeGateway {
    explicit FakeGateway(FakeDeviceConfig config)
        : device(std::move(config)), responder({device.DescriptionUrl()}) {}
    bool Ready() const { return device.Started() && responder.Error().empty(); }
    CFakeHttpDevice device;
    CFakeSsdpResponder responder;
};

class GatewayWatchTest : public TempDataFolder {
protected:
    void SetUp() override {
        if (!g_noNamespace.empty())
            GTEST_SKIP() << "no private network namespace (" << g_noNamespace
                         << "); run the gateway watch tests as root";
        TempDataFolder::SetUp();
        m_notify = std::make_unique<NotifySocket>(m_appData + "/notify");
        ASSERT_TRUE(m_notify->IsOpen());
        ASSERT_TRUE(m_server.Start());
        CAccountList accounts;
        accounts.Add(
            CAccount(accounts, "demo", PasswordDigest("demo"), "127.0.0.1", m_server.Port()));
        ASSERT_TRUE(accounts.Save());
    }

    void StartService() {
        ServiceProcess::Options options;
        options.environment = {"TESSARY_GATEWAY_WATCH=on",
                               "TESSARY_CHECK_INTERVAL_MS=" + std::to_string(kInterval.count())};
        ASSERT_TRUE(m_service.Start(m_notify->Path(), options));
        ASSERT_EQ(m_notify->Receive(), kRunning);
    }

    // Stops the service; it must go within a second, whatever the watch does.
    void StopService() {
        const auto start = std::chrono::steady_clock::now();
        m_service.Signal(SIGTERM);
        EXPECT_EQ(m_notify->Receive(), kStopped);
        EXPECT_EQ(m_service.WaitForExit(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }

    // The log of a service that saw no change and no gateway, stop lines
    // in either order (the loop's end races the handler's line).
    static bool IsQuietLog(const std::string& log) {
        const std::string start = "[Service] Entering service\n[Service] Starting service loop\n";
        return log == start + "[Service] Received stop request\n[Service] Leaving service\n" ||
               log == start + "[Service] Leaving service\n[Service] Received stop request\n";
    }

    corvex::Server m_server{{corvex::DemoAccount({{"home.corvex.example", "A", "home", ""}})}};
    std::unique_ptr<NotifySocket> m_notify;
    ServiceProcess m_service;
};

TEST_F(GatewayWatchTest, ChangedExternalAddressStartsExactlyOneRun) {
    FakeGateway gateway(FakeDeviceConfig{});
    ASSERT_TRUE(gateway.Ready());
    StartService();
    const std::string found = "[Service] Found Internet gateway \"Fakeway 3000\" at 127.0.0.1:" +
                              std::to_string(gateway.device.Port()) +
                              ", external IP 203.0.113.5.\n";
    ASSERT_TRUE(WaitForProgramLog(found, kSearchAndPasses));

    // Unchanged: asked every pass, no run.
    const int asked = gateway.device.AddressRequests();
    std::this_thread::sleep_for(5 * kInterval);
    EXPECT_GE(gateway.device.AddressRequests() - asked, 3);
    EXPECT_EQ(m_server.ConnectionCount(), 0);

    gateway.device.SetExternalAddress("203.0.113.9");
    const std::string changed =
        "[Service] Gateway's external IP changed from 203.0.113.5 to 203.0.113.9.\n" +
        std::string(kChangeLine) + "\n";
    ASSERT_TRUE(WaitForProgramLog(changed));
    std::string statusLog;
    for (int i = 0; i < 250 && !statusLog.ends_with("\tLogged out.\r\n"); ++i) {
        std::this_thread::sleep_for(20ms);
        statusLog = CLogger::ReadStatusLog();
    }
    EXPECT_NE(statusLog.find("\tUpdate successful. (home.corvex.example)\r\n"), std::string::npos)
        << statusLog;
    std::this_thread::sleep_for(5 * kInterval); // the new address, unchanged again
    EXPECT_EQ(m_server.ConnectionCount(), 1);
    EXPECT_EQ(Count(ProgramLogLines(), kChangeLine), 1u);
    StopService();
    const std::string log = ProgramLogLines();
    EXPECT_EQ(
        log.find("[Service] Entering service\n[Service] Starting service loop\n" + found + changed),
        0u)
        << log;
}

// A gateway that goes away is reported once, not once a pass; the service
// goes on as it would without one.
TEST_F(GatewayWatchTest, LostGatewayIsLoggedOnce) {
    auto gateway = std::make_unique<FakeGateway>(FakeDeviceConfig{});
    ASSERT_TRUE(gateway->Ready());
    const std::string place = "127.0.0.1:" + std::to_string(gateway->device.Port());
    StartService();
    ASSERT_TRUE(WaitForProgramLog("[Service] Found Internet gateway", kSearchAndPasses));
    gateway.reset();
    const std::string lost = "[Service] Internet gateway at " + place + " no longer answers.\n";
    ASSERT_TRUE(WaitForProgramLog(lost, kSearchAndPasses));
    std::this_thread::sleep_for(kSearchAndPasses); // searches and passes without it
    StopService();
    const std::string log = ProgramLogLines();
    EXPECT_EQ(Count(log, lost), 1u) << log;
    EXPECT_EQ(Count(log, "Found Internet gateway"), 1u) << log;
    EXPECT_EQ(Count(log, kChangeLine), 0u) << log;
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}

// No gateway, a gateway that answers garbage, and one whose description sends
// its control requests elsewhere: every pass as without a gateway, nothing in
// the log, no run, and no request where the description points.
TEST_F(GatewayWatchTest, NoUsableGatewayChangesNothing) {
    CFakeHttpDevice elsewhere(FakeDeviceConfig{}); // answers, but is not the gateway
    ASSERT_TRUE(elsewhere.Started());
    FakeDeviceConfig pointing;
    pointing.controlUrl = elsewhere.ControlUrl();
    FakeDeviceConfig garbageAddress;
    garbageAddress.behaviour = FakeBehaviour::GarbageAddress;
    FakeDeviceConfig garbage;
    garbage.behaviour = FakeBehaviour::Garbage;
    struct Case {
        const char* name;
        std::optional<FakeDeviceConfig> device;
    } cases[] = {
        {"no gateway", std::nullopt},
        {"garbage for an address", garbageAddress},
        {"garbage for a description", garbage},
        {"control URL elsewhere", pointing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<FakeGateway> gateway;
        if (c.device) {
            gateway = std::make_unique<FakeGateway>(*c.device);
            ASSERT_TRUE(gateway->Ready());
        }
        ::unlink(CLogger::ProgramLogPath().c_str());
        StartService();
        std::this_thread::sleep_for(kSearchAndPasses);
        StopService();
        EXPECT_TRUE(IsQuietLog(ProgramLogLines())) << ProgramLogLines();
        EXPECT_EQ(m_server.ConnectionCount(), 0);
        if (gateway) {
            EXPECT_GE(gateway->device.Requests(), 1); // it was found and read
        }
    }
    EXPECT_EQ(elsewhere.Requests(), 0);
}

// The first search is still in discovery (which nothing interrupts) when the
// stop comes: the service ends at once all the same.
TEST_F(GatewayWatchTest, StopDuringTheFirstSearchIsPrompt) {
    FakeGateway gateway(FakeDeviceConfig{});
    ASSERT_TRUE(gateway.Ready());
    StartService();
    ASSERT_TRUE(WaitForProgramLog("[Service] Starting service loop\n"));
    StopService();
    EXPECT_TRUE(IsQuietLog(ProgramLogLines())) << ProgramLogLines();
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts: threads stay in the namespace they began in,
    // and the service, a child, inherits it.
    std::string reason;
    if (!EnterPrivateNetwork(reason))
        g_noNamespace = reason.empty() ? "unknown reason" : reason;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
