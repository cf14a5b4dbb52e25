/*
 * Tests the TAB-separated record files for options, accounts and hosts, each run inside the
 * fixture's data folder. Some tests build lists in memory, save them and compare the exact bytes
 * written. Others write raw file text, load it, and check how values are mapped, which record each
 * field line binds to, and which lines are dropped. The cross-list edits ApplyHostEdit and
 * RemoveAccount are checked in memory and again by reloading the files they save.
 */
#include "config/account_list.h"
#include "config/data_edits.h"
#include "config/host_list.h"
#include "config/options.h"

#include "tests/support/temp_data_folder.h"

#include <gtest/gtest.h>

class RecordsTest : public TempDataFolder {};

// --- options ---------------------------------------------------------------

TEST_F(RecordsTest, DefaultOptionsSaveAsFiveCrLfLinesInTableOrder) {
    // A fresh COptions holds the defaults: Launch 2 and every flag 1, saved as five lines in a
    // fixed order, each ending in CR LF.
    COptions options;
    ASSERT_TRUE(options.Save());
    EXPECT_EQ(ReadWholeFile(OptionsFilePath()), "Launch\t2\r\n"
                                                "Auto Refresh\t1\r\n"
                                                "Show welcome\t1\r\n"
                                                "Confirm exit (normal)\t1\r\n"
                                                "Confirm exit (service)\t1\r\n");
}

TEST_F(RecordsTest, OptionsLoadMapsValues) {
    // Each case gives the options file text and the five values expected after Load; the empty
    // file shows the defaults.
    struct Case {
        std::string file;
        int launch, autoRefresh, showWelcome, confirmNormal, confirmService;
    } cases[] = {
        {"", 2, 1, 1, 1, 1},
        {"Auto Refresh\t0\r\n", 2, 0, 1, 1, 1},
        {"Launch\t7\r\n", 2, 1, 1, 1, 1},
        {"Launch\t-1\r\n", 2, 1, 1, 1, 1},
        {"Launch\tabc\r\n", 0, 1, 1, 1, 1},
        {"Launch\t1\r\nLaunch\t0\r\n", 0, 1, 1, 1, 1}, // the later line wins
        {"launch\t1\nauto refresh\t0\nSHOW WELCOME\t0\n", 1, 0, 0, 1, 1},
        {"Show welcome\tyes\r\nConfirm exit (normal)\t01\r\nConfirm exit (service)\t2\r\n", 2, 1, 0,
         0, 0},
        {"Unknown\t1\r\nLaunch\t 1x\r\n", 1, 1, 1, 1, 1},
    };
    // Each case rewrites the file and loads into a new COptions, so no value carries over. The
    // cases show how values are read. Launch 7 and -1 fall back to 2, while abc reads as 0. Keys
    // match in any case and LF alone ends a line. A flag is 1 only for the text 1, so yes, 01 and
    // 2 all read as 0. A leading blank and trailing junk still read 1x as 1, and unknown keys are
    // ignored.
    for (const auto& c : cases) {
        WriteWholeFile(OptionsFilePath(), c.file);
        COptions options;
        options.Load();
        EXPECT_EQ(options.m_launch, c.launch) << c.file;
        EXPECT_EQ(options.m_autoRefresh, c.autoRefresh) << c.file;
        EXPECT_EQ(options.m_showWelcome, c.showWelcome) << c.file;
        EXPECT_EQ(options.m_confirmExitNormal, c.confirmNormal) << c.file;
        EXPECT_EQ(options.m_confirmExitService, c.confirmService) << c.file;
        EXPECT_EQ(options.IsServiceMode(), c.launch == LaunchAsService);
    }
}

// --- accounts --------------------------------------------------------------

