// The service loop in-process, with a short interval and adapter lists of
// our own.
#include "client/adapters.h"
#include "client/logger.h"
#include "client/shared_data.h"
#include "service/service_loop.h"
#include "tests/service/service_process.h"
#include "tests/support/temp_data_folder.h"

#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The interval is short so a script of a few looks finishes in milliseconds.
// StopWakesTheMinuteSleepAtOnce passes kCheckInterval instead.
constexpr auto kShortInterval = 5ms;

const CAdapterAddress kEth0{"eth0", "192.168.1.20"};
// This entry has the same adapter name as kEth0 with a different address, so only the address
// changes.
const CAdapterAddress kEth0Renewed{"eth0", "192.168.1.21"};
const CAdapterAddress kWlan0{"wlan0", "10.0.0.7"};

// Hands out the lists of its script, one per look, repeating the last.
class ScriptedAdapters {
public:
    // An empty script yields an empty list. The front entry is consumed only while more than one
    // remains, so a script {A, B} yields A, B, B, B and so on.
    CAdapterList Look() {
        std::lock_guard lock(m_mutex);
        CAdapterList answer = m_script.empty() ? CAdapterList() : m_script.front();
        if (m_script.size() > 1)
            m_script.erase(m_script.begin());
        // The count and the notification happen under the lock, so a waiter cannot miss a look.
        ++m_looks;
        m_looked.notify_all();
        return answer;
    }
    // The script is replaced without resetting m_looks, so callers take Looks() as a baseline
    // before they start the loop.
    void Script(std::vector<CAdapterList> script) {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    int Looks() const {
        std::lock_guard lock(m_mutex);
        return m_looks;
    }
    bool WaitForLooks(int count) {
        std::unique_lock lock(m_mutex);
        // This returns false after five seconds, which the callers' ASSERT turns into a failure
        // instead of a hang.
        return m_looked.wait_for(lock, 5s, [&] { return m_looks >= count; });
    }

private:
    // The mutex is mutable because the const Looks() still has to lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_looked;
    std::vector<CAdapterList> m_script;
    int m_looks = 0;
};

class ServiceLoopTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        // The remembered list and the shared data are cleared so the first look of each test is
        // compared against nothing.
        RememberedAdapters().clear();
        TheSharedData().options = COptions();
        TheSharedData().hosts = CHostList();
        TheSharedData().accounts = CAccountList();
        SetAdapterSource([this] { return m_adapters.Look(); });
    }
    void TearDown() override {
        // If a test fails midway, the loop may still be running. It is stopped and joined before
        // its adapter source is removed, and a joinable std::thread destroyed unjoined would call
        // std::terminate.
        if (m_loop.joinable()) {
            m_state->RequestStop();
            m_loop.join();
        }
        SetAdapterSource(nullptr);
        RememberedAdapters().clear();
        TempDataFolder::TearDown();
    }

    // Runs the loop on a fresh state, as a new service would.
    void StartLoop(std::chrono::milliseconds interval = kShortInterval) {
        // The thread holds a reference to *m_state, so the state must outlive the thread until
        // StopLoop joins it.
        m_state = std::make_unique<CServiceState>();
        m_loop = std::thread([this, interval] { RunServiceLoop(*m_state, interval); });
    }
    void StopLoop() {
        m_state->RequestStop();
        m_loop.join();
    }
    static int UpdatesStarted() {
        const std::string log = ProgramLogLines();
        int count = 0;
        for (auto at = log.find("[Service] Detected IP change, updating hosts.\n");
             at != std::string::npos;
             at = log.find("[Service] Detected IP change, updating hosts.\n", at + 1))
            ++count;
        return count;
    }

    ScriptedAdapters m_adapters;
    std::unique_ptr<CServiceState> m_state;
    std::thread m_loop;
};

TEST_F(ServiceLoopTest, UpdatesOnlyWhenTheAdaptersChange) {
    struct Case {
        const char* what;
        std::vector<CAdapterList> script;
        int updates;
    };
    // Take "address renewed": eth0 differs from the empty remembered list, giving update 1, then
    // the renewed address differs again, giving update 2, and the repeats add none. "swapped in
    // enumeration" counting 2 shows that order alone counts as a change.
    const Case cases[] = {
        {"first look after start", {{kEth0}}, 1},
        {"no adapters at all", {{}}, 0},
        {"address renewed", {{kEth0}, {kEth0Renewed}}, 2},
        {"swapped in enumeration", {{kEth0, kWlan0}, {kWlan0, kEth0}}, 2},
        {"adapter unplugged", {{kEth0, kWlan0}, {kEth0}}, 2},
        {"all adapters gone", {{kEth0}, {}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty remembered list and an empty log, so its counts do not
        // include earlier cases.
        RememberedAdapters().clear();
        std::remove(CLogger::ProgramLogPath().c_str());
        m_adapters.Script(c.script);
        // m_looks keeps growing across cases, so the wait target is taken relative to this
        // baseline.
        const int looks = m_adapters.Looks();
        StartLoop();
        // Two looks more than the script is long: the last list repeats.
        ASSERT_TRUE(m_adapters.WaitForLooks(looks + static_cast<int>(c.script.size()) + 2));
        StopLoop();
        EXPECT_EQ(UpdatesStarted(), c.updates);
    }
}

TEST_F(ServiceLoopTest, AutoRefreshOffStillFollowsTheAdapters) {
    // With auto-refresh off, no update starts, but the remembered list still moves on to the
    // latest look.
    TheSharedData().options.m_autoRefresh = 0;
    m_adapters.Script({{kEth0}, {kWlan0}});
    StartLoop();
    ASSERT_TRUE(m_adapters.WaitForLooks(4));
    StopLoop();
    EXPECT_EQ(UpdatesStarted(), 0);
    EXPECT_EQ(RememberedAdapters(), CAdapterList{kWlan0});
}

TEST_F(ServiceLoopTest, PauseSkipsTheCheckAndContinueComparesWithTheListBeforeIt) {
    m_adapters.Script({{kEth0}});
    StartLoop();
    ASSERT_TRUE(m_adapters.WaitForLooks(2));
    m_state->SetPaused(true);
    // This gives a look already under way time to finish before the baseline is read.
    std::this_thread::sleep_for(kShortInterval * 4); // a look under way ends
    const int looksWhenPaused = m_adapters.Looks();
    m_adapters.Script({{kEth0Renewed}});
    std::this_thread::sleep_for(kShortInterval * 20);
    EXPECT_EQ(m_adapters.Looks(), looksWhenPaused);
    // While paused, the remembered list still holds the list seen before the pause.
    EXPECT_EQ(RememberedAdapters(), CAdapterList{kEth0});

    m_state->SetPaused(false);
    ASSERT_TRUE(m_adapters.WaitForLooks(looksWhenPaused + 3));
    StopLoop();
    // After continuing, the renewed address is compared with eth0 and triggers the second update.
    EXPECT_EQ(UpdatesStarted(), 2);
    EXPECT_EQ(RememberedAdapters(), CAdapterList{kEth0Renewed});
}

TEST_F(ServiceLoopTest, StopWakesTheMinuteSleepAtOnce) {
    m_adapters.Script({{kEth0}});
    // This uses the full check interval, so the stop has to wake the sleep rather than wait it
    // out, and only the one look happens.
    StartLoop(kCheckInterval);
    ASSERT_TRUE(m_adapters.WaitForLooks(1));
    const auto start = std::chrono::steady_clock::now();
    StopLoop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(m_adapters.Looks(), 1);
}

} // namespace
