/*
 * Builds the client's two menus, the menu bar and the tray context menu, as nested MenuItem data,
 * using small helpers that fill in each kind of item. Both are built once, into a function-local
 * static array, on the first FindMenu call. The pointers it returns stay valid for the whole
 * program.
 */
#include "resources/menus.h"

namespace {

// A plain command: not a separator, not the default item, and no submenu.
MenuItem Command(const char* text, unsigned command) {
    return {text, command, false, false, {}};
}

// Separators carry empty text and command 0.
MenuItem Separator() {
    return {"", 0, true, false, {}};
}

// IsPopup tests only that items is non-empty, so a popup built with no items would read as a plain
// item.
MenuItem Popup(const char* text, std::vector<MenuItem> items) {
    return {text, 0, false, false, std::move(items)};
}

MenuResource MainMenu() {
    return {
        IDR_MAINFRAME,
        {
            Popup("&File",
                  {Command("&Options...", ID_OPTIONS), Separator(), Command("E&xit", ID_EXIT)}),
            Popup("&View", {Command("Status &Log", ID_STATUS_LOG), Separator(),
                            Command("&Status Bar", ID_TOGGLE_STATUS_BAR)}),
            Popup("&Accounts", {Command("&New Account...", ID_NEW_ACCOUNT),
                                Command("&Manage Accounts...", ID_MANAGE_ACCOUNTS), Separator(),
                                Command("Manage Accounts &Online", ID_MANAGE_ACCOUNTS_ONLINE)}),
            Popup("Ho&sts", {Command("&Properties...", ID_HOST_PROPERTIES), Separator(),
                             Command("&Retrieve Host Information from Server", ID_RETRIEVE_HOSTS),
                             Command("Refresh &Hosts", ID_REFRESH_HOSTS), Separator(),
                             Command("Configure Hosts &Online", ID_CONFIGURE_HOSTS_ONLINE),
                             // Added after the items of old, which keep their places.
                             Separator(), Command("Internet &Gateway...", ID_INTERNET_GATEWAY)}),
            Popup("&Help", {Command("&Contents", ID_HELP_CONTENTS),
                            Popup("On the Web",
                                  {Command("Corvex Home Page", ID_WEB_SERVICE_HOME),
                                   Command("Sign up for Corvex Services", ID_WEB_SIGN_UP),
                                   Command("Frequently Asked Questions", ID_WEB_FAQ), Separator(),
                                   Command("Olvanse Home Page", ID_WEB_MAKER_HOME)}),
                            Separator(), Command("&About Tessary...", ID_ABOUT)}),
        }};
}

// As MenuResource describes for the tray menu, the items sit inside a single popup; its items are
// what the context menu shows.
MenuResource TrayMenu() {
    MenuItem open = Command("&Open", ID_TRAY_OPEN);
    // Shown in bold, and the item a double click runs.
    open.isDefault = true;
    return {IDR_TRAY, {Popup("Tray", {open, Command("E&xit", ID_TRAY_EXIT)})}};
}

} // namespace

const MenuResource* FindMenu(int id) {
    // Built on the first call; any id other than the two listed gives nullptr.
    static const MenuResource kMenus[] = {MainMenu(), TrayMenu()};
    for (const auto& menu : kMenus)
        if (menu.id == id)
            return &menu;
    return nullptr;
}
