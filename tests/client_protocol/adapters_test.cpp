#include "client/adapters.h"
#include "platform/interface_change_watch.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <ifaddrs.h>
#include <net/if.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AdaptersTest : public ::testing::Test {
protected:
    void SetUp() override {
        RememberedAdapters().clear();
        SetAdapterSource([this] { return m_current; });
    }
    void TearDown() override {
        SetAdapterSource(nullptr);
        RememberedAdapters().clear();
    }
    CAdapterList m_current;
};

} // namespace

TEST_F(AdaptersTest, ChangesAreReportedOnceEach) {
    const CAdapterAddress eth0{"eth0", "10.0.0.5"}, wlan0{"wlan0", "192.168.1.20"};
    struct Step {
        CAdapterList adapters;
        bool changed;
        const char* what;
    } steps[] = {
        {{}, false, "no adapters against none remembered"},
        {{eth0, wlan0}, true, "first adapters"},
        {{eth0, wlan0}, false, "nothing changed"},
        {{wlan0, eth0}, true, "same adapters, other order"},
        {{wlan0}, true, "one unplugged"},
        {{wlan0}, false, "and no change after it"},
        {{{"wlan0", "192.168.1.21"}}, true, "new lease"},
        {{{"WLAN0", "192.168.1.21"}}, true, "description compared with case"},
        {{}, true, "all gone"},
        {{}, false, "still none"},
    };
    for (const auto& step : steps) {
        m_current = step.adapters;
        EXPECT_EQ(AddressesChanged(), step.changed) << step.what;
        EXPECT_EQ(RememberedAdapters(), step.adapters) << step.what;
    }
}

TEST_F(AdaptersTest, GetAdapterListAppends) {
    m_current = {{"eth0", "10.0.0.5"}};
    CAdapterList list{{"kept", "1.1.1.1"}};
    GetAdapterList(list);
    EXPECT_EQ(list, (CAdapterList{{"kept", "1.1.1.1"}, {"eth0", "10.0.0.5"}}));
}

TEST(SystemAdapters, ListEveryInterfaceButLoopbackInIndexOrder) {
    CAdapterList list;
    GetAdapterList(list);
    ifaddrs* all = nullptr;
    ASSERT_EQ(::getifaddrs(&all), 0);
    std::vector<std::string> expected;
    struct if_nameindex* names = ::if_nameindex();
    for (struct if_nameindex* n = names; n->if_index != 0; ++n) {
        bool loopback = false;
        for (ifaddrs* a = all; a != nullptr; a = a->ifa_next)
            loopback |= a->ifa_name == std::string(n->if_name) && (a->ifa_flags & IFF_LOOPBACK);
        if (!loopback)
            expected.push_back(n->if_name);
    }
    ::if_freenameindex(names);
    ::freeifaddrs(all);
    std::vector<std::string> described;
    for (const auto& adapter : list)
        described.push_back(adapter.description);
    EXPECT_EQ(described, expected);
}

namespace {

// Runs body in a child process with a network namespace of its own and
// returns what it wrote; nullopt when this machine cannot make one.
std::optional<std::string> InOwnNetworkNamespace(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(77);
        const std::string text = body();
        (void)!::write(pipeFds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    return text;
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

// With a veth pair the test sets up: the last address of an interface wins,
// and one without IPv4 shows 0.0.0.0.
TEST(SystemAdapters, ReadsTheInterfacesOfANetworkNamespace) {
    const std::optional<std::string> text = InOwnNetworkNamespace([] {
        if (!Shell("ip link add tst0 type veth peer name tst1 && "
                   "ip addr add 10.9.0.1/24 dev tst0 && ip addr add 10.9.0.2/24 dev tst0"))
            ::_exit(77);
        CAdapterList list;
        GetAdapterList(list);
        std::string text;
        unsigned lastIndex = 0;
        for (const auto& adapter : list) {
            const unsigned index = ::if_nametoindex(adapter.description.c_str());
            text += adapter.description + "=" + adapter.address + (index > lastIndex ? ";" : "!");
            lastIndex = index;
        }
        return text;
    });
    if (!text)
        GTEST_SKIP() << "no network namespaces here";
    // Both ends of the pair, in index order (';'), whichever the system numbered first.
    EXPECT_TRUE(*text == "tst0=10.9.0.2;tst1=0.0.0.0;" || *text == "tst1=0.0.0.0;tst0=10.9.0.2;")
        << *text;
}

// The adapters are listed again only when the kernel reports a change: every
// kind of change must still be seen, on the first pass after it, and a pass
// with no change must find none.
TEST(SystemAdapters, EveryRealChangeIsSeenOnTheNextPass) {
    struct Step {
        const char* command; // run before the pass; empty: nothing changes
        bool changed;
    };
    static const Step steps[] = {
        {"ip link add tst0 type veth peer name tst1", true},
        {"", false},
        {"ip addr add 10.9.0.1/24 dev tst0", true},
        {"", false},
        {"ip addr add 10.9.0.2/24 dev tst0", true},
        {"ip link set tst0 up", false}, // no address or interface changed
        {"ip addr del 10.9.0.2/24 dev tst0", true},
        {"ip link add tst2 type veth peer name tst3", true},
        {"ip link set tst2 name tsx2", true},
        {"ip link del tst2", false}, // the name is gone already: nothing to delete
        {"ip link del tsx2", true},
        {"", false},
    };
    const std::optional<std::string> text = InOwnNetworkNamespace([] {
        std::string results;
        RememberedAdapters().clear();
        AddressesChanged();
        for (const Step& step : steps) {
            if (*step.command != '\0')
                Shell(step.command);
            results += AddressesChanged() ? '1' : '0';
        }
        return results;
    });
    if (!text)
        GTEST_SKIP() << "no network namespaces here";
    std::string expected;
    for (const Step& step : steps)
        expected += step.changed ? '1' : '0';
    EXPECT_EQ(*text, expected);
}

// The watch itself: quiet while nothing changes (else every pass would list
// again), and news after a change, read once.
TEST(SystemAdapters, TheChangeWatchIsQuietUntilSomethingChanges) {
    const std::optional<std::string> text = InOwnNetworkNamespace([] {
        platform::CInterfaceChangeWatch watch;
        std::string results;
        results += watch.ChangedSinceLastLook() ? '1' : '0';
        Shell("ip link add tst0 type veth peer name tst1");
        results += watch.ChangedSinceLastLook() ? '1' : '0';
        results += watch.ChangedSinceLastLook() ? '1' : '0';
        Shell("ip addr add 10.9.0.1/24 dev tst0");
        results += watch.ChangedSinceLastLook() ? '1' : '0';
        results += watch.ChangedSinceLastLook() ? '1' : '0';
        return results;
    });
    if (!text)
        GTEST_SKIP() << "no network namespaces here";
    EXPECT_EQ(*text, "01010");
}
