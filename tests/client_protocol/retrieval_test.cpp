// Host retrieval end to end: merging, pruning and the serial it leaves.
#include "client/host_retrieval.h"
#include "client/logger.h"
#include "client/update_cycle.h"
#include "platform/trusted_open.h"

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
    // is added once; "Case", listed as "case", is the same host and stays.
    EXPECT_EQ(Names(m_data.hosts), (std::vector<std::string>{"0:kept/A", "7:gone1/A", "0:Case/A",
                                                             "0:kept/MX", "0:dup/A"}));
    EXPECT_EQ(m_data.hosts[0].m_noUpdates, 1);
    EXPECT_EQ(m_data.hosts[0].m_group, "g");
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 5);
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 1);
    CHostList saved;
    saved.Load();
    EXPECT_EQ(Names(saved), Names(m_data.hosts));
}

// The server lists a stored host in other letter case: the host and its
// settings stay. The update run stores the new serial at once, so a host
// removed here would not come back before the server's token changed again.
TEST_F(RetrievalTest, AHostListedInOtherLetterCaseKeepsItsSettings) {
    m_server.SetAccounts({ServerAccount("S2", {{"home.example", "A", "g1", ""}})});
    m_data.accounts.Add(LocalAccount(0, "S1"));
    CHost stored = LocalHost(0, "Home.Example", "g1", AddressInterface);
    stored.m_interfaceNumber = 1;
    stored.m_noUpdates = 1;
    m_data.hosts.Add(stored);
    SaveData();

    UpdateHostsProc(&m_window, m_data);

    EXPECT_EQ(m_data.accounts[0].m_serial, "S2");
    CHostList saved;
    saved.Load();
    for (const CHostList* hosts : {&m_data.hosts, &saved}) {
        ASSERT_EQ(hosts->GetCount(), 1);
        EXPECT_EQ((*hosts)[0].m_hostName, "Home.Example");
        EXPECT_EQ((*hosts)[0].m_addressType, AddressInterface);
        EXPECT_EQ((*hosts)[0].m_interfaceNumber, 1);
        EXPECT_EQ((*hosts)[0].m_noUpdates, 1);
    }
}

// A name longer than the DNS allows, or holding control characters, makes an
// invalid line: it never reaches hosts.dat, the status log or the journal
// (where a 48 KiB name could start a record with a priority of its own).
TEST_F(RetrievalTest, NamesTooLongOrWithControlCharactersAreInvalidLines) {
    const std::string forged = std::string(48 * 1024 - 40, 'h') + "<0>forged";
    RetrieveInReads({"200 " + forged +
                     " A g\r\n200 bell\aname A g\r\n"
                     "200 title\x1b]0;x\x07 A g\r\n200 ok.example A g\r\nOK\r\n"});
    EXPECT_EQ(Names(m_data.hosts), (std::vector<std::string>{"0:ok.example/A"}));
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 3);
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 1);
    for (const std::string& file :
         {ReadWholeFile(CLogger::StatusLogPath()), ReadWholeFile(HostsFilePath())}) {
        EXPECT_EQ(file.find("forged"), std::string::npos);
        EXPECT_EQ(file.find_first_of("\a\x1b"), std::string::npos);
    }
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

// Lists cut short add hosts but remove none. One that names new hosts every
// run must not grow the account's hosts (and hosts.dat) without end.
TEST_F(RetrievalTest, ListsWithoutTheirEndFillTheAccountOnlyUpToItsBound) {
    for (int i = 0; i < kMaxHostsPerAccount - 5; ++i)
        m_data.hosts.Add(LocalHost(0, "stored" + std::to_string(i), "g"));
    m_data.hosts.Add(LocalHost(7, "other", "g"));
    for (int run = 0; run < 2; ++run) {
        std::string list;
        for (int i = 0; i < 20; ++i)
            list += "200 run" + std::to_string(run) + "-" + std::to_string(i) + " A g\r\n";
        RetrieveInReads({list});
        EXPECT_EQ(m_data.hosts.GetCount(), kMaxHostsPerAccount + 1);
        EXPECT_NE(StatusLogWithoutTimeStamps().find(
                      "Not added: " + std::to_string(run == 0 ? 15 : 20) +
                      " new hosts, as the account holds 10000, the most one account may hold\n"),
                  std::string::npos);
    }
    EXPECT_EQ(m_data.hosts[kMaxHostsPerAccount].m_hostName, "run0-4");
    CHostList saved;
    saved.Load();
    EXPECT_EQ(saved.GetCount(), kMaxHostsPerAccount + 1);
    EXPECT_EQ(m_data.accounts[0].m_serial, "old");
}

