#include "tests/desktop/systemd_stand_ins.h"

#include "service_control/systemd_access.h"
#include "platform/common_folders.h"
#include "service/service_unit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// TMPDIR is used when it is set and not empty, else /tmp.
std::string TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessary-systemd-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in the writable buffer, so the pattern then names the
    // created folder; on failure the result is empty and the destructor deletes nothing.
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace

CSystemdStandIns::CSystemdStandIns() : m_folder(TempFolder()) {
    std::filesystem::create_directory(UnitFolder());
    std::filesystem::create_directory(PackagedUnitFolder());
    std::ofstream(LogPath()).flush();
    std::ofstream(FailuresPath()).flush();
    std::ofstream(HeldPath()).flush();
    // Tests start with systemd counted as running; SetSystemdRunning(false) takes the mark away.
    SetSystemdRunning(true);
    // pkexec's refusal (the password dialog dismissed) is 126.
    WriteStandIn("systemctl", "1", "exit 0");
    // Root again, as the real pkexec makes its command, where the caller
    // kept root as its real user (AsUnprivilegedUser in the tests).
    WriteStandIn("pkexec", "126",
                 "exec perl -e '$> = 0; $< = 0; exec { $ARGV[0] } @ARGV; exit 127' \"$@\"");
    ::setenv(kSystemctlVariable, (m_folder + "/systemctl").c_str(), 1);
    ::setenv(kPkexecVariable, (m_folder + "/pkexec").c_str(), 1);
    ::setenv(kUnitFolderVariable, UnitFolder().c_str(), 1);
    ::setenv(kPackagedUnitFolderVariable, PackagedUnitFolder().c_str(), 1);
    ::setenv(kSystemdRunningVariable, RunningMark().c_str(), 1);
}

// Unsets exactly the five variables the constructor set.
CSystemdStandIns::~CSystemdStandIns() {
    for (const char* variable : {kSystemctlVariable, kPkexecVariable, kUnitFolderVariable,
                                 kPackagedUnitFolderVariable, kSystemdRunningVariable})
        ::unsetenv(variable);
    // Deleting goes through the error_code overload, so a failure is ignored instead of throwing
    // from the destructor.
    std::error_code ignored;
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder, ignored);
}

void CSystemdStandIns::WriteStandIn(const std::string& name, const std::string& failureExit,
                                    const std::string& afterwards) {
    const std::string path = m_folder + "/" + name;
    std::ofstream script(path);
    // A failure line is "<exit status or -> <request>".
    script << "#!/bin/sh\n"
           << "request=\"" << name << " $*\"\n"
           << "printf '%s\\n' \"$request\" >> '" << LogPath() << "'\n"
           << "waits=0\n"
           << "while grep -qxF -e \"$request\" '" << HeldPath() << "' && [ $waits -lt 100 ]; do\n"
           << "  sleep 0.05; waits=$((waits + 1))\n"
           << "done\n"
           << "while IFS= read -r line; do\n"
           << "  if [ \"${line#* }\" = \"$request\" ]; then\n"
           << "    status=\"${line%% *}\"; [ \"$status\" = - ] && status=" << failureExit << "\n"
           << "    exit \"$status\"\n"
           << "  fi\n"
           << "done < '" << FailuresPath() << "'\n"
           << afterwards << "\n";
    // Closed before the chmod, so the script is complete on disk before it becomes executable.
    script.close();
    ::chmod(path.c_str(), 0755);
}

std::string CSystemdStandIns::UnitFilePath() const {
    return UnitFolder() + "/" + kServiceUnitName;
}

std::string CSystemdStandIns::PackagedUnitFilePath() const {
    return PackagedUnitFolder() + "/" + kServiceUnitName;
}

std::string CSystemdStandIns::RequestLog() const {
    std::ifstream in(LogPath());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CSystemdStandIns::ClearRequests() {
    std::ofstream(LogPath(), std::ios::trunc).flush();
}

// A negative status is written as "-", which the script turns into its own default exit. Lines
// accumulate, and the first matching line decides.
void CSystemdStandIns::FailRequest(const std::string& request, int exitStatus) {
    std::ofstream(FailuresPath(), std::ios::app)
        << (exitStatus < 0 ? std::string("-") : std::to_string(exitStatus)) << " " << request
        << "\n";
}

// Holds are only added one at a time; ReleaseHeld truncates the file and so lets every held
// request go at once.
void CSystemdStandIns::HoldRequest(const std::string& request) {
    std::ofstream(HeldPath(), std::ios::app) << request << "\n";
}

void CSystemdStandIns::ReleaseHeld() {
    std::ofstream(HeldPath(), std::ios::trunc).flush();
}

// The mark is a directory, made or removed, and the service control is pointed at its path.
void CSystemdStandIns::SetSystemdRunning(bool running) {
    if (running)
        std::filesystem::create_directory(RunningMark());
    else
        std::filesystem::remove(RunningMark());
}

// The folders get 0777 so another user can create and write files there; the log and held files
// get 0666; the failure list keeps the mode it was created with.
void CSystemdStandIns::OpenToEveryone() {
    for (const std::string& folder : {m_folder, UnitFolder()})
        ::chmod(folder.c_str(), 0777);
    ::chmod(LogPath().c_str(), 0666);
    ::chmod(HeldPath().c_str(), 0666);
}

// Empty when the service program passes the trust check as a program file; otherwise a message,
// with the checker's reason after a colon when it gave one.
std::string WhyTheBuildCannotBeInstalled(const std::string& programBeside) {
    std::string reason;
    const std::string program = ServiceProgramBeside(programBeside);
    if (platform::CheckFolderTrust(program, &reason, platform::FolderRole::ProgramFile) ==
        platform::FolderTrust::Trusted)
        return std::string();
    return "the helper refuses to install " + program + " from this build" +
           (reason.empty() ? std::string() : ": " + reason);
}
