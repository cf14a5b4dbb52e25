/*
 * Writes new contents to a locked temporary file beside the target, flushes it and renames it over
 * the target. The folder is then synced so the rename lasts. WriteFileAtomically is this path with
 * a prepare step that only sets the mode.
 */
#include "platform/atomic_write.h"

#include "platform/file_descriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Syncing the folder makes the rename itself durable. If the folder cannot be opened, that is
// ignored because the new file is already in place.
void SyncFolder(const std::string& folder) {
    CFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

} // namespace

std::string TemporaryPrefix(const std::string& path) {
    return "." + NameOf(path) + ".";
}

FileResult WriteThenRename(const std::string& path, const std::string& contents,
                           const std::function<void(int)>& prepare) {
    const std::string folder = FolderOf(path);
    // The file stays in the same folder so rename works within one file system. For example, name
    // b.conf in /a gives "/a/.b.conf.XXXXXX", and mkostemp fills in the Xs.
    std::string tempPath = folder + "/" + TemporaryPrefix(path) + "XXXXXX";
    CFileDescriptor temp(::mkostemp(tempPath.data(), O_CLOEXEC));
    // Only an errno that ResultOfErrno maps to Missing is passed on; every other error becomes
    // Failed.
    if (!temp.IsOpen())
        return ResultOfErrno(errno) == FileResult::Missing ? FileResult::Missing
                                                           : FileResult::Failed;
    // Held until the file has its final name: no clean-up takes it from us.
    ::flock(temp.Get(), LOCK_EX | LOCK_NB);
    prepare(temp.Get());
    // Flushing before the rename means the final name never points at data still unwritten after a
    // crash.
    const bool written = WriteAll(temp.Get(), contents) && ::fsync(temp.Get()) == 0;
    // On any failure the temporary file is unlinked, so the former file stays as it was.
    if (!written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return FileResult::Failed;
    }
    // Closing releases the flock, and only after the rename, so no sweep can catch the file
    // between the two.
    temp.Close();
    SyncFolder(folder);
    return FileResult::Ok;
}

FileResult WriteFileAtomically(const std::string& path, const std::string& contents,
                               unsigned mode) {
    // fchmod ignores the umask, so the file gets exactly this mode. It belongs to the caller
    // because the caller created it.
    return WriteThenRename(path, contents, [mode](int temp) { ::fchmod(temp, mode); });
}

} // namespace platform