// hosts.dat is never written larger than a load reads: the stored file stays,
// the program log says why, and the serial is not taken as current, so that
// the next run asks for the list again.
TEST_F(RetrievalTest, AHostListTooLargeToLoadIsNotSaved) {
    CHost big = LocalHost(0, "big", std::string(platform::kMaxDataFileSize - 200, 'g'));
    m_data.hosts.Add(big);
    m_data.accounts.Add(LocalAccount(0, "old"));
    SaveData();
    const std::string stored = ReadWholeFile(HostsFilePath());
    ASSERT_LE(stored.size(), platform::kMaxDataFileSize);

    RetrieveInReads({"200 big A g\r\n200 new.example A g\r\nOK\r\n"});

    EXPECT_EQ(m_data.hosts.GetCount(), 2);
    EXPECT_TRUE(ReadWholeFile(HostsFilePath()) == stored);
    const std::string size = std::to_string(m_data.hosts.ToSettings().Serialize().size());
    EXPECT_EQ(ReadWholeFile(CLogger::ProgramLogPath()),
              "Not saving hosts.dat: at " + size +
                  " bytes it would be larger than the 16777216 bytes a load reads; the stored "
                  "file is kept\r\n");
    EXPECT_EQ(m_data.accounts[0].m_serial, "old");
    CHostList loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetCount(), 1);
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

// --- issue 12, point 9: lines that straddle two reads ----------------------

class SplitReplyTest : public RetrievalTest {
protected:
    // The account's hosts b and c are stored; the server lists a, b and c.
    void StoreAccountWithHosts(std::vector<corvex::HostEntry> listed) {
        m_server.SetAccounts({ServerAccount("NEW", std::move(listed))});
        m_data.accounts.Add(LocalAccount(0, "old"));
        m_data.hosts.Add(LocalHost(0, "b", "g1"));
        m_data.hosts.Add(LocalHost(0, "c", "g2"));
        m_data.hosts.Add(LocalHost(7, "other", "g9"));
        SaveData();
    }
    // The server's own reply, cut anew at the offsets.
    void CutHostListAt(std::vector<size_t> cuts) {
        m_server.SetResponder(Command::Hosts,
                              [cuts](const corvex::Request&, corvex::Reply standard) {
                                  return corvex::Recut(standard, cuts, 50ms);
                              });
    }
};

TEST_F(SplitReplyTest, OneWordFragmentAtTheEndOfAReadIsNotTheEndLine) {
    StoreAccountWithHosts({{"a", "A", "g1", ""}, {"b", "A", "g1", ""}, {"c", "A", "g2", ""}});
    // "200 a A g1\r\n" is 12 bytes: the first read ends with "2", the next
    // ones inside a host name and between CR and LF.
    CutHostListAt({13, 20, 35, 36});
    RetrieveHostsProc(&m_window, m_data);
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 3);
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 0);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 1);
    EXPECT_EQ(Names(m_data.hosts),
              (std::vector<std::string>{"0:b/A", "0:c/A", "7:other/A", "0:a/A"}));
    EXPECT_EQ(m_data.accounts[0].m_serial, "NEW");
    CHostList saved;
    saved.Load();
    EXPECT_EQ(Names(saved), Names(m_data.hosts));
}

