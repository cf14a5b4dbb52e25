// Appending to a log: one line at a time under an exclusive lock, through
// OpenTrusted (trusted_open.h), with the file kept open between lines.
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <string>

namespace platform {

// Appends the bytes with one write under an exclusive lock, creating the file
// (with kDataFileMode) when missing but never its folder.
FileResult AppendToFileExclusive(const std::string& path, const std::string& bytes);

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

} // namespace platform
