#include "client/logger.h"
#include "resources/status_ids.h"
#include "resources/string_table.h"

#include "tests/support/temp_data_folder.h"

#include <filesystem>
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
