// The journal's copy of the logs: which descriptor is the journal, which
// lines are failures, and the records written. The service's whole echo is
// tested with the program (tests/service/service_program_test.cpp).
#include "client/journal_echo.h"
#include "client/logger.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds "device:inode" for a descriptor, the form IsJournalStream is given. The result is empty
// when fstat fails.
std::string StreamNameOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::string();
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// A socket pair gives two descriptors with different inodes on one device. Only the one whose
// numbers are named should match.
TEST(JournalEcho, OnlyTheNamedStreamIsTheJournal) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const std::string journal = StreamNameOf(pair[0]);
    struct stat st {};
    ASSERT_EQ(::fstat(pair[0], &st), 0);
    const std::string device = std::to_string(st.st_dev);

    EXPECT_TRUE(IsJournalStream(journal.c_str(), pair[0]));
    // Its peer, or stderr redirected elsewhere, is another inode.
    EXPECT_FALSE(IsJournalStream(journal.c_str(), pair[1]));
    // Every malformed name is refused: empty, a bare colon, device only, a trailing colon, a
    // leading colon, an extra character, a leading space, a negative inode, a third field, and a
    // device of 25 nines, which is larger than any 64-bit number.
    for (const std::string& value :
         {std::string(), std::string(":"), device, device + ":", ":" + journal, journal + "x",
          " " + journal, device + ":-" + std::to_string(st.st_ino),
          device + ":" + std::to_string(st.st_ino) + ":1", std::string(25, '9') + ":1"})
        EXPECT_FALSE(IsJournalStream(value.c_str(), pair[0])) << value;
    // A null name and an invalid descriptor are both answered false rather than failing.
    EXPECT_FALSE(IsJournalStream(nullptr, pair[0]));
    EXPECT_FALSE(IsJournalStream(journal.c_str(), -1));
    ::close(pair[0]);
    ::close(pair[1]);
}

// The status texts of both programs' string tables.
class JournalEchoFailures : public ::testing::TestWithParam<StringTableKind> {
protected:
    // The selected string table is global, so it is saved here and restored in TearDown. That
    // keeps one parameter's table from leaking into later tests.
    void SetUp() override {
        m_before = SelectedStringTable();
        SelectStringTable(GetParam());
    }
    void TearDown() override { SelectStringTable(m_before); }
    StringTableKind m_before{};
};

TEST_P(JournalEchoFailures, AreTheLinesOfStepsThatDidNotWork) {
    struct Case {
        LogFile file;
        std::string text;
        bool failure;
    };
    // The status cases use texts from the selected table, so the same expectations hold for both
    // programs' wording. A word like "error" or "failed" in a detail such as "error.example" or
    // "failed.example" does not make a line a failure: the step's own text decides.
    const Case cases[] = {
        {LogFile::Status, StatusMessageText(IDS_CONNECTING, "127.0.0.1:3822"), false},
        {LogFile::Status, StatusMessageText(IDS_UPDATE_SUCCESSFUL, "error.example"), false},
        {LogFile::Status, StatusMessageText(IDS_LOGGED_OUT, ""), false},
        {LogFile::Status, StatusMessageText(IDS_RETRIEVE_FINISHED, ""), false},
        {LogFile::Status, StatusMessageText(IDS_CONNECT_FAILED, "Connection refused"), true},
        {LogFile::Status, StatusMessageText(IDS_UPDATE_FAILED, "home.example"), true},
        {LogFile::Status, StatusMessageText(IDS_INVALID_LOGIN, ""), true},
        {LogFile::Status, StatusMessageText(IDS_TRY_AGAIN_LATER, "home.example"), true},
        {LogFile::Status, StatusMessageText(IDS_INVALID_SYNTAX, ""), true},
        {LogFile::Status, "Communications error while receiving. Connection reset", true},
        {LogFile::Status, "Communications sending host update message. Broken pipe", true},
        {LogFile::Status, "Could not find the update server (x). Please check...", true},
        {LogFile::Status, "Skipping update (failed.example)", false},
        {LogFile::Status, "Host is up to date (home.example)", false},
        {LogFile::Program, "[Service] Entering service", false},
        {LogFile::Program, "[Service] Unrecognized opcode 131", false},
        {LogFile::Program, "[Service] StartServiceCtrlDispatcher error = 1063\n", true},
        {LogFile::Program, "[Service] RegisterServiceCtrlHandler failed 87\n", true},
        {LogFile::Program, "[Service] SetServiceStatus error 2", true},
        {LogFile::Program, "Service install succeeded", false},
        {LogFile::Program, "Service install failed", true},
        {LogFile::Program, "Service uninstall failed", true},
        {LogFile::Program, "Service uninstallfailed", true},
        // A status text in the program log is not a status.
        {LogFile::Program, StatusMessageText(IDS_UPDATE_FAILED, ""), false},
    };
    // The text is printed with a failed check, so the case that broke can be found.
    for (const Case& c : cases)
        EXPECT_EQ(IsFailureLine(c.file, c.text), c.failure) << c.text;
}

