// Recording stand-ins for systemctl and pkexec, with a unit folder, a
// package's unit folder and a "systemd is running" mark of their own, all in
// a temporary folder that the service control is pointed at through its
// variables. Undone with the object.
//
// Each stand-in appends its request ("systemctl enable Tessary.service",
// "pkexec /path/tessary-service-helper install") to one request log and
// fails it when the test listed it; pkexec then runs the rest of its command
// line as root (when its caller's real user is root), as the real one does
// once the administrator agreed. A request the test holds waits until it is
// let go (at most five seconds), like a password dialog left open or a slow
// systemd.
#pragma once

#include <string>

class CSystemdStandIns {
public:
    CSystemdStandIns();
    ~CSystemdStandIns();
    CSystemdStandIns(const CSystemdStandIns&) = delete;
    CSystemdStandIns& operator=(const CSystemdStandIns&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string UnitFolder() const { return m_folder + "/units"; }
    std::string UnitFilePath() const;
    // The package's unit folder, empty at first.
    std::string PackagedUnitFolder() const { return m_folder + "/packaged"; }
    std::string PackagedUnitFilePath() const;

    // Every request so far, one line each.
    std::string RequestLog() const;
    void ClearRequests();
    // The request fails each time it is made from now on: with the given
    // exit status, or by default 1 for systemctl and 126 (the password
    // dialog dismissed) for pkexec.
    void FailRequest(const std::string& request, int exitStatus = -1);
    // The request waits, each time it is made, until ReleaseHeld.
    void HoldRequest(const std::string& request);
    void ReleaseHeld();
    void SetSystemdRunning(bool running);
    // Lets any user run the stand-ins, log requests and write the unit folder.
    void OpenToEveryone();

private:
    std::string RunningMark() const { return m_folder + "/systemd-running"; }
    std::string LogPath() const { return m_folder + "/requests.log"; }
    std::string FailuresPath() const { return m_folder + "/failures"; }
    std::string HeldPath() const { return m_folder + "/held"; }
    void WriteStandIn(const std::string& name, const std::string& failureExit,
                      const std::string& afterwards);

    std::string m_folder;
};

// Why the service cannot be installed from the program beside this test
// program: the helper refuses a service program that, or a folder above
// which, is not root's alone (a checkout a user owns). "" when it can be.
std::string WhyTheBuildCannotBeInstalled(const std::string& programBeside);
