// Numeric ids of the desktop client's resources: menus, accelerator tables,
// icons and the commands that menus and keys send.
#pragma once

// Resources of the main window (menu bar, accelerators, icon, caption).
constexpr int IDR_MAINFRAME = 101;
// The tray icon's popup menu (its first submenu) and the tray icon's id.
constexpr int IDR_TRAY = 130;

// Icons.
enum IconId : int {
    IDI_APP = 101,
    IDI_ACCOUNT = 157,
    IDI_HOST = 162,
    IDI_HOST_FAILED = 163,
    IDI_GROUP = 164,
    IDI_MX_HOST_FAILED = 175,
    IDI_MX_HOST = 176,
};

// Commands, as menus and keys send them. A menu item's status-bar prompt is the
// string-table entry with its command's id.
enum CommandId : unsigned {
    ID_HOST_PROPERTIES = 121,
    ID_HELP_CONTENTS = 134,
    ID_WEB_SERVICE_HOME = 136,
    ID_WEB_FAQ = 139,
    ID_WEB_MAKER_HOME = 141,
    ID_WEB_SIGN_UP = 148,
    ID_OPTIONS = 152,
    ID_NEW_ACCOUNT = 154,
    ID_MANAGE_ACCOUNTS = 155,
    ID_RETRIEVE_HOSTS = 156,
    ID_REFRESH_HOSTS = 158,
    ID_TRAY_EXIT = 160,
    ID_TRAY_OPEN = 161,
    ID_STATUS_LOG = 170,
    ID_MANAGE_ACCOUNTS_ONLINE = 177,
    ID_CONFIGURE_HOSTS_ONLINE = 178,
    ID_INTERNET_GATEWAY = 179, // Hosts > Internet Gateway...
    // The frame's standard commands.
    ID_ABOUT = 57664,
    ID_EXIT = 57665,
    ID_TOGGLE_STATUS_BAR = 59393,
    // Edit and pane commands of the accelerator table; no window handles them.
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
};
