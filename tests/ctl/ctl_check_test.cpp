// tessaryctl check on broken data files: what each load leaves out, with
// file names and line numbers, and the exit status that tells a script.
#include "tests/ctl/ctl_program.h"
#include "tests/support/temp_data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class CtlCheckTest : public TempDataFolder {};

// A complete account record with id 0.
const std::string kAccount = "Account ID\t0\r\nSerial\tnone\r\nUser name\tdemo\r\nPassword\t"
                             "fe01ce2a7fbac8fafaed7c982a04e229\r\nUpdate server\t127.0.0.1\r\n"
                             "Update port\t3822\r\n";
// A complete host record that belongs to account 0.
const std::string kHost = "Host name\thome.corvex.example\r\nAccount ID\t0\r\nHost type\tA\r\n"
                          "Group\thome\r\nAddress type\t0\r\nInterface number\t-1\r\n"
                          "IP address\t\r\nNo updates\t0\r\n";

TEST_F(CtlCheckTest, SaysWhatEachLoadLeavesOut) {
    struct Case {
        const char* what;
        std::string file;
        std::string contents;
        std::string notes; // "<file>:<line>: ..." with the folder left out
    };
    // Each case writes one file, and its notes list, in line order, what the check reports; the
    // host note carries no line number.
    const Case cases[] = {
        {"port out of range", "accounts.dat",
         "Account ID\t0\r\nUser name\tdemo\r\nUpdate port\t70000\r\n",
         "accounts.dat:3: \"Update port\" 70000 is not a port from 1 to 65535: the account "
         "cannot connect\n"},
        {"a port line without a value", "accounts.dat", "Account ID\t0\r\nUpdate port\t\r\n",
         "accounts.dat:2: \"Update port\" has no value: the port stays 0 and the account cannot "
         "connect\n"},
        {"a line with two values", "accounts.dat", kAccount + "Serial\ta\tb\r\n",
         "accounts.dat:7: \"Serial\" has more than one value (more TABs): the line is skipped\n"},
        {"a malformed record start takes its fields with it", "hosts.dat",
         "Host name\t\r\nAccount ID\t0\r\nGroup\tg\r\n",
         "hosts.dat:1: \"Host name\" has no value: the record it starts is left out, and its "
         "lines\n"
         "hosts.dat:2: \"Account ID\" belongs to no record (no valid \"Host name\" line above "
         "it): ignored\n"
         "hosts.dat:3: \"Group\" belongs to no record (no valid \"Host name\" line above it): "
         "ignored\n"},
        {"unknown key, and a line that is no pair", "options.dat",
         "Launch\t1\r\nColour\tblue\r\nsome text\r\nShow welcome\t\r\n",
         "options.dat:2: unknown key \"Colour\": ignored, and left out at the next save\n"
         "options.dat:3: \"some text\" is no key, TAB and value: the line is skipped\n"},
        {"reader and record notes in line order", "accounts.dat",
         "Account ID\t1\r\nSerial\ta\tb\r\nUpdate port\t99999\r\nnonsense\r\n",
         "accounts.dat:2: \"Serial\" has more than one value (more TABs): the line is skipped\n"
         "accounts.dat:3: \"Update port\" 99999 is not a port from 1 to 65535: the account "
         "cannot connect\n"
         "accounts.dat:4: \"nonsense\" is no key, TAB and value: the line is skipped\n"},
        {"options out of range", "options.dat", "Launch\t7\r\nAuto Refresh\tyes\r\n",
         "options.dat:1: \"Launch\" 7 is not 0, 1 or 2: read as 2\n"
         "options.dat:2: \"Auto Refresh\" yes is neither 0 nor 1: read as 0\n"},
        {"a host without its account", "hosts.dat", kHost,
         "hosts.dat: host home.corvex.example belongs to Account ID 0, which accounts.dat does "
         "not hold: it is never shown nor updated\n"},
    };
    for (const Case& c : cases) {
        // All three files are removed first, so only the case's file exists and a missing file
        // adds no problem.
        for (const char* name : {"accounts.dat", "hosts.dat", "options.dat"})
            ::unlink(PathOf(name).c_str());
        WriteWholeFile(PathOf(c.file), c.contents);
        CtlResult result = RunCtl({"check"});
        std::string expected;
        int count = 0;
        // Each note ends in a line feed, so this counts the problems; the malformed host start
        // gives 3.
        for (size_t start = 0; start < c.notes.size(); ++count)
            start = c.notes.find('\n', start) + 1;
        size_t start = 0;
        // Each note line is prefixed with the data folder path, as the check prints full paths.
        while (start < c.notes.size()) {
            const size_t end = c.notes.find('\n', start) + 1;
            expected += DataFolder() + "/" + c.notes.substr(start, end - start);
            start = end;
        }
        // A summary line follows with the count, singular only for 1, and any problem gives exit
        // status 1.
        expected += std::to_string(count) + (count == 1 ? " problem" : " problems") +
                    " found: the programs read the files as said above.\n";
        EXPECT_EQ(result.exitStatus, 1) << c.what;
        EXPECT_EQ(result.out, expected) << c.what;
    }
}

TEST_F(CtlCheckTest, RefusedAndUnreadableFiles) {
    WriteWholeFile(PathOf("elsewhere"), kAccount);
    // accounts.dat is a symbolic link to a valid file, and the check refuses it, counting one
    // problem.
    ASSERT_EQ(::symlink(PathOf("elsewhere").c_str(), PathOf("accounts.dat").c_str()), 0);
    CtlResult result = RunCtl({"check"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, PathOf("accounts.dat") + ": refused: not using " +
                              PathOf("accounts.dat") +
                              ": it is a symbolic link\n1 problem found: the programs read the "
                              "files as said above.\n");

    // A change would overwrite what could not be read: refused, and said why.
    result = RunCtl({"accounts", "add", "x", "--password-stdin"}, "pw\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find(PathOf("accounts.dat") + ": refused: not using "), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadWholeFile(PathOf("elsewhere")), kAccount);
}

TEST_F(CtlCheckTest, WholeFilesPass) {
    // An empty folder passes with status 0 and names the absent files in the order options, hosts,
    // accounts.
    CtlResult result = RunCtl({"check"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "The data files read whole: 0 accounts, 0 hosts; not there yet: "
                          "options.dat, hosts.dat, accounts.dat.\n");
    WriteWholeFile(PathOf("accounts.dat"), kAccount);
    WriteWholeFile(PathOf("hosts.dat"), kHost);
    WriteWholeFile(PathOf("options.dat"), "Launch\t1\r\nAuto Refresh\t0\r\n");
    result = RunCtl({"check"});
    EXPECT_EQ(result.exitStatus, 0);
    // With all three files present, the missing-files clause is left out and the counts are
    // singular.
    EXPECT_EQ(result.out, "The data files read whole: 1 account, 1 host.\n");
}

} // namespace
