// String tables of the two programs, looked up by id.
//
// Both programs carry the status texts (the service's differ in their final
// punctuation) and the socket error texts; the desktop client carries its
// user-interface texts too. Each program selects its table once at start.
#pragma once

#include <string>

enum class StringTableKind { Desktop, Service };

void SelectStringTable(StringTableKind kind);
StringTableKind SelectedStringTable();

// The text of the id in the selected table, or "" when it has none.
std::string LoadResString(unsigned id);
std::string LoadResString(StringTableKind kind, unsigned id);

// The application name (57344): the Run value's name and the service's name.
constexpr unsigned IDS_APP_NAME = 57344;

// Desktop client only.
constexpr unsigned IDS_STARTUP_FAILED = 100;     // start-up cannot go on
constexpr unsigned IDS_MAIN_CAPTION = 101;       // main window caption, tray tooltip
constexpr unsigned IDS_IDLE = 57345;             // status bar between messages
constexpr unsigned IDS_ENTER_INTEGER = 61712;    // a field needs an integer
constexpr unsigned IDS_ENTER_INTEGER_IN = 61714; // ... between %1 and %2
constexpr unsigned IDS_HOSTS_NOT_UPDATED = 61500; // tray notification after a run
constexpr unsigned IDS_RETRY_PENDING = 420;       // status bar and tooltip: when the retry comes
constexpr unsigned IDS_STARTUP_NO_ANSWER = 480;   // a display is named but did not answer
constexpr unsigned IDS_INSTALL_CANCELLED = 481;   // the service install: why it failed
constexpr unsigned IDS_INSTALL_NOT_PERMITTED = 482;
constexpr unsigned IDS_INSTALL_NO_SYSTEMD = 483;
constexpr unsigned IDS_INSTALL_UNTRUSTED = 484;   // %1 the program folder
constexpr unsigned IDS_INSTALL_FAILED = 485;
constexpr unsigned IDS_INSTALL_GOING_ON = 486;    // follows each of the above
constexpr unsigned IDS_INSTALLING_SERVICE = 487;  // status bar while systemd works
constexpr unsigned IDS_REMOVING_SERVICE = 488;
constexpr unsigned IDS_RESTARTING_SERVICE = 489;
constexpr unsigned IDS_DATA_FOLDER_UNUSABLE = 490; // %1 the folder, %2 the user
constexpr unsigned IDS_WELCOME_NOT_STORED = 491;   // last welcome page, nothing stored
constexpr unsigned IDS_GATEWAY_EXTERNAL_ADDRESS = 400; // gateway dialog, under the model name
// Menu items' status-bar prompts are under their command ids (CommandId).
