// Whole-file access with the exclusivity the data files and logs rely on.
//
// Every open of a data file or log takes an advisory flock() without waiting:
// readers a shared lock, writers an exclusive one. flock() locks belong to the
// open file description, so they exclude other threads of this process as well
// as the other program. A save never writes into the stored file: it writes a
// temporary file in the same folder, flushes it to disk and renames it into
// place, so an interrupted save leaves the former file whole.
//
// The data folder is shared with a group, and the service runs as root, so
// every open goes through one helper that trusts nothing it finds there:
//  - the folder must pass platform::CheckFolderTrust (no other user can swap
//    it or a folder above it);
//  - the file is opened without following a symbolic link and without ever
//    blocking (a named pipe cannot hold the program up), and must then be a
//    regular file;
//  - a file read whole must not be larger than kMaxDataFileSize.
// A file that fails any of these is Refused: a load reads nothing, a save
// leaves it alone, a log line is dropped.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

enum class FileResult {
    Ok,
    Missing, // the file (or its folder) does not exist
    Busy,    // another opener holds the file right now
    Failed,  // any other error (no rights, disk full, ...)
    Refused, // not a file to trust: a link, a pipe or other non-regular file,
             // one too large to read, or one in a folder others may change
};

// Mode of newly created data files and logs: owner and group only.
constexpr unsigned kDataFileMode = 0660;

// The largest data file or log that is read whole. The largest real file is
// hosts.dat at about 170 bytes per host: 16 MiB holds some 95 000 hosts,
// about a hundred times a large installation (an account's host list is cut
// at ten 8 KiB reads, a few thousand hosts at the very most). A hostile file
// costs at most this much, and what its pairs take once parsed.
constexpr std::uint64_t kMaxDataFileSize = 16u << 20;

// A temporary file of a save that nobody holds is a leftover once it has not
// changed for this long; see RemoveSaveLeftovers.
constexpr std::chrono::seconds kLeftoverAge{60};

// Why this thread's last open was Refused: "not using <path>: <reason>".
std::string LastRefusalReason();

// Reads the whole file under a shared lock.
FileResult ReadFileExclusive(const std::string& path, std::string& contents);

// Replaces the file's contents atomically under an exclusive lock on the
// stored file. An existing file keeps its owner, group and mode; a new one
// gets kDataFileMode. Removes leftovers of earlier saves of the file first.
FileResult ReplaceFileAtomically(const std::string& path, const std::string& contents);

// Replaces a file that other programs read (a unit file, a desktop entry)
// the same atomic way, as a file of exactly this mode owned by the caller.
// Takes no lock: those programs take none.
FileResult WriteFileAtomically(const std::string& path, const std::string& contents, unsigned mode);

// Appends the bytes with one write under an exclusive lock, creating the file
// (with kDataFileMode) when missing but never its folder.
FileResult AppendToFileExclusive(const std::string& path, const std::string& bytes);

// Deletes the file once no other opener holds it.
FileResult DeleteFileExclusive(const std::string& path);

// A log appended to many times in a row, kept open between the appends so
// that a line costs a lock, a look at the path, a write and an unlock instead
// of a whole open. Each Append holds the exclusive lock only while it writes,
// as AppendToFileExclusive does, so other openers take turns with it as
// before. A log that another opener deleted (or anything put in its place)
// meanwhile is noticed under the lock by comparing the path with the open
// file, and opened again through every check of AppendToFileExclusive; so no
// line goes to a file that is no longer the log. Not thread-safe.
class CKeptAppendFile {
public:
    explicit CKeptAppendFile(std::string path);
    ~CKeptAppendFile();
    CKeptAppendFile(const CKeptAppendFile&) = delete;
    CKeptAppendFile& operator=(const CKeptAppendFile&) = delete;

    const std::string& Path() const { return m_path; }
    // Same results as AppendToFileExclusive.
    FileResult Append(const std::string& bytes);

private:
    bool StillAtPath() const;
    void Close();

    std::string m_path;
    int m_fd = -1;           // unlocked between appends
    std::uint64_t m_dev = 0; // what m_fd refers to
    std::uint64_t m_ino = 0;
};

// Removes the temporary files that interrupted saves of the file left in its
// folder (".<name>.XXXXXX"). A save holds an exclusive lock on its temporary
// file from the moment it is created until it has been renamed into place, so
// only one nobody holds is removed; and only once it has not changed for
// minAge, which covers the instant between a save creating its file and
// locking it. Links and other non-regular files are left alone. Returns how
// many were removed.
int RemoveSaveLeftovers(const std::string& path, std::chrono::seconds minAge = kLeftoverAge);

// Runs attempt() until it gives something other than Busy or the budget is spent.
template <typename Attempt>
FileResult RetryWhileBusy(Attempt&& attempt, std::chrono::milliseconds budget);

void SleepBriefly(std::chrono::milliseconds duration);

template <typename Attempt>
FileResult RetryWhileBusy(Attempt&& attempt, std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        FileResult result = attempt();
        if (result != FileResult::Busy || std::chrono::steady_clock::now() >= deadline)
            return result;
        SleepBriefly(std::chrono::milliseconds(2));
    }
}

} // namespace platform
