#include "desktop/systemd_access.h"

#include "platform/child_process.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// "systemctl start" waits until the service reports itself ready, which
// systemd itself gives 90 seconds by default; a request still running after
// two minutes is not coming back.
constexpr auto kSystemctlLimit = std::chrono::minutes(2);

std::string FromEnvironment(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

} // namespace

CSystemdAccess SystemSystemdAccess() {
    return {"/usr/bin/systemctl", "/usr/bin/pkexec", "/etc/systemd/system", "/run/systemd/system"};
}

CSystemdAccess SystemdAccessFromEnvironment() {
    const CSystemdAccess system = SystemSystemdAccess();
    return {FromEnvironment(kSystemctlVariable, system.systemctl),
            FromEnvironment(kPkexecVariable, system.pkexec),
            FromEnvironment(kUnitFolderVariable, system.unitFolder),
            FromEnvironment(kSystemdRunningVariable, system.runningMark)};
}

bool SystemdIsRunning(const CSystemdAccess& access) {
    struct stat st {};
    return ::lstat(access.runningMark.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RunSystemctl(const CSystemdAccess& access, const std::vector<std::string>& arguments) {
    return platform::RunProgram(access.systemctl, arguments, kSystemctlLimit);
}