TEST_F(RecordsTest, AccountsRoundTripAsSixLinesPerRecord) {
    // Each account built with the list takes the lowest free id (0, then 1) and the serial none,
    // and Save writes six lines per account in a fixed key order.
    CAccountList accounts;
    accounts.Add(CAccount(accounts, "u1", "0123456789abcdef0123456789abcdef", "srv", 3822));
    accounts.Add(CAccount(accounts, "", "d41d8cd98f00b204e9800998ecf8427e", "10.0.0.1", 80));
    ASSERT_TRUE(accounts.Save());
    EXPECT_EQ(ReadWholeFile(AccountsFilePath()),
              "Account ID\t0\r\nSerial\tnone\r\nUser name\tu1\r\n"
              "Password\t0123456789abcdef0123456789abcdef\r\nUpdate server\tsrv\r\n"
              "Update port\t3822\r\n"
              "Account ID\t1\r\nSerial\tnone\r\nUser name\t\r\n"
              "Password\td41d8cd98f00b204e9800998ecf8427e\r\nUpdate server\t10.0.0.1\r\n"
              "Update port\t80\r\n");

    // The empty user name is written as key and TAB, which the reader skips; the field then keeps
    // its empty default, so the round trip still gives an empty name.
    CAccountList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded[1].m_userName, "");
    EXPECT_EQ(loaded[1].m_updateServer, "10.0.0.1");
    EXPECT_EQ(loaded[0].m_password, "0123456789abcdef0123456789abcdef");
}

TEST_F(RecordsTest, AccountsLoadBindsFieldsToTheNearestRecordAbove) {
    // The first User name line comes before any Account ID line and is dropped. The lowercase
    // account id line still starts a record. Update port 80x reads as 80, and the second Account
    // ID 5 starts a second record with the same id. Repeated field lines overwrite each other, so
    // the later one wins, and the Bogus and not-a-pair lines are ignored.
    WriteWholeFile(AccountsFilePath(), "User name\tlost\r\n"
                                       "account id\t5\r\n"
                                       "serial\tABC\r\n"
                                       "Update port\t80x\r\n"
                                       "Account ID\t5\r\n"
                                       "User name\tsecond\r\n"
                                       "User name\tsecond-later\r\n"
                                       "Bogus\tline\r\n"
                                       "not a pair\r\n");
    CAccountList accounts;
    accounts.Load();
    ASSERT_EQ(accounts.GetCount(), 2);
    EXPECT_EQ(accounts[0].m_accountId, 5);
    EXPECT_EQ(accounts[0].m_serial, "ABC");
    EXPECT_EQ(accounts[0].m_userName, "");
    EXPECT_EQ(accounts[0].m_updatePort, 80);
    // A record started from the file gets the serial 0, unlike the none given by the constructor
    // that takes the list.
    EXPECT_EQ(accounts[1].m_serial, "0"); // the empty record's serial
    EXPECT_EQ(accounts[1].m_updatePort, 0);
    EXPECT_EQ(accounts[1].m_userName, "second-later");
    // Lookups by a repeated id find the first account.
    EXPECT_EQ(accounts.FindAccount(5).m_serial, "ABC");
    // An id no account holds yields an account with default fields, shown by its serial 0.
    EXPECT_EQ(accounts.FindAccount(6).m_serial, "0");
}

// NextFreeAccountId returns the smallest id not in use, counting from 0; an empty list gives 0 and
// ids 0, 1, 3 give 2.
TEST_F(RecordsTest, NextFreeAccountIdTakesTheLowestGap) {
    CAccountList accounts;
    EXPECT_EQ(accounts.NextFreeAccountId(), 0);
    for (int id : {0, 1, 3}) {
        CAccount account;
        account.m_accountId = id;
        accounts.Add(account);
    }
    EXPECT_EQ(accounts.NextFreeAccountId(), 2);
    EXPECT_EQ(CAccount(accounts, "u", "d", "s", 1).m_accountId, 2);

    CAccountList full;
    // Ids 0 to 9999 are added in descending order, so the search cannot rely on the list being
    // sorted; with all of them taken it returns -1.
    for (int id = 9999; id >= 0; --id) {
        CAccount account;
        account.m_accountId = id;
        full.Add(account);
    }
    EXPECT_EQ(full.NextFreeAccountId(), -1);
    // The constructor still builds the account when no id is free, with id -1 and serial none.
    CAccount extra(full, "u", "d", "s", 1);
    EXPECT_EQ(extra.m_accountId, -1);
    EXPECT_EQ(extra.m_serial, "none");
}

// --- hosts -----------------------------------------------------------------

