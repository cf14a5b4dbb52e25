/*
 * Checks which texts each string table carries. Texts used only by the desktop client must load
 * word for word from the desktop table and come back empty from the service table. The application
 * name must load from both tables, and commands without a prompt must load as empty. An empty
 * string is what a lookup returns for an id a table lacks.
 */
#include "resources/resource_ids.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace {

// Pairs an id with the exact text its lookup must return.
struct DesktopText {
    unsigned id;
    const char* text;
};

// The desktop client's own texts, word for word (spelling slips included).
const DesktopText kDesktopOnly[] = {
    {101, "Tessary for Corvex"},
    {57345, "Ready"},
    {61712, "Please enter an integer."},
    {61714, "Please enter an integer between %1 and %2."},
    {121, "Edit the selected host name's properties"},
    {134, "Display the table of contents for the applications documentation"},
    {136, "Launch your browser to visit the Corvex home page"},
    {139, "Launch your web browser to view frequently asked questions"},
    {141, "Launch your web browser to visit Olvanse's home page"},
    {148, "Launch your browser to sign up for Corvex services"},
    {152, "Change the program's options"},
    {154, "Configure an account for the client to update"},
    {155, "Manage accounts configured on the system"},
    {156, "Retrive the latest host information from the Corvex servers"},
    {158, "Update hosts with the current IP address"},
    {170, "Open a detailed log of the latest network connection"},
    {177, "Launch a web browser to the online account management site"},
    {178, "Launch a web browser to the online host configuration stie"},
    {57664, "Display program information"},
};

TEST(DesktopStrings, OnlyTheDesktopTableCarriesThem) {
    for (const auto& c : kDesktopOnly) {
        EXPECT_EQ(LoadResString(StringTableKind::Desktop, c.id), c.text) << c.id;
        // Checking each id in both tables means a text copied into the service table fails just as
        // surely as a wrong text does.
        EXPECT_EQ(LoadResString(StringTableKind::Service, c.id), "") << c.id;
    }
}

TEST(DesktopStrings, ApplicationNameIsInBothTables) {
    EXPECT_EQ(LoadResString(StringTableKind::Desktop, IDS_APP_NAME), "Tessary");
    EXPECT_EQ(LoadResString(StringTableKind::Service, IDS_APP_NAME), "Tessary");
}

TEST(DesktopStrings, StartUpFailureHasATextOfItsOwn) {
    // Only the presence of a text is checked here, not its words.
    EXPECT_NE(LoadResString(StringTableKind::Desktop, IDS_STARTUP_FAILED), "");
    EXPECT_EQ(LoadResString(StringTableKind::Service, IDS_STARTUP_FAILED), "");
}

// The framework's exit and status-bar commands and the tray's commands carry
// no prompt of their own. (The gateway command has one since the Hosts menu
// carries it.)
TEST(DesktopStrings, CommandsWithoutPromptsStayEmpty) {
    // The casts give the braced list a single element type, which range-for deduction of an
    // initializer_list needs.
    for (unsigned id : {unsigned(ID_EXIT), unsigned(ID_TOGGLE_STATUS_BAR), unsigned(ID_TRAY_OPEN),
                        unsigned(ID_TRAY_EXIT)})
        EXPECT_EQ(LoadResString(StringTableKind::Desktop, id), "") << id;
}

} // namespace
