#include "platform/atomic_save.h"

#include "platform/atomic_write.h"
#include "platform/leftover_sweep.h"
#include "platform/trusted_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

} // namespace platform
