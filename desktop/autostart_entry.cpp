#include "desktop/autostart_entry.h"

#include "platform/common_folders.h"
#include "platform/atomic_write.h"
#include "platform/program_paths.h"
#include "resources/string_table.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kEntryMode = 0644;
// Folders the XDG rules have us create are private to the user; the
// machine-wide one is read by every user's session.
constexpr unsigned kUserFolderMode = 0700;
constexpr unsigned kMachineFolderMode = 0755;

constexpr const char* kAutostartSubfolder = "/autostart";
constexpr const char* kDefaultMachineConfig = "/etc/xdg";

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string HomeFolder() {
    std::string home = Variable("HOME");
    if (IsAbsolute(home))
        return home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && IsAbsolute(found->pw_dir))
        return found->pw_dir;
    return std::string();
}

std::string UserConfigFolder() {
    std::string configHome = Variable("XDG_CONFIG_HOME");
    if (IsAbsolute(configHome))
        return configHome;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

std::string MachineConfigFolder() {
    const std::string dirs = Variable("XDG_CONFIG_DIRS");
    std::string::size_type start = 0;
    while (start <= dirs.size()) {
        auto colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        std::string folder = dirs.substr(start, colon - start);
        if (IsAbsolute(folder))
            return folder;
        start = colon + 1;
    }
    return kDefaultMachineConfig;
}

// A value of type string: a backslash is the one character our values hold
// that needs an escape there (control characters are refused earlier).
std::string EscapedStringValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A name that makes one file in the autostart folder and one line of text.
bool UsableValueName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        !platform::IsUtf8(name))
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

std::string ApplicationName() {
    return LoadResString(IDS_APP_NAME);
}

} // namespace

std::string AutostartFolder(bool machineWide) {
    const std::string config = machineWide ? MachineConfigFolder() : UserConfigFolder();
    return config.empty() ? std::string() : config + kAutostartSubfolder;
}

std::string AutostartEntryPath(const std::string& name, bool machineWide) {
    const std::string folder = AutostartFolder(machineWide);
    return folder.empty() ? std::string() : folder + "/" + name + ".desktop";
}

std::string DesktopExecValue(const std::string& programPath) {
    if (!platform::UsableProgramPath(programPath) || !platform::IsUtf8(programPath))
        return std::string();
    // One quoted argument: '"', '`', '$' and '\' escaped by a backslash, and
    // '%' doubled so that it is no field code. The string-value escape of
    // the backslashes comes on top.
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return EscapedStringValue(quoted);
}

namespace {

// The entry; the switch (one word, nothing to quote) follows the program, and
// an icon name, when given, lets the session show the application's icon.
bool WriteEntry(const std::string& name, const std::string& programPath, const char* programSwitch,
                const char* icon, bool machineWide) {
    const std::string exec = DesktopExecValue(programPath);
    const std::string folder = AutostartFolder(machineWide);
    if (exec.empty() || folder.empty() || !UsableValueName(name))
        return false;
    if (!platform::CreateFolderTree(folder, machineWide ? kMachineFolderMode : kUserFolderMode))
        return false;
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + EscapedStringValue(name) + "\n";
    entry +=
        "Exec=" + exec + (programSwitch != nullptr ? std::string(" ") + programSwitch : "") + "\n";
    if (icon != nullptr)
        entry += std::string("Icon=") + icon + "\n";
    return platform::WriteFileAtomically(folder + "/" + name + ".desktop", entry, kEntryMode) ==
           platform::FileResult::Ok;
}

} // namespace

bool WriteRunValue(const std::string& name, const std::string& programPath, bool machineWide) {
    return WriteEntry(name, programPath, nullptr, nullptr, machineWide);
}

bool WriteRunValueForThisProgram() {
    // Started at log-in, the client goes to the tray when there is one.
    return WriteEntry(ApplicationName(), platform::OwnProgramPath(), kAutostartSwitch,
                      TESSARY_APP_ID, false);
}

bool DeleteRunValue(const std::string& name, bool machineWide) {
    if (!UsableValueName(name))
        return false;
    const std::string path = AutostartEntryPath(name, machineWide);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool DeleteRunValueForThisProgram() {
    return DeleteRunValue(ApplicationName(), false);
}
