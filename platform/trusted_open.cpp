#include "platform/trusted_open.h"

#include "platform/common_folders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// True while the descriptor still refers to what stands at the path: a save
// that renamed a new file into place in the meantime makes it stale, and so
// does anything (a link, say) put in its place.
bool StillAtPath(int fd, const std::string& path) {
    struct stat opened {
    }, current{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &current) == 0 &&
           opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

thread_local std::string t_lastRefusal;

FileResult Refuse(const std::string& path, const std::string& why) {
    t_lastRefusal = "not using " + path + ": " + why;
    ReportOnce("Tessary: " + t_lastRefusal);
    return FileResult::Refused;
}

} // namespace

FileResult OpenTrusted(const std::string& path, const OpenRequest& request, CFileDescriptor& out) {
    std::string reason;
    switch (CheckFolderTrust(FolderOf(path), &reason)) {
    case FolderTrust::Trusted:
        break;
    case FolderTrust::Missing:
        return FileResult::Missing;
    case FolderTrust::Refused:
        return Refuse(FolderOf(path), reason);
    }
    // Never follow a link, never wait for a pipe's other end, never take a
    // terminal as the controlling one.
    const int safety = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    for (int attempt = 0; attempt < 16; ++attempt) {
        CFileDescriptor fd(::open(path.c_str(), request.flags | safety));
        if (!fd.IsOpen() && errno == ENOENT && request.create) {
            // O_EXCL: a name that appeared meanwhile (a link, too) is not ours.
            fd.Reset(
                ::open(path.c_str(), request.flags | safety | O_CREAT | O_EXCL, kDataFileMode));
            if (!fd.IsOpen() && errno == EEXIST)
                continue;
            if (fd.IsOpen())
                ::fchmod(fd.Get(), kDataFileMode); // the umask cut the mode
        }
        if (!fd.IsOpen()) {
            const int error = errno;
            const FileResult result = ResultOfErrno(error);
            if (result == FileResult::Refused)
                return Refuse(path, error == ELOOP ? "it is a symbolic link"
                                                   : "it is not a regular file");
            return result;
        }
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            return FileResult::Failed;
        if (!S_ISREG(st.st_mode))
            return Refuse(path, "it is not a regular file");
        if (request.readWhole && static_cast<std::uint64_t>(st.st_size) > kMaxDataFileSize)
            return Refuse(path, "it is larger than " + std::to_string(kMaxDataFileSize) + " bytes");
        if (::flock(fd.Get(), request.lockKind | LOCK_NB) != 0)
            return ResultOfErrno(errno);
        if (request.replaced == Replaced::Never || StillAtPath(fd.Get(), path)) {
            out.Reset(fd.Release());
            return FileResult::Ok;
        }
    }
    return FileResult::Busy;
}

std::string LastRefusalReason() {
    return t_lastRefusal;
}

FileResult ReadFileLocked(const std::string& path, std::string& contents) {
    contents.clear();
    CFileDescriptor fd;
    FileResult opened = OpenTrusted(path, {O_RDONLY, LOCK_SH, true, false, Replaced::Possibly}, fd);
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
            contents.clear();
            return FileResult::Failed;
        }
        // A file that grows while it is read is held to the same limit.
        if (contents.size() + static_cast<std::string::size_type>(n) > kMaxDataFileSize) {
            contents.clear();
            return Refuse(path, "it is larger than " + std::to_string(kMaxDataFileSize) + " bytes");
        }
        contents.append(buffer, static_cast<std::string::size_type>(n));
    }
}

FileResult DeleteFileExclusive(const std::string& path) {
    CFileDescriptor fd;
    FileResult opened =
        OpenTrusted(path, {O_RDONLY, LOCK_EX, false, false, Replaced::Possibly}, fd);
    if (opened != FileResult::Ok)
        return opened;
    return ::unlink(path.c_str()) == 0 ? FileResult::Ok : ResultOfErrno(errno);
}

} // namespace platform
