#include "platform/exclusive_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Owns one descriptor; closing it also drops its flock().
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close() { Reset(-1); }
    void Reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

FileResult ResultOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileResult::Missing;
    case EWOULDBLOCK:
        return FileResult::Busy;
    default:
        return FileResult::Failed;
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::string::size_type done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::string::size_type>(n);
    }
    return true;
}

// True while the descriptor still refers to the file that stands at the path:
// a save that renamed a new file into place in the meantime makes it stale.
bool StillAtPath(int fd, const std::string& path) {
    struct stat opened {
    }, current{};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &current) == 0 &&
           opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

enum class Replaced { Possibly, Never };

// Opens and locks the file that currently stands at the path. A file that a
// save may have replaced since the open is opened again.
FileResult OpenLocked(const std::string& path, int flags, int lockKind, CFileDescriptor& out,
                      Replaced replaced = Replaced::Possibly) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        CFileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC, kDataFileMode));
        if (!fd.IsOpen())
            return ResultOfErrno(errno);
        if (::flock(fd.Get(), lockKind | LOCK_NB) != 0)
            return ResultOfErrno(errno);
        if (replaced == Replaced::Never || StillAtPath(fd.Get(), path)) {
            out.Reset(fd.Release());
            return FileResult::Ok;
        }
    }
    return FileResult::Busy;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder) {
    CFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

// Writes the contents to a temporary file beside the path, lets prepare()
// set its owner and mode, flushes it and renames it into place.
template <typename Prepare>
FileResult WriteThenRename(const std::string& path, const std::string& contents,
                           Prepare&& prepare) {
    const std::string folder = FolderOf(path);
    std::string tempPath = folder + "/." + NameOf(path) + ".XXXXXX";
    CFileDescriptor temp(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!temp.IsOpen())
        return ResultOfErrno(errno) == FileResult::Missing ? FileResult::Missing
                                                           : FileResult::Failed;
    prepare(temp.Get());
    bool written = WriteAll(temp.Get(), contents) && ::fsync(temp.Get()) == 0;
    temp.Close();
    if (!written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return FileResult::Failed;
    }
    SyncFolder(folder);
    return FileResult::Ok;
}

} // namespace

void SleepBriefly(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

FileResult ReadFileExclusive(const std::string& path, std::string& contents) {
    contents.clear();
    CFileDescriptor fd;
    FileResult opened = OpenLocked(path, O_RDONLY, LOCK_SH, fd);
    if (opened != FileResult::Ok)
        return opened;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            return FileResult::Ok;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileResult::Failed;
        }
        contents.append(buffer, static_cast<std::string::size_type>(n));
    }
}

FileResult ReplaceFileAtomically(const std::string& path, const std::string& contents) {
    // Lock the stored file, when there is one, so that saves and loads of it
    // take turns; the lock goes with it when the new file replaces it.
    CFileDescriptor stored;
    FileResult opened = OpenLocked(path, O_RDONLY, LOCK_EX, stored);
    if (opened != FileResult::Ok && opened != FileResult::Missing)
        return opened;

    return WriteThenRename(path, contents, [&stored](int temp) {
        struct stat former {};
        if (stored.IsOpen() && ::fstat(stored.Get(), &former) == 0) {
            // Keep the stored file's owner and mode. Changing the owner needs
            // privileges the desktop client lacks; the group it can keep.
            if (::fchown(temp, former.st_uid, former.st_gid) != 0)
                (void)!::fchown(temp, static_cast<uid_t>(-1), former.st_gid);
            ::fchmod(temp, former.st_mode & 07777);
        } else {
            ::fchmod(temp, kDataFileMode);
        }
    });
}

FileResult WriteFileAtomically(const std::string& path, const std::string& contents,
                               unsigned mode) {
    return WriteThenRename(path, contents, [mode](int temp) { ::fchmod(temp, mode); });
}

FileResult AppendToFileExclusive(const std::string& path, const std::string& bytes) {
    // Logs are appended to or deleted, never replaced; a line that meets a
    // log deleted under it belonged to the run that is being cleared away.
    CFileDescriptor fd;
    FileResult opened =
        OpenLocked(path, O_WRONLY | O_APPEND | O_CREAT, LOCK_EX, fd, Replaced::Never);
    if (opened != FileResult::Ok)
        return opened;
    return WriteAll(fd.Get(), bytes) ? FileResult::Ok : FileResult::Failed;
}

FileResult DeleteFileExclusive(const std::string& path) {
    CFileDescriptor fd;
    FileResult opened = OpenLocked(path, O_RDONLY, LOCK_EX, fd);
    if (opened != FileResult::Ok)
        return opened;
    return ::unlink(path.c_str()) == 0 ? FileResult::Ok : ResultOfErrno(errno);
}

} // namespace platform