TEST_F(RecordsTest, HostsSaveEightLinesPerHostAndLoadBack) {
    CHostList hosts;
    // The AddHost arguments are account id, host name, host type, group, address type and IP
    // address.
    AddHost(hosts, 3, "a.example", "A", "g1", AddressAutomatic, "1.2.3.4");
    AddHost(hosts, 3, "mx.example", "MX", "g2", AddressStatic, "5.6.7.8");
    ASSERT_TRUE(hosts.Save());
    EXPECT_EQ(ReadWholeFile(HostsFilePath()),
              "Host name\ta.example\r\nAccount ID\t3\r\nHost type\tA\r\nGroup\tg1\r\n"
              "Address type\t0\r\nInterface number\t-1\r\nIP address\t\r\nNo updates\t0\r\n"
              "Host name\tmx.example\r\nAccount ID\t3\r\nHost type\tMX\r\nGroup\tg2\r\n"
              "Address type\t2\r\nInterface number\t-1\r\nIP address\t5.6.7.8\r\n"
              "No updates\t0\r\n");
    CHostList loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded[1].m_ipAddress, "5.6.7.8");
    EXPECT_EQ(loaded[1].m_addressType, AddressStatic);
    EXPECT_EQ(loaded[0].m_interfaceNumber, -1);
}

TEST_F(RecordsTest, HostFieldsMissingFromTheFileGetNaturalDefaults) {
    // The first Group line comes before any Host name line and is ignored. HOST NAME starts a
    // record in any case. The lowercase group line binds to that record, and every field absent
    // from the file keeps its default.
    WriteWholeFile(HostsFilePath(), "Group\tignored\r\nHOST NAME\th\r\ngroup\tg\r\n");
    CHostList hosts;
    hosts.Load();
    ASSERT_EQ(hosts.GetCount(), 1);
    EXPECT_EQ(hosts[0].m_group, "g");
    EXPECT_EQ(hosts[0].m_accountId, 0);
    EXPECT_EQ(hosts[0].m_addressType, 0);
    EXPECT_EQ(hosts[0].m_interfaceNumber, -1);
    EXPECT_EQ(hosts[0].m_noUpdates, 0);
}

// A host is a duplicate when the account and the exact type match and the name matches in any
// case. The first entry is kept as it was, with its own group, address type and name spelling.
// That leaves five hosts, and the automatic auto.example loses its address.
TEST_F(RecordsTest, AddHostSkipsDuplicatesByAccountExactTypeAndNameInAnyCase) {
    CHostList hosts;
    AddHost(hosts, 1, "Host.example", "A", "g", AddressAutomatic, "");
    AddHost(hosts, 1, "host.EXAMPLE", "A", "other", AddressStatic, "9.9.9.9"); // same host
    AddHost(hosts, 1, "host.example", "MX", "g", AddressAutomatic, "");        // other type
    AddHost(hosts, 1, "host.example", "a", "g", AddressAutomatic, "");         // type is exact
    AddHost(hosts, 2, "host.example", "A", "g", AddressAutomatic, "");         // other account
    AddHost(hosts, 1, "auto.example", "A", "g", AddressAutomatic, "1.1.1.1");  // address dropped
    ASSERT_EQ(hosts.GetCount(), 5);
    EXPECT_EQ(hosts[0].m_group, "g");
    EXPECT_EQ(hosts[0].m_addressType, AddressAutomatic);
    EXPECT_EQ(hosts[0].m_hostName, "Host.example");
    EXPECT_EQ(hosts[4].m_ipAddress, "");
}

// RemoveAt takes an index and a count; removing 2 at index 1 from a, b, c, d leaves a, d.
TEST_F(RecordsTest, RemoveAtTakesACountAndIgnoresBadIndexes) {
    CHostList hosts;
    for (const char* name : {"a", "b", "c", "d"})
        AddHost(hosts, 0, name, "A", "g", AddressAutomatic, "");
    hosts.RemoveAt(1, 2);
    ASSERT_EQ(hosts.GetCount(), 2);
    EXPECT_EQ(hosts[1].m_hostName, "d");
    // Out-of-range indexes change nothing, and a count that runs past the end is cut at the end,
    // so RemoveAt(1, 10) leaves only a.
    hosts.RemoveAt(5);
    hosts.RemoveAt(-1);
    hosts.RemoveAt(1, 10);
    EXPECT_EQ(hosts.GetCount(), 1);
}

// --- edits across lists ----------------------------------------------------

