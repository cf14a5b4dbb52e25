/*
 * Checks the menu and accelerator resources. Flatten turns a menu tree into one text line per
 * item, so whole menus can be compared as ordered lists. ExpectWellFormed walks the same tree to
 * check the shape rules, and CollectCommands gathers each leaf command so every menu-bar command
 * can be matched to a prompt in the desktop string table. Looking up an id that has no resource
 * must return null.
 */
#include "resources/accelerators.h"
#include "resources/menus.h"
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line per item: the path of popup texts, then "-" for a separator,
// "text=id" for a command, "text*=id" for the default item.
void Flatten(const std::vector<MenuItem>& items, const std::string& path,
             std::vector<std::string>& lines) {
    // The walk recurses once per level of popup nesting, and each popup's own "text >" line comes
    // before its children. For example, a popup "&View" holding "Status &Log" with command 170
    // gives "&View >" and then "&View > Status &Log=170".
    for (const auto& item : items) {
        // Separators are tested first, so a separator line is always just the path and "-",
        // whatever else the item holds.
        if (item.separator) {
            lines.push_back(path + "-");
        } else if (item.IsPopup()) {
            lines.push_back(path + item.text + " >");
            Flatten(item.popup, path + item.text + " > ", lines);
        } else {
            // The default marker goes before the "=", so the tray's default item reads
            // "&Open*=161".
            lines.push_back(path + item.text + (item.isDefault ? "*" : "") + "=" +
                            std::to_string(item.command));
        }
    }
}

// An unknown id gives an empty list, so a missing menu fails the comparison below instead of
// dereferencing null.
std::vector<std::string> Lines(int menuId) {
    std::vector<std::string> lines;
    const MenuResource* menu = FindMenu(menuId);
    if (menu != nullptr)
        Flatten(menu->items, "", lines);
    return lines;
}

TEST(Menus, MenuBarHoldsEveryItemInOrder) {
    // Vector equality checks both count and order, so an item that is added, dropped or moved
    // fails the test just as a changed text or command does.
    const std::vector<std::string> expected = {
        "&File >",
        "&File > &Options...=152",
        "&File > -",
        "&File > E&xit=57665",
        "&View >",
        "&View > Status &Log=170",
        "&View > -",
        "&View > &Status Bar=59393",
        "&Accounts >",
        "&Accounts > &New Account...=154",
        "&Accounts > &Manage Accounts...=155",
        "&Accounts > -",
        "&Accounts > Manage Accounts &Online=177",
        "Ho&sts >",
        "Ho&sts > &Properties...=121",
        "Ho&sts > -",
        "Ho&sts > &Retrieve Host Information from Server=156",
        "Ho&sts > Refresh &Hosts=158",
        "Ho&sts > -",
        "Ho&sts > Configure Hosts &Online=178",
        "Ho&sts > -",
        "Ho&sts > Internet &Gateway...=179",
        "&Help >",
        "&Help > &Contents=134",
        "&Help > On the Web >",
        "&Help > On the Web > Corvex Home Page=136",
        "&Help > On the Web > Sign up for Corvex Services=148",
        "&Help > On the Web > Frequently Asked Questions=139",
        "&Help > On the Web > -",
        "&Help > On the Web > Olvanse Home Page=141",
        "&Help > -",
        "&Help > &About Tessary...=57664",
    };
    EXPECT_EQ(Lines(IDR_MAINFRAME), expected);
}

TEST(Menus, TrayMenuIsOnePopupWithOpenAsDefault) {
    const MenuResource* tray = FindMenu(IDR_TRAY);
    ASSERT_NE(tray, nullptr);
    // This is asserted before indexing items[0], so a malformed tray menu stops the test rather
    // than reading out of range.
    ASSERT_EQ(tray->items.size(), 1u);
    ASSERT_TRUE(tray->items[0].IsPopup());
    std::vector<std::string> lines;
    // The popup's children are flattened with an empty path, so the expected lines carry no popup
    // prefix.
    Flatten(tray->items[0].popup, "", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"&Open*=161", "E&xit=160"}));
}

