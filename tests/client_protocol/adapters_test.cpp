#include "client/adapters.h"

#include <gtest/gtest.h>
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

// In a network namespace of its own, with a veth pair the test sets up: the
// last address of an interface wins, and one without IPv4 shows 0.0.0.0.
TEST(SystemAdapters, ReadsTheInterfacesOfANetworkNamespace) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(77);
        if (std::system("ip link add tst0 type veth peer name tst1 && "
                        "ip addr add 10.9.0.1/24 dev tst0 && ip addr add 10.9.0.2/24 dev tst0 "
                        ">/dev/null 2>&1") != 0)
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
        GTEST_SKIP() << "no network namespaces here";
    // Both ends of the pair, in index order (';'), whichever the system numbered first.
    EXPECT_TRUE(text == "tst0=10.9.0.2;tst1=0.0.0.0;" || text == "tst1=0.0.0.0;tst0=10.9.0.2;")
        << text;
}
