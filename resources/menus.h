// Menu resources of the desktop client, as plain data for the UI layer to
// turn into real menus.
#pragma once

#include "resources/resource_ids.h"

#include <string>
#include <vector>

struct MenuItem {
    // '&' marks the mnemonic ("&&" is a literal '&'); a TAB, when present,
    // separates the key text shown at the right. Empty for separators.
    std::string text;
    unsigned command = 0; // 0 for separators and submenus
    bool separator = false;
    bool isDefault = false;      // shown in bold; what a double click runs
    std::vector<MenuItem> popup; // a submenu's items; empty for other items

    bool IsPopup() const { return !popup.empty(); }
};

struct MenuResource {
    int id;
    // Menu 101: the menu bar's menus. Menu 130: one popup whose items form
    // the tray icon's context menu.
    std::vector<MenuItem> items;
};

// The menu with this resource id (IDR_MAINFRAME, IDR_TRAY), or nullptr.
// The data lives for the whole program.
const MenuResource* FindMenu(int id);
