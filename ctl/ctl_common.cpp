/*
 * Shared helpers for the tessaryctl commands: messages on standard error, a small option parser,
 * checks on the data folder's access rights with advice about the tessary group, loading the three
 * data files, and restarting the service after a change. A command normally parses its arguments
 * with ParseCommandLine, then calls CheckDataFolderAccess and LoadData before it touches the data.
 * After a save it either reports the failure through SaveFailed or ends with
 * RestartServiceIfRunning, whose result becomes its exit status. PrintColumns lays out the tables
 * that the list commands print.
 */
#include "ctl/ctl_common.h"

#include "config/settings_file.h"
#include "service_control/systemd_access.h"
#include "service/service_unit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kGroupName = "tessary";

// Falls back to the numeric user id when the password database has no entry for it.
std::string UserName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? user->pw_name : std::to_string(::geteuid());
}

// Reads only the member list of the group's database entry, so a user whose primary group this is
// will not be found here.
bool ListedInGroup(const group& g, const std::string& user) {
    for (char** member = g.gr_mem; member != nullptr && *member != nullptr; ++member)
        if (user == *member)
            return true;
    return false;
}

// Checks the effective group first, then the supplementary groups: the first getgroups call gives
// their count and the second fills the vector. A failing call returns a negative count, which is
// read as no groups.
bool ProcessHasGroup(gid_t gid) {
    if (::getegid() == gid)
        return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), gid) !=
           groups.begin() + std::max(count, 0);
}

// What a user who may not use the folder is to do.
std::string GroupHint() {
    const std::string user = UserName();
    const group* g = ::getgrnam(kGroupName);
    if (g == nullptr)
        return "it is shared with the group " + std::string(kGroupName) +
               ", which this machine does not have (is the package installed?); run as root";
    if (ListedInGroup(*g, user) && !ProcessHasGroup(g->gr_gid))
        return "you were added to the group " + std::string(kGroupName) +
               " after this log-in began: log in again (or run `newgrp " + kGroupName + "`)";
    return "members of the group " + std::string(kGroupName) +
           " may; add yourself with `sudo usermod -aG " + kGroupName + " " + user +
           "` and log in again (a new group counts from the next log-in), or run as root";
}

} // namespace

void PrintError(const std::string& message) {
    std::fprintf(stderr, "tessaryctl: %s\n", message.c_str());
}

int UsageError(const std::string& message) {
    PrintError(message + " (see tessaryctl --help)");
    return kExitUsage;
}

bool CCommandLine::Has(const std::string& option) const {
    return Value(option) != nullptr;
}

// Scans every option and keeps the last match, so "--port 80 --port 90" gives 90; Has is true
// exactly when this is non-null.
const std::string* CCommandLine::Value(const std::string& option) const {
    const std::string* found = nullptr;
    for (const auto& [name, value] : options)
        if (name == option)
            found = &value; // the last one counts
    return found;
}

// Appends to line without clearing it. A lone "-", anything not starting with '-', and everything
// after "--" are positional. A spec ending in '=' takes a value and an exact spec is a flag. A
// value option without '=' takes the next argument whatever it is, so "--port --server" gives the
// port the value "--server".
bool ParseCommandLine(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& optionSpecs, CCommandLine& line,
                      std::string& error) {
    bool optionsEnd = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
            line.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const bool takesValue =
            std::find(optionSpecs.begin(), optionSpecs.end(), name + "=") != optionSpecs.end();
        const bool isFlag =
            std::find(optionSpecs.begin(), optionSpecs.end(), name) != optionSpecs.end();
        if (!takesValue && !isFlag) {
            error = "unknown option " + name;
            return false;
        }
        if (isFlag) {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
            line.options.emplace_back(name, std::string());
        } else if (equals != std::string::npos) {
            line.options.emplace_back(name, argument.substr(equals + 1));
        } else if (i + 1 < arguments.size()) {
            line.options.emplace_back(name, arguments[++i]);
        } else {
            error = name + " needs a value";
            return false;
        }
    }
    return true;
}

// Asks for read and search rights, plus write rights for a change. errno is read only after access
// has failed, and ENOENT counts as allowed. EACCES gets the group hint; any other error gets its
// system text.
bool CheckDataFolderAccess(bool forChange) {
    const std::string folder = GetDataFolder();
    const int wanted = R_OK | X_OK | (forChange ? W_OK : 0);
    if (::access(folder.c_str(), wanted) == 0 || errno == ENOENT)
        return true; // a missing folder is made by the first save
    if (errno != EACCES) {
        PrintError("cannot use the data folder " + folder + ": " + std::strerror(errno));
        return false;
    }
    PrintError(std::string("you may not ") + (forChange ? "change" : "read") + " the data folder " +
               folder + ": " + GroupHint());
    return false;
}

bool LoadData(CSharedData& data) {
    CLoadNotes optionNotes, hostNotes, accountNotes;
    {
        std::lock_guard lock(data.mutex);
        data.options.Load(&optionNotes);
        data.hosts.Load(&hostNotes);
        data.accounts.Load(&accountNotes);
    }
    bool readable = true;
    auto reportUnreadable = [&](const CLoadNotes& notes, const std::string& path) {
        for (const CLoadNote& note : notes)
            if (note.line == 0) {
                PrintError(path + ": " + note.text +
                           "; nothing was changed (see tessaryctl check)");
                readable = false;
            }
    };
    reportUnreadable(optionNotes, OptionsFilePath());
    reportUnreadable(hostNotes, HostsFilePath());
    reportUnreadable(accountNotes, AccountsFilePath());
    return readable;
}

// Re-checks write access first, which prints its own message when missing rights were the cause;
// either way the result is kExitFailed.
int SaveFailed(const std::string& path) {
    if (!CheckDataFolderAccess(true))
        return kExitFailed;
    PrintError("could not save " + path +
               ": another program held it the whole time, or the disk refused it; try again");
    return kExitFailed;
}

// Returns kExitDone silently when systemd is not running or the unit is not active.
int RestartServiceIfRunning() {
    const CSystemdAccess access = SystemdAccessFromEnvironment();
    if (!SystemdIsRunning(access) ||
        !RunSystemctl(access, {"is-active", "--quiet", kServiceUnitName}))
        return kExitDone;
    if (RunSystemctl(access, {"restart", kServiceUnitName})) {
        std::printf("Restarted the service (%s): it reads the change now.\n", kServiceUnitName);
        return kExitDone;
    }
    PrintError(std::string("the change is saved, but the running service could not be "
                           "restarted and still works with the old files. Members of the group "
                           "tessary may restart it; otherwise: sudo systemctl restart ") +
               kServiceUnitName);
    return kExitFailed;
}

// widths grows to match the longest row, so rows of different lengths still line up. Every cell
// except a row's last is padded to its column's width plus two: in a column 2 wide, "7" gets three
// blanks.
void PrintColumns(const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths;
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths.push_back(0);
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line += std::string(widths[i] - row[i].size() + 2, ' ');
        }
        std::printf("%s\n", line.c_str());
    }
}