// The rules are that a separator has no text and no command and is no popup, a popup carries no
// command of its own, and a leaf has both text and a nonzero command. Streaming the text names the
// item that breaks a rule.
void ExpectWellFormed(const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
        if (item.separator) {
            EXPECT_TRUE(item.text.empty());
            EXPECT_EQ(item.command, 0u);
            EXPECT_FALSE(item.IsPopup());
        } else if (item.IsPopup()) {
            EXPECT_EQ(item.command, 0u) << item.text;
            ExpectWellFormed(item.popup);
        } else {
            EXPECT_NE(item.command, 0u) << item.text;
            EXPECT_FALSE(item.text.empty());
        }
    }
}

TEST(Menus, ItemsAreWellFormed) {
    for (int id : {IDR_MAINFRAME, IDR_TRAY}) {
        ASSERT_NE(FindMenu(id), nullptr) << id;
        // The lookup key must match the id the resource reports about itself.
        EXPECT_EQ(FindMenu(id)->id, id);
        ExpectWellFormed(FindMenu(id)->items);
    }
}

// Only leaves are collected, in depth-first order. Separators and the popup entries themselves add
// nothing.
void CollectCommands(const std::vector<MenuItem>& items, std::vector<unsigned>& commands) {
    for (const auto& item : items) {
        if (item.IsPopup())
            CollectCommands(item.popup, commands);
        else if (!item.separator)
            commands.push_back(item.command);
    }
}

// Every menu-bar command shows a prompt, except the frame's own exit and
// status-bar commands.
TEST(Menus, MenuBarCommandsHavePrompts) {
    std::vector<unsigned> commands;
    CollectCommands(FindMenu(IDR_MAINFRAME)->items, commands);
    for (unsigned command : commands) {
        if (command == ID_EXIT || command == ID_TOGGLE_STATUS_BAR)
            continue;
        // An empty string is how a missing prompt shows up, and the streamed command names the id
        // that lacks one.
        EXPECT_NE(LoadResString(StringTableKind::Desktop, command), "") << command;
    }
}

TEST(Menus, UnknownIdsFindNothing) {
    EXPECT_EQ(FindMenu(0), nullptr);
    EXPECT_EQ(FindMenu(102), nullptr);
    EXPECT_EQ(FindMenu(-1), nullptr);
    // Having a menu does not imply having an accelerator table, since the tray menu has none.
    EXPECT_EQ(FindAccelerators(IDR_TRAY), nullptr);
}

TEST(Accelerators, MainTableHoldsTheStandardEditAndPaneKeys) {
    const AcceleratorTable* table = FindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(table, nullptr);
    struct Row {
        AccelKey key;
        unsigned modifiers;
        unsigned command;
    };
    // One command can be bound to two keys: Ctrl+C and Ctrl+Insert both map to 57634. The rows
    // must also follow the table's own order.
    const Row expected[] = {
        {AccelKey::C, ACCEL_CTRL, 57634},  {AccelKey::Insert, ACCEL_CTRL, 57634},
        {AccelKey::X, ACCEL_CTRL, 57635},  {AccelKey::Delete, ACCEL_SHIFT, 57635},
        {AccelKey::V, ACCEL_CTRL, 57637},  {AccelKey::Insert, ACCEL_SHIFT, 57637},
        {AccelKey::Z, ACCEL_CTRL, 57643},  {AccelKey::Backspace, ACCEL_ALT, 57643},
        {AccelKey::F6, ACCEL_NONE, 57680}, {AccelKey::F6, ACCEL_SHIFT, 57681},
    };
    // The size is asserted first, so the loop below never reads past the table's entries.
    ASSERT_EQ(table->entries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(table->entries[i].key, expected[i].key) << i;
        EXPECT_EQ(table->entries[i].modifiers, expected[i].modifiers) << i;
        EXPECT_EQ(table->entries[i].command, expected[i].command) << i;
    }
}

} // namespace
