#include "platform/common_folders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kDefaultCommonAppData = "/var/lib";
constexpr unsigned kAppDataMode = 0755;
// Links within links: more than this and the path is not looked at further.
constexpr int kMaxLinkDepth = 8;

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string ConfiguredFolder() {
    const char* overridden = std::getenv("TESSARY_COMMON_APPDATA");
    std::string folder =
        (overridden != nullptr && *overridden != '\0') ? overridden : kDefaultCommonAppData;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!IsAbsolute(folder))
        ReportOnce("Tessary: TESSARY_COMMON_APPDATA is not an absolute path (\"" + folder +
                   "\"): no data folder is used, nothing is read or written");
    return folder;
}

std::mutex g_ensuredMutex;
std::string g_lastEnsured;

std::string OwnerText(uid_t uid) {
    return "user " + std::to_string(uid);
}

// Checks one level that exists and is not a link, held to the rule of its role.
FolderTrust CheckLevel(const std::string& path, const struct stat& st, FolderRole role,
                       std::string& reason) {
    const uid_t self = ::geteuid();
    if (role == FolderRole::ProgramFile ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) {
        reason = path + (role == FolderRole::ProgramFile ? " is not a file" : " is not a folder");
        return FolderTrust::Refused;
    }
    if (st.st_uid != 0 && st.st_uid != self) {
        reason = path + " belongs to " + OwnerText(st.st_uid) + ", not to root" +
                 (self != 0 ? " or " + OwnerText(self) : std::string());
        return FolderTrust::Refused;
    }
    if (role == FolderRole::DataFolder) {
        if (st.st_mode & S_IWOTH) {
            reason = path + " is writable by all users";
            return FolderTrust::Refused;
        }
        return FolderTrust::Trusted;
    }
    const bool othersMayWrite =
        (st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != 0);
    if (othersMayWrite && (st.st_mode & S_ISVTX) == 0) {
        reason = path + " is writable by users other than its owner";
        return FolderTrust::Refused;
    }
    return FolderTrust::Trusted;
}

// Checks every level of the path: the levels above it as folders above, the
// path itself by its role.
FolderTrust CheckPath(const std::string& folder, FolderRole role, int depth, std::string& reason) {
    if (!IsAbsolute(folder)) {
        reason = "\"" + folder + "\" is not an absolute path";
        return FolderTrust::Refused;
    }
    if (depth > kMaxLinkDepth) {
        reason = folder + " goes through too many links";
        return FolderTrust::Refused;
    }
    std::string::size_type end = 0;
    for (;;) {
        // The levels: "/", then each prefix ending before a '/', then the folder.
        const std::string level = end == 0 ? "/" : folder.substr(0, end);
        const bool last = end == folder.size() || folder == "/";
        const FolderRole levelRole = last ? role : FolderRole::Above;
        struct stat st {};
        if (::lstat(level.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return FolderTrust::Missing;
            reason = level + ": " + std::strerror(errno);
            return FolderTrust::Refused;
        }
        FolderTrust trust;
        if (S_ISLNK(st.st_mode)) {
            // Only who may write the folder holding the link (looked at
            // already) can replace it; its target, and the folders above the
            // target, are looked at as this level would be.
            if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
                reason = level + " is a link that belongs to " + OwnerText(st.st_uid);
                return FolderTrust::Refused;
            }
            char resolved[PATH_MAX];
            if (::realpath(level.c_str(), resolved) == nullptr) {
                if (errno == ENOENT || errno == ENOTDIR)
                    return FolderTrust::Missing;
                reason = level + ": " + std::strerror(errno);
                return FolderTrust::Refused;
            }
            trust = CheckPath(resolved, levelRole, depth + 1, reason);
        } else {
            trust = CheckLevel(level, st, levelRole, reason);
        }
        if (trust != FolderTrust::Trusted || last)
            return trust;
        end = folder.find('/', end + 1);
        if (end == std::string::npos)
            end = folder.size();
    }
}

} // namespace

bool CreateFolderTree(const std::string& path, unsigned mode) {
    if (!IsAbsolute(path))
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true; // the usual case: one look, no creation attempts
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        CreateFolder(path.substr(0, slash), mode);
    return CreateFolder(path, mode);
}

bool CreateFolder(const std::string& path, unsigned mode) {
    if (!IsAbsolute(path))
        return false;
    const std::string::size_type slash = path.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    std::string reason;
    if (CheckFolderTrust(parent, &reason, FolderRole::Above) != FolderTrust::Trusted) {
        if (!reason.empty())
            ReportOnce("Tessary: not creating " + path + ": " + reason);
        return false;
    }
    if (::mkdir(path.c_str(), mode) == 0) {
        // mkdir's mode is cut by the umask; the data folder's group bits matter.
        ::chmod(path.c_str(), mode);
        return true;
    }
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string GetCommonAppDataFolder() {
    const std::string folder = ConfiguredFolder();
    // Every log line asks for the folder: look at the disk only when the
    // answer differs from the last one.
    std::lock_guard lock(g_ensuredMutex);
    if (folder != g_lastEnsured) {
        CreateFolderTree(folder, kAppDataMode);
        g_lastEnsured = folder;
    }
    return folder;
}

std::string EnsureCommonAppDataFolder() {
    const std::string folder = ConfiguredFolder();
    std::lock_guard lock(g_ensuredMutex);
    CreateFolderTree(folder, kAppDataMode);
    g_lastEnsured = folder;
    return folder;
}

FolderTrust CheckFolderTrust(const std::string& folder, std::string* reason, FolderRole role) {
    std::string why;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const FolderTrust trust = CheckPath(path, role, 0, why);
    if (reason != nullptr)
        *reason = trust == FolderTrust::Refused ? why : std::string();
    return trust;
}

void ReportOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard lock(mutex);
    if (!reported.insert(text).second)
        return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace platform