TEST_F(RecordsTest, EditingAHostSpreadsItsAddressSettingsToItsGroup) {
    // Hosts a, b and s share group g1 across two accounts and two address types; c differs only in
    // the case of its group name.
    CHostList hosts;
    AddHost(hosts, 0, "a", "A", "g1", AddressAutomatic, "");
    AddHost(hosts, 1, "b", "A", "g1", AddressAutomatic, ""); // other account, same group
    AddHost(hosts, 0, "c", "A", "G1", AddressAutomatic, ""); // group compare is exact
    AddHost(hosts, 0, "s", "A", "g1", AddressStatic, "5.5.5.5");

    CHost edited = hosts[0];
    edited.m_addressType = AddressInterface;
    edited.m_interfaceNumber = 1;
    edited.m_noUpdates = 1;
    // The edit copies address type, interface number and the no-updates flag to every host whose
    // group matches exactly. That takes in another account's host and the static host s, but not
    // c, and the list is then saved.
    ApplyHostEdit(hosts, 0, edited);

    for (int i : {0, 1, 3}) {
        EXPECT_EQ(hosts[i].m_addressType, AddressInterface) << i;
        EXPECT_EQ(hosts[i].m_interfaceNumber, 1) << i;
        EXPECT_EQ(hosts[i].m_noUpdates, 1) << i;
    }
    EXPECT_EQ(hosts[2].m_addressType, AddressAutomatic);

    // Reloading shows the spread values reached the file, not only the list in memory.
    CHostList saved;
    saved.Load();
    EXPECT_EQ(saved[1].m_interfaceNumber, 1);
}

TEST_F(RecordsTest, EditingAStaticHostChangesNothingButSaves) {
    CHostList hosts;
    AddHost(hosts, 0, "s", "A", "g", AddressStatic, "5.5.5.5");
    AddHost(hosts, 0, "t", "A", "g", AddressAutomatic, "");
    CHost edited = hosts[0];
    edited.m_noUpdates = 1;
    // When the edited host is static, not even that host takes the new flag, and no other host
    // changes; the file is still written.
    ApplyHostEdit(hosts, 0, edited);
    EXPECT_EQ(hosts[0].m_noUpdates, 0);
    EXPECT_EQ(hosts[1].m_noUpdates, 0);
    EXPECT_TRUE(FileExists(HostsFilePath()));
}

TEST_F(RecordsTest, RemovingAnAccountRemovesItsHostsFirst) {
    CAccountList accounts;
    accounts.Add(CAccount(accounts, "first", "d", "s", 1));
    accounts.Add(CAccount(accounts, "second", "d", "s", 1));
    CHostList hosts;
    // Host names come from the running count, so h0, h1 and h3 belong to account 0 and h2 to
    // account 1.
    for (int account : {0, 0, 1, 0})
        AddHost(hosts, account, "h" + std::to_string(hosts.GetCount()), "A", "g", AddressAutomatic,
                "");
    // Removing account 0 drops it with all its hosts, leaving the second account and h2, and both
    // files are saved.
    RemoveAccount(accounts, hosts, 0);

    ASSERT_EQ(accounts.GetCount(), 1);
    EXPECT_EQ(accounts[0].m_userName, "second");
    ASSERT_EQ(hosts.GetCount(), 1);
    EXPECT_EQ(hosts[0].m_hostName, "h2");

    CAccountList savedAccounts;
    savedAccounts.Load();
    CHostList savedHosts;
    savedHosts.Load();
    EXPECT_EQ(savedAccounts.GetCount(), 1);
    EXPECT_EQ(savedHosts.GetCount(), 1);
}

// --- malformed record starts (issue 12, point 11) --------------------------

