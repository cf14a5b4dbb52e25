// Whole-file access with the exclusivity the data files and logs rely on.
//
// Every open of a data file or log takes an advisory flock() without waiting:
// readers a shared lock, writers an exclusive one. flock() locks belong to the
// open file description, so they exclude other threads of this process as well
// as the other program. A save never writes into the stored file: it writes a
// temporary file in the same folder, flushes it to disk and renames it into
// place, so an interrupted save leaves the former file whole.
#pragma once

#include <chrono>
#include <string>

namespace platform {

enum class FileResult {
    Ok,
    Missing, // the file (or its folder) does not exist
    Busy,    // another opener holds the file right now
    Failed,  // any other error (no rights, disk full, ...)
};

// Mode of newly created data files and logs: owner and group only.
constexpr unsigned kDataFileMode = 0660;

// Reads the whole file under a shared lock.
FileResult ReadFileExclusive(const std::string& path, std::string& contents);

// Replaces the file's contents atomically under an exclusive lock on the
// stored file. An existing file keeps its owner, group and mode.
FileResult ReplaceFileAtomically(const std::string& path, const std::string& contents);

// Replaces a file that other programs read (a unit file, a desktop entry)
// the same atomic way, as a file of exactly this mode owned by the caller.
// Takes no lock: those programs take none.
FileResult WriteFileAtomically(const std::string& path, const std::string& contents, unsigned mode);

// Appends the bytes with one write under an exclusive lock, creating the file
// when missing but never its folder.
FileResult AppendToFileExclusive(const std::string& path, const std::string& bytes);

// Deletes the file once no other opener holds it.
FileResult DeleteFileExclusive(const std::string& path);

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
