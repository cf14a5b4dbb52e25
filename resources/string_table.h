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
