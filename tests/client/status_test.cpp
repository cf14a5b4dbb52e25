/*
 * Checks that each program's string table gives its own status texts, and that a reported status
 * reaches the window before the status log. A recording window stores each message together with
 * the status log's contents at the moment it was sent. The fixture gives each test a temporary
 * data folder and puts the Desktop table back afterwards.
 */
#include "client/logger.h"
#include "client/status.h"
#include "resources/string_table.h"

#include "tests/support/status_log.h"
#include "tests/support/temp_data_folder.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct RecordingWindow : platform::IMessageWindow {
    struct Message {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        std::string logWhenSent; // what status.log held when the message came
    };
    std::vector<Message> messages;
    // Reading the log inside SendMessage captures the order of events: an empty log here means the
    // window heard first.
    void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
        messages.push_back({message, wParam, lParam, CLogger::ReadStatusLog()});
    }
};

} // namespace

// One id can differ between the tables by punctuation alone. Ids 10050 and 0 give an empty text in
// both.
TEST(StringTables, StatusTextsDifferByProgram) {
    struct Case {
        unsigned id;
        const char* desktop;
        const char* service;
    } cases[] = {
        {IDS_CONNECTING, "Connecting to server...", "Connecting to server..."},
        {IDS_UPDATE_SUCCESSFUL, "Update successful", "Update successful."},
        {IDS_LOGGING_OUT, "Logging out...", "Logging out.."},
        {IDS_HOST_RETRIEVED, "Retreived new host from the server",
         "Retreived new host from the server."},
        {IDS_LOGIN_REQUIRED, "Operation requires login", "Operation requires login"},
        {10061, "Connection refused", "Connection refused"},
        {11001, "Host not found", "Host not found"},
        {10050, "", ""},
        {0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadResString(StringTableKind::Desktop, c.id), c.desktop) << c.id;
        EXPECT_EQ(LoadResString(StringTableKind::Service, c.id), c.service) << c.id;
    }
}

class StatusTest : public TempDataFolder {
protected:
    void TearDown() override {
        SelectStringTable(StringTableKind::Desktop);
        TempDataFolder::TearDown();
    }
};

TEST_F(StatusTest, WindowHearsOfAStatusBeforeTheLogDoes) {
    SelectStringTable(StringTableKind::Desktop);
    RecordingWindow window;
    // The third argument comes back as lParam (4 here), and a call without it sends 0.
    ReportStatus(&window, IDS_UPDATE_SUCCESSFUL, 4, "host.example");
    ReportStatus(&window, IDS_UPDATING_HOSTS);
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(window.messages[0].message, 0x040Bu);
    EXPECT_EQ(window.messages[0].wParam, IDS_UPDATE_SUCCESSFUL);
    EXPECT_EQ(window.messages[0].lParam, 4);
    EXPECT_EQ(window.messages[0].logWhenSent, "");
    EXPECT_EQ(window.messages[1].lParam, 0);
    EXPECT_EQ(StatusLogWithoutTimeStamps(),
              "Update successful (host.example)\nUpdating hosts...\n");
}

TEST_F(StatusTest, WithoutAWindowOnlyTheLogHearsInServiceTexts) {
    SelectStringTable(StringTableKind::Service);
    // A null window must be tolerated. Since the log ends up holding just one line, PostStatus
    // writes none; the line comes from ReportStatus, in the Service table's wording.
    PostStatus(nullptr, IDS_UPDATE_SUCCESSFUL, 1); // must not crash
    ReportStatus(nullptr, IDS_UPDATE_SUCCESSFUL, 1, "h");
    EXPECT_EQ(StatusLogWithoutTimeStamps(), "Update successful. (h)\n");
}
