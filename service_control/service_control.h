// Installing and controlling the background service, the systemd unit
// "Tessary.service". Each operation returns true on success and reports
// nothing itself: its callers log and tell the user.
#pragma once

// What became of installing or removing the service, as far as the client
// can tell: the helper's and pkexec's exit statuses say why it failed.
enum class ServiceChangeOutcome {
    Done,
    Cancelled,         // the administrator's password dialog was dismissed
    NotPermitted,      // this user may not make the change
    SystemdNotRunning, // systemd does not run this machine
    UntrustedFolder,   // the program folder can be changed by others than root
    Failed,            // anything else
};

// The outcome that an exit status of pkexec running the helper means.
ServiceChangeOutcome OutcomeOfHelperStatus(int exitStatus);

ServiceChangeOutcome InstallServiceWithOutcome();
bool InstallService();
bool RemoveService();
bool StartService();
bool StopService();
// Stop, then Start even when Stop failed; true only when both succeeded.
bool RestartService();
