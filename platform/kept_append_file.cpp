#include "platform/kept_append_file.h"

#include "platform/trusted_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileResult AppendToFileExclusive(const std::string& path, const std::string& bytes) {
    return CKeptAppendFile(path).Append(bytes);
}

CKeptAppendFile::CKeptAppendFile(std::string path) : m_path(std::move(path)) {}

CKeptAppendFile::~CKeptAppendFile() {
    Close();
}

void CKeptAppendFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CKeptAppendFile::StillAtPath() const {
    struct stat current {};
    return ::lstat(m_path.c_str(), &current) == 0 && current.st_dev == m_dev &&
           current.st_ino == m_ino;
}

FileResult CKeptAppendFile::Append(const std::string& bytes) {
    if (m_fd >= 0) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            return ResultOfErrno(errno);
        // Deleting a log takes this lock too: once we hold it, a delete has
        // either happened (and shows at the path) or waits for our line.
        if (!StillAtPath())
            Close(); // dropping the lock with it; opened again below
    }
    if (m_fd < 0) {
        // Logs are appended to or deleted, never replaced; a line that meets
        // a log deleted under it belonged to the run that is being cleared away.
        CFileDescriptor fd;
        FileResult opened =
            OpenTrusted(m_path, {O_WRONLY | O_APPEND, LOCK_EX, false, true, Replaced::Never}, fd);
        if (opened != FileResult::Ok)
            return opened;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            return FileResult::Failed;
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_fd = fd.Release();
    }
    const bool written = WriteAll(m_fd, bytes);
    ::flock(m_fd, LOCK_UN);
    return written ? FileResult::Ok : FileResult::Failed;
}

} // namespace platform
