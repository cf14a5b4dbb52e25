/*
 * Installs and removes the service's systemd unit as root, for the helper program or a desktop
 * client already running as root. ChangeServiceUnit first checks that systemd runs the machine,
 * then installs or removes. Installing finds the service program beside the running program and
 * checks its ownership and path. If the package's unit runs exactly that program, that unit is
 * enabled; otherwise a unit is written, reloaded and enabled, and deleted again when that fails.
 * Removing stops and disables the service, and deletes the unit only when it was written here.
 * Each step returns an outcome with a result and a one-line message.
 */
#include "service_control/unit_file_steps.h"

#include "platform/common_folders.h"
#include "platform/atomic_write.h"
#include "platform/program_paths.h"
#include "service/service_unit.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Unit files are read by systemd and by every user's systemctl.
constexpr unsigned kUnitFileMode = 0644;

constexpr const char* kInstallVerb = "install";
constexpr const char* kRemoveVerb = "remove";

std::string OwnUnitPath(const CSystemdAccess& access) {
    return access.unitFolder + "/" + kServiceUnitName;
}

std::string PackagedUnitPath(const CSystemdAccess& access) {
    return access.packagedUnitFolder + "/" + kServiceUnitName;
}

// lstat does not follow links, so a dangling symlink at the path still counts as an existing unit.
bool FileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether the unit file runs exactly this ExecStart line. Unit files are
// small text files that only root writes.
bool UnitRuns(const std::string& unitPath, const std::string& execStartLine) {
    // A missing or unreadable unit fails the stream at once, so the loop never runs and the answer
    // is false. A match must be byte for byte: a trailing space or CR on the line is enough to
    // miss it.
    std::ifstream unit(unitPath);
    for (std::string line; std::getline(unit, line);)
        if (line == execStartLine)
            return true;
    return false;
}

CUnitChangeOutcome Outcome(UnitChangeResult result, std::string message) {
    return {result, std::move(message)};
}

// Default members: result Done and an empty message.
CUnitChangeOutcome Done() {
    return {};
}

// The request text names the verb and the unit, e.g. "enable " plus the unit name, so the message
// says which systemctl step stopped the change.
CUnitChangeOutcome RequestFailed(const std::string& request) {
    return Outcome(UnitChangeResult::Failed,
                   "systemctl " + request + " failed; see its message above, or journalctl -xe");
}

// The checks that come before root is asked to run the program at every boot.
CUnitChangeOutcome CheckServiceProgram(const std::string& program) {
    std::string reason;
    // The reason is only used for Refused, where it opens the message shown to the user.
    switch (platform::CheckFolderTrust(program, &reason, platform::FolderRole::ProgramFile)) {
    case platform::FolderTrust::Trusted:
        break;
    case platform::FolderTrust::Missing:
        return Outcome(UnitChangeResult::Failed,
                       "the service program " + program + " is missing; reinstall Tessary");
    case platform::FolderTrust::Refused:
        return Outcome(UnitChangeResult::Untrusted,
                       "not installing the service: " + reason + ". The service runs " + program +
                           " as root, so it and every folder above it must belong to root and "
                           "be writable by nobody else: fix the owner and modes (chown root:root, "
                           "chmod go-w), or install the package");
    }
    // An empty text means systemd can run the program from this path; any other text says why it
    // cannot, and goes into the message in parentheses.
    if (const std::string problem = ExecPathProblem(program); !problem.empty())
        return Outcome(UnitChangeResult::Failed, "not installing the service: systemd cannot run " +
                                                     program + " (" + problem +
                                                     "); install Tessary in another folder");
    return Done();
}

// Enables the package's unit. A unit we wrote earlier for the same program
// would hide it: that one goes.
CUnitChangeOutcome EnablePackagedUnit(const CSystemdAccess& access,
                                      const std::string& execStartLine) {
    const std::string own = OwnUnitPath(access);
    // A unit in the unit folder is deleted only when it runs this same ExecStart line; a unit
    // there for another program is left in place.
    if (UnitRuns(own, execStartLine) && ::unlink(own.c_str()) != 0)
        return Outcome(UnitChangeResult::Failed, "could not delete " + own);
    // Reloading after the delete makes systemd forget the deleted unit before enable looks the
    // name up.
    if (!RunSystemctl(access, {"daemon-reload"}))
        return RequestFailed("daemon-reload");
    if (!RunSystemctl(access, {"enable", kServiceUnitName}))
        return RequestFailed(std::string("enable ") + kServiceUnitName);
    return Done();
}