TEST_F(SplitReplyTest, LongLinesCutByTheReadSizeAreRead) {
    std::vector<corvex::HostEntry> listed;
    for (int i = 0; i < 300; ++i)
        listed.push_back({std::string(100 + i % 57, 'a' + i % 26) + std::to_string(i), "A",
                          "group" + std::to_string(i % 5),
                          i % 3 == 0 ? "10.0.0." + std::to_string(i % 250) : ""});
    listed.push_back({"b", "A", "g1", ""});
    listed.push_back({"c", "A", "g2", ""});
    StoreAccountWithHosts(listed);
    // All of it in one send: each read takes the 8192 bytes that are there,
    // wherever that cuts a line.
    m_server.SetResponder(Command::Hosts, [](const corvex::Request&, corvex::Reply standard) {
        return corvex::Recut(standard, {}, 0ms);
    });
    RetrieveHostsProc(&m_window, m_data);
    EXPECT_EQ(Count(IDS_INVALID_RESPONSE), 0);
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 302);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 1);
    ASSERT_EQ(m_data.hosts.GetCount(), 303);
    EXPECT_EQ(m_data.hosts[0].m_hostName, "b");
    EXPECT_EQ(m_data.hosts[1].m_hostName, "c");
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(m_data.hosts[3 + i].m_hostName, listed[static_cast<size_t>(i)].name);
        EXPECT_EQ(m_data.hosts[3 + i].m_ipAddress, listed[static_cast<size_t>(i)].staticAddress);
    }
    EXPECT_EQ(m_data.accounts[0].m_serial, "NEW");
}

TEST_F(SplitReplyTest, AFragmentLeftAfterTheTenthReadIsNoLine) {
    StoreAccountWithHosts({});
    std::vector<std::string> reads;
    for (int i = 0; i < 9; ++i)
        reads.push_back("200 h" + std::to_string(i) + " A g\r\n");
    reads.push_back("200 b A g1\r\nOK"); // the end line never ends
    m_server.SetReply(Command::Hosts, corvex::Chunks(reads, 50ms));
    RetrieveHostsProc(&m_window, m_data);
    EXPECT_EQ(Count(IDS_RETRIEVING_HOSTS), 10);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 0);
    EXPECT_EQ(Count(IDS_HOST_RETRIEVED), 10);
    // The list did not come whole: nothing is removed, the serial stays.
    EXPECT_EQ(m_data.hosts.GetCount(), 3 + 9);
    EXPECT_EQ(m_data.hosts[1].m_hostName, "c");
    EXPECT_EQ(m_data.accounts[0].m_serial, "old");
}

TEST_F(SplitReplyTest, ALineCompletedByTheTenthReadCounts) {
    StoreAccountWithHosts({});
    std::vector<std::string> reads;
    for (int i = 0; i < 9; ++i)
        reads.push_back("200 h" + std::to_string(i) + " A g\r\n");
    reads.back() += "O";
    reads.push_back("K\r\n");
    m_server.SetReply(Command::Hosts, corvex::Chunks(reads, 50ms));
    RetrieveHostsProc(&m_window, m_data);
    EXPECT_EQ(Count(IDS_RETRIEVE_FINISHED), 1);
    EXPECT_EQ(Names(m_data.hosts).size(), 1u + 9u); // b and c pruned, "other" kept
    EXPECT_EQ(m_data.accounts[0].m_serial, "NEW");
}

// --- issue 12, point 10: pruning a large list -------------------------------

TEST_F(RetrievalTest, ACompleteListAgainstManyStoredHostsIsQuick) {
    constexpr int kStored = 60000;
    for (int i = 0; i < kStored; ++i)
        m_data.hosts.Add(LocalHost(i % 10 == 9 ? 7 : 0, "stored" + std::to_string(i), "g"));
    std::vector<corvex::HostEntry> listed;
    for (int i = 0; i < 100; ++i)
        listed.push_back({"listed" + std::to_string(i), "A", "g", ""});
    listed.push_back({"stored0", "A", "g", ""});
    m_server.SetAccounts({ServerAccount("NEW", listed)});
    m_data.accounts.Add(LocalAccount(0, "old"));

    const auto start = std::chrono::steady_clock::now();
    RetrieveHostsProc(&m_window, m_data);
    const auto took = std::chrono::steady_clock::now() - start;

    // The quadratic pruning took about 13 s for this, 59 s for twice as many.
    EXPECT_LT(took, 4s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    ASSERT_EQ(m_data.hosts.GetCount(), kStored / 10 + 101);
    EXPECT_EQ(m_data.hosts[0].m_hostName, "stored0");
    EXPECT_EQ(m_data.hosts[1].m_hostName, "stored9");
    EXPECT_EQ(m_data.hosts[1].m_accountId, 7);
    EXPECT_EQ(m_data.hosts[kStored / 10 + 1].m_hostName, "listed0");
    EXPECT_EQ(m_data.accounts[0].m_serial, "NEW");
}
