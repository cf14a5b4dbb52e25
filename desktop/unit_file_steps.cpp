/*
 * Puts the service's unit file in place or takes it away, through systemctl. ChangeServiceUnit
 * checks that systemd is running, then picks one path. Install builds the unit text from this
 * program's own path, writes it, then reloads and enables it, and removes the file again if either
 * step fails. Removal chains disable, unlink and reload.
 */
#include "desktop/unit_file_steps.h"

#include "platform/exclusive_file.h"
#include "platform/program_paths.h"
#include "service/service_unit.h"

#include <unistd.h>

namespace {

// Unit files are read by systemd and by every user's systemctl.
constexpr unsigned kUnitFileMode = 0644;

constexpr const char* kInstallVerb = "install";
constexpr const char* kRemoveVerb = "remove";

std::string UnitFilePath(const CSystemdAccess& access) {
    return access.unitFolder + "/" + kServiceUnitName;
}

} // namespace

const char* VerbOf(UnitChange change) {
    return change == UnitChange::Install ? kInstallVerb : kRemoveVerb;
}

// Only the two exact strings match; anything else gives nullopt. A helper that parses its argument
// here therefore accepts exactly what VerbOf produced.
std::optional<UnitChange> ChangeOfVerb(std::string_view verb) {
    if (verb == kInstallVerb)
        return UnitChange::Install;
    if (verb == kRemoveVerb)
        return UnitChange::Remove;
    return std::nullopt;
}

bool InstallServiceUnit(const CSystemdAccess& access) {
    const std::string self = platform::OwnProgramPath();
    if (self.empty())
        return false;
    // Empty unit text counts as failure before anything on disk has changed.
    const std::string unit = ServiceUnitText(ServiceProgramBeside(self));
    if (unit.empty())
        return false;
    const std::string path = UnitFilePath(access);
    if (platform::WriteFileAtomically(path, unit, kUnitFileMode) != platform::FileResult::Ok)
        return false;
    // Enable runs only after the reload succeeded, since systemd must first load the new file to
    // know the unit.
    if (RunSystemctl(access, {"daemon-reload"}) &&
        RunSystemctl(access, {"enable", kServiceUnitName}))
        return true;
    ::unlink(path.c_str());
    // This second reload makes systemd forget the file just removed. Its result is ignored because
    // the call already fails.
    RunSystemctl(access, {"daemon-reload"});
    return false;
}

bool RemoveServiceUnit(const CSystemdAccess& access) {
    return RunSystemctl(access, {"disable", kServiceUnitName}) &&
           ::unlink(UnitFilePath(access).c_str()) == 0 && RunSystemctl(access, {"daemon-reload"});
}

bool ChangeServiceUnit(const CSystemdAccess& access, UnitChange change) {
    if (!SystemdIsRunning(access))
        return false;
    return change == UnitChange::Install ? InstallServiceUnit(access) : RemoveServiceUnit(access);
}
