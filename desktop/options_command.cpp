#include "desktop/options_command.h"

#include "client/logger.h"
#include "client/shared_data.h"
#include "desktop/autostart_entry.h"
#include "desktop/dialogs/options_dlg.h"
#include "desktop/service_control.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const char* kInstallFailedText =
    "The service failed to start. Please note that programs cannot run as services under "
    "Windows 98 or Windows ME.";

// Leaving the service mode: stop the service, then remove it. Only the
// removal's outcome is logged; the failure line differs between the two
// modes that leave it.
void LeaveServiceMode(const char* failureLine) {
    StopService();
    CLogger::LogProgramEvent(RemoveService() ? "Service uninstall succeeded" : failureLine);
}

// Entering the service mode: false when the service could not be installed.
bool EnterServiceMode() {
    if (!InstallService()) {
        CLogger::LogProgramEvent("Service install failed");
        return false;
    }
    CLogger::LogProgramEvent("Service install succeeded");
    StartService();
    return true;
}

// Brings the autostart entry and the service in line with the new mode.
// False when the service mode was chosen and its installation failed.
bool ApplyLaunchMode(int launch, bool wasService) {
    switch (launch) {
    case LaunchAtLogon:
        WriteRunValueForThisProgram();
        if (wasService)
            LeaveServiceMode("Service uninstall failed");
        return true;
    case LaunchAsService:
        DeleteRunValueForThisProgram();
        if (!wasService)
            return EnterServiceMode();
        RestartService();
        return true;
    case LaunchManually:
        DeleteRunValueForThisProgram();
        if (wasService)
            LeaveServiceMode("Service uninstallfailed");
        return true;
    }
    return true;
}

} // namespace

void RunOptionsCommand(QWidget* parent, CSharedData& data) {
    COptions& options = data.options;
    const bool wasService = options.IsServiceMode();

    COptionsDlg dialog(parent);
    dialog.m_autoUpdate = options.m_autoRefresh;
    dialog.m_launchMode = options.m_launch;
    if (dialog.DoModal() != IDOK)
        return;

    options.m_launch = dialog.m_launchMode;
    options.m_autoRefresh = dialog.m_autoUpdate;
    options.Save();

    if (!ApplyLaunchMode(options.m_launch, wasService)) {
        ShowMessageBox(parent, kInstallFailedText);
        // Until the options are next saved, options.dat keeps the service mode.
        options.m_launch = LaunchManually;
    }
}
