#include "platform/common_folders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr const char* kDefaultCommonAppData = "/var/lib";
constexpr unsigned kAppDataMode = 0755;

} // namespace

bool CreateFolderTree(const std::string& path, unsigned mode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true; // the usual case: one look, no creation attempts
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        CreateFolder(path.substr(0, slash), mode);
    return CreateFolder(path, mode);
}

bool CreateFolder(const std::string& path, unsigned mode) {
    if (::mkdir(path.c_str(), mode) == 0) {
        // mkdir's mode is cut by the umask; the data folder's group bits matter.
        ::chmod(path.c_str(), mode);
        return true;
    }
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetCommonAppDataFolder() {
    const char* overridden = std::getenv("TESSARY_COMMON_APPDATA");
    std::string folder =
        (overridden != nullptr && *overridden != '\0') ? overridden : kDefaultCommonAppData;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Every log line asks for the folder: look at the disk only when the
    // answer differs from the last one.
    static std::mutex mutex;
    static std::string lastEnsured;
    std::lock_guard lock(mutex);
    if (folder != lastEnsured) {
        CreateFolderTree(folder, kAppDataMode);
        lastEnsured = folder;
    }
    return folder;
}

} // namespace platform
