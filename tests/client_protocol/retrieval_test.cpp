// Host retrieval end to end: merging, pruning and the serial it leaves.
#include "client/host_retrieval.h"
#include "client/update_cycle.h"

#include "tests/client_protocol/run_fixture.h"

#include <gtest/gtest.h>

using corvex::Command;
using namespace std::chrono_literals;

namespace {
std::vector<std::string> Names(const CHostList& hosts) {
    std::vector<std::string> names;
    for (int i = 0; i < hosts.GetCount(); ++i)
        names.push_back(std::to_string(hosts[i].m_accountId) + ":" + hosts[i].m_hostName + "/" +
                        hosts[i].m_hostType);
    return names;
}
} // namespace

class RetrievalTest : public RunTest {
protected:
    // Runs the retrieve run against a host list the server sends in these reads.
    void RetrieveInReads(std::vector<std::string> reads) {
        m_server.SetAccounts({ServerAccount("NEW", {})});
        m_server.SetReply(Command::Hosts, corvex::Chunks(std::move(reads), 50ms));
        if (m_data.accounts.GetCount() == 0)
            m_data.accounts.Add(LocalAccount(0, "old"));
        SaveData();
        RetrieveHostsProc(&m_window, m_data);
    }
    int Count(unsigned status) const {
        int n = 0;
        for (const auto& s : m_window.Statuses())
            n += s.first == status ? 1 : 0;
        return n;
    }
};

TEST_F(RetrievalTest, HostListInTwoReads) {
    RetrieveInReads({"200 a A g1\r\n200 b A g1\r\n200 c A g2\r\n",
                     "200 d MX g2\r\n200 e A g2 9.9.9.9\r\nOK\r\n"});
    EXPECT_EQ(Count(IDS_RETRIEVING_HOSTS), 2);
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 5);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 1);
    EXPECT_EQ(Names(m_data.hosts),
              (std::vector<std::string>{"0:a/A", "0:b/A", "0:c/A", "0:d/MX", "0:e/A"}));
    EXPECT_EQ(m_data.hosts[4].m_addressType, AddressStatic);
    EXPECT_EQ(m_data.hosts[4].m_ipAddress, "9.9.9.9");
    EXPECT_EQ(m_data.hosts[0].m_interfaceNumber, -1);
    EXPECT_EQ(m_data.accounts[0].m_serial, "NEW");
    CAccountList saved;
    saved.Load();
    EXPECT_EQ(saved[0].m_serial, "NEW");
    EXPECT_EQ(StatusLogWithoutTimeStamps().substr(StatusLogWithoutTimeStamps().find("Finished")),
              "Finished retrieving hosts from the server\nLogging out...\nLogged out\n");
}

TEST_F(RetrievalTest, MergesWithoutDuplicatesAndPrunesOnlyThisAccount) {
    for (const auto& [account, name, type] :
         std::vector<std::tuple<int, std::string, std::string>>{{0, "gone1", "A"},
                                                                {0, "gone2", "A"},
                                                                {0, "kept", "A"},
                                                                {7, "gone1", "A"},
                                                                {0, "Case", "A"},
                                                                {0, "gone3", "A"}}) {
        CHost host = LocalHost(account, name, "g");
        host.m_hostType = type;
        host.m_noUpdates = name == "kept" ? 1 : 0;
        m_data.hosts.Add(host);
    }
    RetrieveInReads({"200 kept A other-group 1.1.1.1\r\n200 kept MX g\r\n200 dup A g\r\n"
                     "200 dup A g\r\n201 x y z\r\n200 case A g\r\nEND\r\n200 after A g\r\n"});
    // "kept" keeps its settings; a new type adds a second host; the duplicate
    // is added once; "Case" was listed only as "case": not added, but pruned.
    EXPECT_EQ(Names(m_data.hosts),
              (std::vector<std::string>{"0:kept/A", "7:gone1/A", "0:kept/MX", "0:dup/A"}));
    EXPECT_EQ(m_data.hosts[0].m_noUpdates, 1);
    EXPECT_EQ(m_data.hosts[0].m_group, "g");
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 5);
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 1);
    CHostList saved;
    saved.Load();
    EXPECT_EQ(Names(saved), Names(m_data.hosts));

    // The next retrieval adds it back in the letter case the server uses.
    m_window.Clear();
    RetrieveInReads({"200 case A g\r\n."});
    EXPECT_EQ(Names(m_data.hosts), (std::vector<std::string>{"7:gone1/A", "0:case/A"}));
}

TEST_F(RetrievalTest, OnlyAnEndLineRemovesAllTheAccountsHosts) {
    m_data.hosts.Add(LocalHost(0, "a", "g"));
    m_data.hosts.Add(LocalHost(0, "b", "g"));
    RetrieveInReads({"OK\r\n"});
    EXPECT_EQ(m_data.hosts.GetCount(), 0);
    EXPECT_EQ(ReadWholeFile(HostsFilePath()), "");
}

TEST_F(RetrievalTest, ListWithoutItsEndKeepsOldHostsAndTheOldSerial) {
    m_data.hosts.Add(LocalHost(0, "stored", "g"));
    std::vector<std::string> reads;
    for (int i = 0; i < 10; ++i)
        reads.push_back("200 h" + std::to_string(i) + " A g\r\n");
    RetrieveInReads(reads);
    EXPECT_EQ(Count(IDS_RETRIEVING_HOSTS), 10);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 0);
    EXPECT_EQ(m_data.hosts.GetCount(), 11);
    EXPECT_EQ(m_data.hosts[0].m_hostName, "stored");
    EXPECT_EQ(m_data.accounts[0].m_serial, "old");
    CHostList saved;
    saved.Load();
    EXPECT_EQ(saved.GetCount(), 11);
}

TEST_F(RetrievalTest, EmptyReadsAreReportedAndTheNextReadTried) {
    m_server.SetAccounts({ServerAccount("NEW", {})});
    m_server.SetReply(Command::Hosts, corvex::Close());
    m_data.accounts.Add(LocalAccount(0, "old"));
    m_data.hosts.Add(LocalHost(0, "stored", "g"));
    RetrieveHostsProc(&m_window, m_data);
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 10);
    EXPECT_EQ(Count(IDS_RETRIEVING_HOSTS), 10);
    EXPECT_EQ(m_data.hosts.GetCount(), 1);
    EXPECT_EQ(m_data.accounts[0].m_serial, "old");
}

TEST_F(RetrievalTest, UpdateRunFetchesOnlyWhenTheSerialDiffers) {
    m_server.SetAccounts({ServerAccount("S2", {{"a", "A", "g1", ""}})});
    m_data.accounts.Add(LocalAccount(0, "S1"));
    UpdateHostsProc(&m_window, m_data);
    EXPECT_EQ(m_data.accounts[0].m_serial, "S2");
    m_server.WaitUntilIdle();
    m_server.ClearReceived();
    UpdateHostsProc(&m_window, m_data);
    m_server.WaitUntilIdle();
    for (const auto& line : m_server.ReceivedLines())
        EXPECT_NE(line, "h");
}
