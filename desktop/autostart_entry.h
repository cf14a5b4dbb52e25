// Starting the client at log-on: an XDG autostart entry, which the desktop
// session reads when the user logs on. Each entry is named after a value
// name, holds one program path and is written and deleted whole.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset), or with the
// machine-wide flag the first folder of $XDG_CONFIG_DIRS (/etc/xdg when
// unset) and /autostart. Relative folders in the variables are ignored, as
// the XDG rules ask. "" when there is no home folder to be found.
std::string AutostartFolder(bool machineWide);

// <folder>/<name>.desktop.
std::string AutostartEntryPath(const std::string& name, bool machineWide);

// The Exec value that starts exactly this program, quoted and escaped by the
// desktop entry rules; "" for a path that no entry can hold (not absolute,
// holding a control character, or not UTF-8).
std::string DesktopExecValue(const std::string& programPath);

// Writes the entry that starts the program at log-on, atomically, creating
// the autostart folder when missing. True only when the entry was written.
bool WriteRunValue(const std::string& name, const std::string& programPath, bool machineWide);

// The switch the entry of the running program starts it with: the client
// starts in the tray when the desktop has one.
inline constexpr char kAutostartSwitch[] = "--in-tray";

// The entry of the running program, named after the application: started
// with kAutostartSwitch, and showing the application's icon.
bool WriteRunValueForThisProgram();

// Deletes the entry. False, and nothing changes, when there is none.
bool DeleteRunValue(const std::string& name, bool machineWide);

// DeleteRunValue for the entry WriteRunValueForThisProgram writes.
bool DeleteRunValueForThisProgram();
