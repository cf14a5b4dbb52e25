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
constexpr unsigned IDS_STARTUP_FAILED = 100;           // start-up cannot go on
constexpr unsigned IDS_MAIN_CAPTION = 101;             // main window caption, tray tooltip
constexpr unsigned IDS_IDLE = 57345;                   // status bar between messages
constexpr unsigned IDS_ENTER_INTEGER = 61712;          // a field needs an integer
constexpr unsigned IDS_ENTER_INTEGER_IN = 61714;       // ... between %1 and %2
constexpr unsigned IDS_HOSTS_NOT_UPDATED = 61500;      // tray notification after a run
constexpr unsigned IDS_GATEWAY_EXTERNAL_ADDRESS = 400; // gateway dialog, under the model name
// Menu items' status-bar prompts are under their command ids (CommandId).
