#include "client/logger.h"
#include "platform/kept_append_file.h"
#include "platform/trusted_open.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"

#include "tests/support/temp_data_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

class LoggerTest : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        SelectStringTable(StringTableKind::Desktop);
    }
};

TEST(StatusTimeStamp, IsMonthDayYearAnd24HourTimeThenTab) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 1;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    EXPECT_EQ(FormatStatusTimeStamp(t), "02/03/2026 09:05:07\t");
    t.tm_hour = 21;
    EXPECT_EQ(FormatStatusTimeStamp(t), "02/03/2026 21:05:07\t");
}

TEST_F(LoggerTest, StatusLinesCarryTimeStampTextAndDetail) {
    CLogger::LogStatus(IDS_CONNECTING, "srv.example:3822");
    CLogger::LogStatus(IDS_UPDATING_HOSTS, "");
    CLogger::LogStatus(1, "detail");
    CLogger::Log("Skipping update (h)");
    const std::string file = ReadWholeFile(CLogger::StatusLogPath());
    const std::regex expected(
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\tConnecting to server\.\.\. \(srv\.example:3822\)\r\n)"
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\tUpdating hosts\.\.\.\r\n)"
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\t \(detail\)\r\n)"
        R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\tSkipping update \(h\)\r\n)");
    EXPECT_TRUE(std::regex_match(file, expected)) << file;
}

TEST_F(LoggerTest, ReadStatusLogEndsEveryLineWithCrLf) {
    WriteWholeFile(CLogger::StatusLogPath(), "one\r\ntwo\nthree");
    EXPECT_EQ(CLogger::ReadStatusLog(), "one\r\ntwo\r\nthree\r\n");
    CLogger::ClearStatusLog();
    EXPECT_FALSE(FileExists(CLogger::StatusLogPath()));
    EXPECT_EQ(CLogger::ReadStatusLog(), "");
    CLogger::ClearStatusLog(); // nothing to delete: no harm
}

TEST_F(LoggerTest, ProgramLogLinesArePlainAndOnlyGrow) {
    CLogger::LogProgramEvent("[Service] Entering service");
    CLogger::LogProgramEvent("[Service] StartServiceCtrlDispatcher error = 1063\n");
    CLogger::ClearStatusLog();
    EXPECT_EQ(ReadWholeFile(CLogger::ProgramLogPath()),
              "[Service] Entering service\r\n"
              "[Service] StartServiceCtrlDispatcher error = 1063\r\n\r\n");
}

// Text mode: every LF inside a line is stored as CR LF, and so is the line's end.
TEST_F(LoggerTest, LineFeedsInsideALineAreStoredAsCrLf) {
    const struct {
        const char* line;
        const char* stored;
    } cases[] = {
        {"", "\r\n"},
        {"plain", "plain\r\n"},
        {"one\ntwo", "one\r\ntwo\r\n"},
        {"\nlead", "\r\nlead\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n\r\n"},
        {"cr\r\nlf", "cr\r\r\nlf\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove(CLogger::ProgramLogPath());
        CLogger::LogProgramEvent(c.line);
        EXPECT_EQ(ReadWholeFile(CLogger::ProgramLogPath()), c.stored);
    }
}

// A data folder removed while the program runs is made again by the next
// log line, so later runs log again without a restart.
TEST_F(LoggerTest, WritingAfterTheDataFolderWasRemovedMakesItAgain) {
    for (const std::string& removed : {m_appData + "/Olvanse", m_appData}) {
        SCOPED_TRACE(removed);
        std::filesystem::remove_all(removed);
        CLogger::Log("kept");
        EXPECT_TRUE(std::regex_search(CLogger::ReadStatusLog(), std::regex("\tkept\r\n$")));
        std::filesystem::remove_all(removed);
        CLogger::LogProgramEvent("kept");
        EXPECT_EQ(ReadWholeFile(CLogger::ProgramLogPath()), "kept\r\n");
    }
}

// Issue 12, point 4: logs the service creates must be writable by the
// desktop user, whatever the umask.
TEST_F(LoggerTest, NewLogsAreReadableAndWritableByTheGroup) {
    const mode_t former = ::umask(022);
    CLogger::Log("line");
    CLogger::LogProgramEvent("line");
    ::umask(former);
    for (const std::string& path : {CLogger::StatusLogPath(), CLogger::ProgramLogPath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0660u) << path;
    }
}

// A run keeps status.log open across its lines. Whatever the other program
// (or anyone) does to the log between two lines, the next line must land in
// the file that then stands at the path, or be dropped when that is not a
// file to trust; never in the file the run opened first.
TEST_F(LoggerTest, ARunKeepingTheLogOpenFollowsWhatHappensToItBetweenLines) {
    const std::string log = CLogger::StatusLogPath();
    const std::string elsewhere = m_appData + "/elsewhere";
    const struct {
        const char* what;
        std::function<void()> change;
        const char* expected; // the log after the next line; nullptr: a link, left alone
    } cases[] = {
        {"cleared by the other program", [] { CLogger::ClearStatusLog(); }, "\tsecond\r\n$"},
        {"deleted without a lock", [&] { std::filesystem::remove(log); }, "\tsecond\r\n$"},
        {"replaced by a rename",
         [&] {
             WriteWholeFile(log + ".new", "other\r\n");
             std::filesystem::rename(log + ".new", log);
         },
         "^other\r\n[^\n]*\tsecond\r\n$"},
        {"moved away", [&] { std::filesystem::rename(log, log + ".old"); }, "\tsecond\r\n$"},
        {"data folder removed", [&] { std::filesystem::remove_all(m_appData + "/Olvanse"); },
         "\tsecond\r\n$"},
        {"a link put in its place",
         [&] {
             std::filesystem::remove(log);
             WriteWholeFile(elsewhere, "");
             std::filesystem::create_symlink(elsewhere, log);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(log);
        std::filesystem::remove(log + ".old");
        CStatusLogSession keptLog;
        CLogger::Log("first");
        c.change();
        CLogger::Log("second");
        if (c.expected == nullptr) {
            EXPECT_EQ(ReadWholeFile(elsewhere), "");
            EXPECT_TRUE(std::filesystem::is_symlink(log));
            std::filesystem::remove(log);
            continue;
        }
        const std::string text = ReadWholeFile(log);
        EXPECT_TRUE(std::regex_search(text, std::regex(c.expected))) << text;
        EXPECT_EQ(text.find("first"), std::string::npos) << text;
    }
}

// Between its lines a run holds no lock: the other program may read, clear
// and write the log as before.
TEST_F(LoggerTest, ARunKeepingTheLogOpenLetsOthersLockItBetweenLines) {
    CStatusLogSession keptLog;
    CLogger::Log("first");
    std::string contents;
    EXPECT_EQ(platform::ReadFileLocked(CLogger::StatusLogPath(), contents),
              platform::FileResult::Ok);
    EXPECT_EQ(platform::AppendToFileExclusive(CLogger::StatusLogPath(), "other\r\n"),
              platform::FileResult::Ok);
    CLogger::Log("second");
    EXPECT_TRUE(std::regex_search(CLogger::ReadStatusLog(),
                                  std::regex("\tfirst\r\nother\r\n[^\n]*\tsecond\r\n$")));
    EXPECT_EQ(platform::DeleteFileExclusive(CLogger::StatusLogPath()), platform::FileResult::Ok);
}
