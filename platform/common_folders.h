// Where machine-wide application data lives on this system.
#pragma once

#include <string>

namespace platform {

// The machine-wide application-data folder: $TESSARY_COMMON_APPDATA when set
// and not empty, else /var/lib. Created (with its parents) when missing, the
// way the Windows shell does when asked with its create flag. Never ends in '/'.
std::string GetCommonAppDataFolder();

// Creates one folder level with an explicit mode (not cut by the umask).
// Succeeds when the folder already exists; the result says whether it is there.
bool CreateFolder(const std::string& path, unsigned mode);

// Creates the folder and whichever of its parents are missing, each with the
// mode; folders already there are left as they are. The result says whether
// the folder is there.
bool CreateFolderTree(const std::string& path, unsigned mode);

} // namespace platform