// Every case runs once per table, e.g. once with "Update successful" and once with "Update
// successful.".
INSTANTIATE_TEST_SUITE_P(BothPrograms, JournalEchoFailures,
                         ::testing::Values(StringTableKind::Desktop, StringTableKind::Service));

// A failure line gets <3> and any other line gets <6>. Each line of a multi-line text gets its own
// prefix and ends with a newline, and empty lines produce no record.
TEST(JournalEcho, EveryLineGetsThePrefixAndEmptyLinesNone) {
    EXPECT_EQ(JournalRecords(false, "[Service] Entering service"),
              "<6>[Service] Entering service\n");
    EXPECT_EQ(JournalRecords(true, "[Service] StartServiceCtrlDispatcher error = 1063\n"),
              "<3>[Service] StartServiceCtrlDispatcher error = 1063\n");
    EXPECT_EQ(JournalRecords(true, "one\ntwo\n\nthree"), "<3>one\n<3>two\n<3>three\n");
    EXPECT_EQ(JournalRecords(false, ""), "");
    EXPECT_EQ(JournalRecords(false, "\n"), "");
}

// journald cuts a line at 48 KiB and reads a priority prefix after the cut; a
// NUL ends a line for it too. No text may start a record we did not prefix.
TEST(JournalEcho, NoTextStartsARecordOfItsOwn) {
    // The first case's text runs to 48 KiB before the forged prefix. The expected record keeps 36
    // bytes of text plus 4060 'h', 4096 bytes in all, then " [...]". The cut comes long before the
    // forged prefix, so journald never sees it.
    const std::string forged = std::string(48 * 1024, 'h') + "<0>emergency" + std::string(900, 'x');
    // The two-byte character would start at byte 4095 and end at 4096. The expected record stops
    // after the 4095 'a' instead, so no half character is left. Text of exactly 4096 bytes is kept
    // whole, with no marker.
    const std::string accented = std::string(4095, 'a') + "\xc3\xa9" + "tail"; // é straddles 4096
    struct Case {
        std::string text;
        std::string records;
    } cases[] = {
        {"Retreived new host from the server (" + forged + ")",
         "<6>Retreived new host from the server (" + std::string(4096 - 36, 'h') + " [...]\n"},
        {accented, "<6>" + std::string(4095, 'a') + " [...]\n"},
        {std::string(4096, 'a'), "<6>" + std::string(4096, 'a') + "\n"},
        {std::string("name\0<0>forged", 15), "<6>name\n<6><0>forged\n"},
    };
    // Only the first 40 characters of a failing case are printed, since some texts run past 48
    // KiB.
    for (const auto& c : cases)
        EXPECT_EQ(JournalRecords(false, c.text), c.records) << c.text.substr(0, 40);
}

} // namespace