// A record-start line with an extra TAB field or without a value is dropped
// by the reader; the field lines after it then belong to no record, instead
// of overwriting the record above, which the next save would store.
TEST_F(RecordsTest, FieldsAfterAMalformedHostNameLineBelongToNoHost) {
    // A complete host record that no later line may change.
    const std::string good = "Host name\tgood\r\nAccount ID\t1\r\nHost type\tA\r\n"
                             "Group\tg1\r\nAddress type\t0\r\nInterface number\t-1\r\n"
                             "IP address\t\r\nNo updates\t0\r\n";
    // Field lines for every host key except Host name, each with a value different from the good
    // record.
    const std::string fields = "Account ID\t2\r\nHost type\tMX\r\nGroup\tevil\r\n"
                               "Address type\t2\r\nInterface number\t5\r\n"
                               "IP address\t6.6.6.6\r\nNo updates\t1\r\n";
    const std::string next = "Host name\tnext\r\nGroup\tg3\r\n";
    // The malformed starts have an extra TAB field, an empty value, no TAB, two TABs with the key
    // in mixed case, and three extra values.
    for (const std::string malformed :
         {"Host name\tbad\textra\r\n", "Host name\t\r\n", "Host name\r\n", "host NAME\t\t\r\n",
          "Host name\ta\tb\tc\r\n"}) {
        SCOPED_TRACE(malformed);
        WriteWholeFile(HostsFilePath(), good + malformed + fields + next);
        CHostList hosts;
        hosts.Load();
        // Only two hosts load: the malformed start makes no record and its field lines are
        // ignored.
        ASSERT_EQ(hosts.GetCount(), 2);
        EXPECT_EQ(hosts[0].m_hostName, "good");
        EXPECT_EQ(hosts[0].m_accountId, 1);
        EXPECT_EQ(hosts[0].m_hostType, "A");
        EXPECT_EQ(hosts[0].m_group, "g1");
        EXPECT_EQ(hosts[0].m_addressType, AddressAutomatic);
        EXPECT_EQ(hosts[0].m_interfaceNumber, -1);
        EXPECT_EQ(hosts[0].m_ipAddress, "");
        EXPECT_EQ(hosts[0].m_noUpdates, 0);
        // The next well-formed start begins a record again.
        EXPECT_EQ(hosts[1].m_hostName, "next");
        EXPECT_EQ(hosts[1].m_group, "g3");

        ASSERT_TRUE(hosts.Save());
        // The good record is saved first and byte for byte unchanged, so none of the ignored field
        // values reached it.
        EXPECT_EQ(ReadWholeFile(HostsFilePath()).substr(0, good.size()), good);
    }
}

TEST_F(RecordsTest, FieldsAfterAMalformedAccountIdLineBelongToNoAccount) {
    // A complete account record whose fields must survive the malformed start below.
    const std::string good = "Account ID\t0\r\nSerial\ts0\r\nUser name\tkeep\r\n"
                             "Password\t0123456789abcdef0123456789abcdef\r\n"
                             "Update server\tgood.example\r\nUpdate port\t3822\r\n";
    const std::string fields = "Serial\tbad\r\nUser name\tattacker\r\nPassword\tdigest\r\n"
                               "Update server\tevil.example\r\nUpdate port\t1\r\n";
    for (const std::string malformed :
         {"Account ID\t1\textra\r\n", "Account ID\t\r\n", "ACCOUNT ID\r\n"}) {
        SCOPED_TRACE(malformed);
        // The closing Account ID 5 line starts a record with default fields after the ignored
        // ones.
        WriteWholeFile(AccountsFilePath(), good + malformed + fields + "Account ID\t5\r\n");
        CAccountList accounts;
        accounts.Load();
        ASSERT_EQ(accounts.GetCount(), 2);
        EXPECT_EQ(accounts[0].m_serial, "s0");
        EXPECT_EQ(accounts[0].m_userName, "keep");
        EXPECT_EQ(accounts[0].m_password, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(accounts[0].m_updateServer, "good.example");
        EXPECT_EQ(accounts[0].m_updatePort, 3822);
        EXPECT_EQ(accounts[1].m_accountId, 5);
        EXPECT_EQ(accounts[1].m_userName, "");
        ASSERT_TRUE(accounts.Save());
        EXPECT_EQ(ReadWholeFile(AccountsFilePath()).substr(0, good.size()), good);
    }
}

TEST_F(RecordsTest, OtherSkippedLinesStillLeaveFieldsWithTheirRecord) {
    // A Group line with an extra TAB, a line with no TAB and a blank line are all skipped without
    // ending the record. The later Group g2 still binds to host h.
    WriteWholeFile(HostsFilePath(), "Host name\th\r\nGroup\tg\tx\r\nComment\r\n\r\nGroup\tg2\r\n");
    CHostList hosts;
    hosts.Load();
    ASSERT_EQ(hosts.GetCount(), 1);
    EXPECT_EQ(hosts[0].m_group, "g2");
}