CUnitChangeOutcome WriteAndEnableOwnUnit(const CSystemdAccess& access, const std::string& unit) {
    const std::string path = OwnUnitPath(access);
    // The atomic write means systemd sees either no unit or the whole one, never half of it.
    if (platform::WriteFileAtomically(path, unit, kUnitFileMode) != platform::FileResult::Ok)
        return Outcome(UnitChangeResult::Failed, "could not write " + path);
    // When the reload fails, enable is never tried.
    const bool reloaded = RunSystemctl(access, {"daemon-reload"});
    if (reloaded && RunSystemctl(access, {"enable", kServiceUnitName}))
        return Done();
    ::unlink(path.c_str());
    RunSystemctl(access, {"daemon-reload"});
    return RequestFailed(reloaded ? std::string("enable ") + kServiceUnitName : "daemon-reload");
}

} // namespace

const char* VerbOf(UnitChange change) {
    return change == UnitChange::Install ? kInstallVerb : kRemoveVerb;
}

// Matching is exact and case-sensitive: "Install" or "install " gives nullopt, which the helper
// reports as WrongUsage.
std::optional<UnitChange> ChangeOfVerb(std::string_view verb) {
    if (verb == kInstallVerb)
        return UnitChange::Install;
    if (verb == kRemoveVerb)
        return UnitChange::Remove;
    return std::nullopt;
}

CUnitChangeOutcome InstallServiceUnit(const CSystemdAccess& access) {
    const std::string self = platform::OwnProgramPath();
    if (self.empty())
        return Outcome(UnitChangeResult::Failed, "cannot find the program's own path");
    const std::string program = ServiceProgramBeside(self);
    if (CUnitChangeOutcome checked = CheckServiceProgram(program); !checked.Succeeded())
        return checked;
    const std::string execStartLine = ExecStartLine(program);
    // The package's unit is used only when it runs this very program. A build installed in another
    // folder does not match, so it gets a unit of its own.
    if (UnitRuns(PackagedUnitPath(access), execStartLine))
        return EnablePackagedUnit(access, execStartLine);
    return WriteAndEnableOwnUnit(access, ServiceUnitText(program));
}

CUnitChangeOutcome RemoveServiceUnit(const CSystemdAccess& access) {
    const std::string own = OwnUnitPath(access);
    // Whether the unit was written here is noted before anything changes, because it later decides
    // whether a file is deleted.
    const bool ownUnit = FileExists(own);
    if (!ownUnit && !FileExists(PackagedUnitPath(access)))
        return Outcome(UnitChangeResult::NotInstalled,
                       std::string(kServiceUnitName) + " is not installed: nothing to remove");
    // Stop comes before disable, and each failure returns at once. A failed stop therefore leaves
    // the unit enabled and every file in place.
    if (!RunSystemctl(access, {"stop", kServiceUnitName}))
        return RequestFailed(std::string("stop ") + kServiceUnitName);
    if (!RunSystemctl(access, {"disable", kServiceUnitName}))
        return RequestFailed(std::string("disable ") + kServiceUnitName);
    // The package's unit belongs to the package: it is only disabled, never deleted.
    if (!ownUnit)
        return Done();
    if (::unlink(own.c_str()) != 0)
        return Outcome(UnitChangeResult::Failed, "could not delete " + own);
    if (!RunSystemctl(access, {"daemon-reload"}))
        return RequestFailed("daemon-reload");
    return Done();
}

CUnitChangeOutcome ChangeServiceUnit(const CSystemdAccess& access, UnitChange change) {
    // The check comes before either change, so both verbs give SystemdNotRunning on a machine
    // without systemd.
    if (!SystemdIsRunning(access))
        return Outcome(UnitChangeResult::SystemdNotRunning,
                       "systemd is not running this machine (a container, or another init): "
                       "the service needs systemd; run Tessarysvc where systemd runs");
    return change == UnitChange::Install ? InstallServiceUnit(access) : RemoveServiceUnit(access);
}
