/*
 * Lists the folder of path for names shaped like a save's temporary file, then opens each through
 * OpenTrusted with an exclusive lock, so one a running save still holds is skipped, and unlinks
 * those not modified for minAge, counting each unlink that succeeds.
 */
#include "platform/leftover_sweep.h"

#include "platform/atomic_write.h"
#include "platform/common_folders.h"
#include "platform/trusted_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool IsLeftoverName(const std::string& entry, const std::string& prefix) {
    // A name matches only with the prefix and exactly six more characters: with prefix ".a.",
    // ".a.Qz81kP" matches, while ".a.tmp" and ".a.Qz81kP~" do not.
    constexpr std::string::size_type kRandomPart = 6; // mkostemp's XXXXXX
    return entry.size() == prefix.size() + kRandomPart &&
           entry.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int RemoveSaveLeftovers(const std::string& path, std::chrono::seconds minAge) {
    const std::string folder = FolderOf(path);
    const std::string prefix = TemporaryPrefix(path);
    if (CheckFolderTrust(folder) != FolderTrust::Trusted)
        return 0;
    // Names are gathered and the stream closed before any file is opened or unlinked; a folder
    // that cannot be opened yields 0.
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
