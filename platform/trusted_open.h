// The one way a data file or log is opened, and the locked read and delete
// built on it.
//
// Every open of a data file or log takes an advisory flock() without waiting:
// readers a shared lock, writers an exclusive one. flock() locks belong to the
// open file description, so they exclude other threads of this process as well
// as the other program.
//
// The data folder is shared with a group, and the service runs as root, so
// every open goes through OpenTrusted, which trusts nothing it finds there:
//  - the folder must pass platform::CheckFolderTrust (no other user can swap
//    it or a folder above it);
//  - the file is opened without following a symbolic link and without ever
//    blocking (a named pipe cannot hold the program up), and must then be a
//    regular file;
//  - a file read whole must not be larger than kMaxDataFileSize.
// A file that fails any of these is Refused: a load reads nothing, a save
// leaves it alone, a log line is dropped.
#pragma once

#include "platform/file_descriptor.h"
#include "platform/file_result.h"

#include <cstdint>
#include <string>

namespace platform {

// Mode of newly created data files and logs: owner and group only.
constexpr unsigned kDataFileMode = 0660;

// The largest data file or log that is read whole. The largest real file is
// hosts.dat at about 170 bytes per host: 16 MiB holds some 95 000 hosts,
// about a hundred times a large installation (an account's host list is cut
// at ten 8 KiB reads, a few thousand hosts at the very most). A hostile file
// costs at most this much, and what its pairs take once parsed.
constexpr std::uint64_t kMaxDataFileSize = 16u << 20;

// Why this thread's last open was Refused: "not using <path>: <reason>".
std::string LastRefusalReason();

// Reads the whole file under a shared lock.
FileResult ReadFileLocked(const std::string& path, std::string& contents);

// Deletes the file once no other opener holds it.
FileResult DeleteFileExclusive(const std::string& path);

// Whether a save may replace the file while it is open.
enum class Replaced { Possibly, Never };

struct OpenRequest {
    int flags;         // O_RDONLY, or O_WRONLY | O_APPEND
    int lockKind;      // LOCK_SH or LOCK_EX
    bool readWhole;    // the file is read whole: kMaxDataFileSize applies
    bool create;       // create the file (kDataFileMode) when it is missing
    Replaced replaced; // whether a save may replace the file under the open
};

// Opens the file with every check above. On Ok, out holds a descriptor that
// is locked and refers to a regular file that stands at the path (unless
// Replaced::Never, where nothing replaces the file so that is not looked at).
// Refused records LastRefusalReason and reports it once.
FileResult OpenTrusted(const std::string& path, const OpenRequest& request, CFileDescriptor& out);

} // namespace platform
