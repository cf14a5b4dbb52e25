// Where machine-wide application data lives on this system, and whether a
// folder may be trusted with it.
#pragma once

#include <string>

namespace platform {

// The machine-wide application-data folder: $TESSARY_COMMON_APPDATA when set
// and not empty, else /var/lib. Created (with its parents) when missing, the
// way the Windows shell does when asked with its create flag. Never ends in '/'.
//
// Only an absolute $TESSARY_COMMON_APPDATA is honoured. A relative one is
// returned as it is but never created, and every data-file open refuses it
// (CheckFolderTrust below), so a program given one reads and writes nothing
// rather than files relative to whatever folder it was started in.
std::string GetCommonAppDataFolder();

// Like GetCommonAppDataFolder, but looks at the disk again (creating the
// folder tree when it has gone) even when the last call found it in place.
std::string EnsureCommonAppDataFolder();

// Creates one folder level with an explicit mode (not cut by the umask).
// Succeeds when the folder already exists; the result says whether it is there.
// Refuses a relative path, and creates nothing in a folder that other users
// could change (CheckFolderTrust with FolderRole::Above): a link they put
// there would lead the creation elsewhere.
bool CreateFolder(const std::string& path, unsigned mode);

// Creates the folder and whichever of its parents are missing, each with the
// mode; folders already there are left as they are. The result says whether
// the folder is there.
bool CreateFolderTree(const std::string& path, unsigned mode);

enum class FolderRole {
    DataFolder,  // the folder the files are in: its group may write it
    Above,       // a folder above it, or one a folder is created in
    ProgramFile, // a program root runs: a regular file, held to the rule of the levels above
};

enum class FolderTrust {
    Trusted, // every level exists and only its owner (root or this user) can change it
    Missing, // a level does not exist (the levels above it are trusted)
    Refused, // a level that other users could change, or a relative path
};

// Whether data files may be opened in the folder. Every level of the path is
// looked at without following a final link (a link is followed after its own
// owner and the folders above it have been looked at):
//  - every level must be owned by root or by the user this program runs as;
//  - the folder itself must not be writable by all users (its group may write:
//    the data folder is shared with the `tessary` group);
//  - every level above it must be writable only by its owner (or by the root
//    group), unless it has the sticky bit, as /tmp has, which keeps other
//    users from renaming or removing what they do not own.
// reason (when not null) gets a sentence saying what is wrong. With
// FolderRole::Above the folder itself is held to the rule of the levels above;
// with FolderRole::ProgramFile the path is a file held to that rule, so that
// only root (or this user) can change the program or swap a folder above it.
FolderTrust CheckFolderTrust(const std::string& folder, std::string* reason = nullptr,
                             FolderRole role = FolderRole::DataFolder);

// Writes the text as one line to standard error (the journal, for the
// service), once per distinct text for the life of the process.
void ReportOnce(const std::string& text);

} // namespace platform
