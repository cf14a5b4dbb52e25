#include "platform/exclusive_file.h"

#include "platform/common_folders.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    case ELOOP:  // the name is a symbolic link (O_NOFOLLOW)
    case ENXIO:  // a named pipe opened for writing that nobody reads, a socket
    case ENODEV: // a device node without a device
    case EISDIR: // a folder opened for writing
        return FileResult::Refused;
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

// True while the descriptor still refers to what stands at the path: a save
// that renamed a new file into place in the meantime makes it stale, and so
// does anything (a link, say) put in its place.
bool StillAtPath(int fd, const std::string& path) {
    struct stat opened {
    }, current{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &current) == 0 &&
           opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

enum class Replaced { Possibly, Never };

struct OpenRequest {
    int flags;         // O_RDONLY, or O_WRONLY | O_APPEND
    int lockKind;      // LOCK_SH or LOCK_EX
    bool readWhole;    // the file is read whole: kMaxDataFileSize applies
    bool create;       // create the file (kDataFileMode) when it is missing
    Replaced replaced; // whether a save may replace the file under the open
};

thread_local std::string t_lastRefusal;

FileResult Refuse(const std::string& path, const std::string& why) {
    t_lastRefusal = "not using " + path + ": " + why;
    ReportOnce("Tessary: " + t_lastRefusal);
    return FileResult::Refused;
}

// The one way a data file or log is opened; see the header. On success the
// descriptor is locked and refers to a regular file that stands at the path.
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

void SyncFolder(const std::string& folder) {
    CFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

bool IsLeftoverName(const std::string& entry, const std::string& prefix) {
    constexpr std::string::size_type kRandomPart = 6; // mkostemp's XXXXXX
    return entry.size() == prefix.size() + kRandomPart &&
           entry.compare(0, prefix.size(), prefix) == 0;
}

std::string TemporaryPrefix(const std::string& path) {
    return "." + NameOf(path) + ".";
}

// Writes the contents to a temporary file beside the path, lets prepare()
// set its owner and mode, flushes it and renames it into place.
template <typename Prepare>
FileResult WriteThenRename(const std::string& path, const std::string& contents,
                           Prepare&& prepare) {
    const std::string folder = FolderOf(path);
    std::string tempPath = folder + "/" + TemporaryPrefix(path) + "XXXXXX";
    CFileDescriptor temp(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (!temp.IsOpen())
        return ResultOfErrno(errno) == FileResult::Missing ? FileResult::Missing
                                                           : FileResult::Failed;
    // Held until the file has its final name: no clean-up takes it from us.
    ::flock(temp.Get(), LOCK_EX | LOCK_NB);
    prepare(temp.Get());
    const bool written = WriteAll(temp.Get(), contents) && ::fsync(temp.Get()) == 0;
    if (!written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return FileResult::Failed;
    }
    temp.Close();
    SyncFolder(folder);
    return FileResult::Ok;
}

} // namespace

std::string LastRefusalReason() {
    return t_lastRefusal;
}

void SleepBriefly(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

FileResult ReadFileExclusive(const std::string& path, std::string& contents) {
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

FileResult ReplaceFileAtomically(const std::string& path, const std::string& contents) {
    // Lock the stored file, when there is one, so that saves and loads of it
    // take turns; the lock goes with it when the new file replaces it.
    CFileDescriptor stored;
    FileResult opened =
        OpenTrusted(path, {O_RDONLY, LOCK_EX, false, false, Replaced::Possibly}, stored);
    if (opened != FileResult::Ok && opened != FileResult::Missing)
        return opened;

    RemoveSaveLeftovers(path);
    // Owner, group and mode come only from the regular file opened above.
    return WriteThenRename(path, contents, [&stored](int temp) {
        struct stat former {};
        if (stored.IsOpen() && ::fstat(stored.Get(), &former) == 0) {
            // Changing the owner needs privileges the desktop client lacks;
            // the group it can keep.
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

FileResult DeleteFileExclusive(const std::string& path) {
    CFileDescriptor fd;
    FileResult opened =
        OpenTrusted(path, {O_RDONLY, LOCK_EX, false, false, Replaced::Possibly}, fd);
    if (opened != FileResult::Ok)
        return opened;
    return ::unlink(path.c_str()) == 0 ? FileResult::Ok : ResultOfErrno(errno);
}

int RemoveSaveLeftovers(const std::string& path, std::chrono::seconds minAge) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    if (CheckFolderTrust(folder) != FolderTrust::Trusted)
        return 0;
    std::vector<std::string> candidates;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (IsLeftoverName(entry->d_name, prefix))
                candidates.push_back(folder + "/" + entry->d_name);
        ::closedir(dir);
    }
    int removed = 0;
    const auto now = std::chrono::system_clock::now();
    for (const auto& candidate : candidates) {
        // The lock a save holds on its temporary file makes this Busy.
        CFileDescriptor fd;
        if (OpenTrusted(candidate, {O_RDONLY, LOCK_EX, false, false, Replaced::Possibly}, fd) !=
            FileResult::Ok)
            continue;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0)
            continue;
        // Its last write: a save writes its file without a pause.
        if (now - std::chrono::system_clock::from_time_t(st.st_mtime) < minAge)
            continue;
        if (::unlink(candidate.c_str()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace platform
