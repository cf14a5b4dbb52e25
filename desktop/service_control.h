// Installing and controlling the background service, the systemd unit
// "Tessary.service". Each operation returns true on success and reports
// nothing itself: its callers log and tell the user.
#pragma once

bool InstallService();
bool RemoveService();
bool StartService();
bool StopService();
// Stop, then Start even when Stop failed; true only when both succeeded.
bool RestartService();
