#include "desktop/options_command.h"

#include "client/logger.h"
#include "client/shared_data.h"
#include "desktop/autostart_entry.h"
#include "desktop/dialogs/options_dlg.h"
#include "desktop/service_work.h"
#include "platform/program_paths.h"
#include "platform/ui/message_box.h"
#include "resources/string_table.h"

#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace {

QString ResString(unsigned id) {
    return QString::fromStdString(LoadResString(id));
}

// Leaving the service mode: stop the service, then remove it. Only the
// removal's outcome is logged; the failure line differs between the two
// modes that leave it.
void LeaveServiceMode(CServiceWork& work, const char* failureLine) {
    work.Queue(ResString(IDS_REMOVING_SERVICE), [failureLine] {
        StopService();
        CLogger::LogProgramEvent(RemoveService() ? "Service uninstall succeeded" : failureLine);
    });
}

// Entering the service mode, on the service work's thread.
ServiceChangeOutcome EnterServiceMode() {
    const ServiceChangeOutcome outcome = InstallServiceWithOutcome();
    if (outcome != ServiceChangeOutcome::Done) {
        CLogger::LogProgramEvent("Service install failed");
        return outcome;
    }
    CLogger::LogProgramEvent("Service install succeeded");
    StartService();
    return outcome;
}

// Back on the user-interface thread after a failed install: the client goes
// on without the service, and options.dat says so, or the next start would
// leave the updates to a service that is not there.
void GoOnWithoutService(QWidget* parent, CSharedData& data, ServiceChangeOutcome outcome) {
    data.options.m_launch = LaunchManually;
    data.options.Save();
    ShowMessageBox(parent, InstallFailureText(outcome));
}

// Brings the autostart entry and the service in line with the new mode.
void ApplyLaunchMode(QWidget* parent, CSharedData& data, CServiceWork& work, bool wasService) {
    switch (data.options.m_launch) {
    case LaunchAtLogon:
        WriteRunValueForThisProgram();
        if (wasService)
            LeaveServiceMode(work, "Service uninstall failed");
        return;
    case LaunchAsService: {
        DeleteRunValueForThisProgram();
        if (wasService) {
            work.QueueRestart();
            return;
        }
        auto outcome = std::make_shared<ServiceChangeOutcome>(ServiceChangeOutcome::Failed);
        work.Queue(
            ResString(IDS_INSTALLING_SERVICE), [outcome] { *outcome = EnterServiceMode(); },
            [owner = QPointer<QWidget>(parent), &data, outcome] {
                if (*outcome != ServiceChangeOutcome::Done)
                    GoOnWithoutService(owner, data, *outcome);
            });
        return;
    }
    case LaunchManually:
        DeleteRunValueForThisProgram();
        if (wasService)
            LeaveServiceMode(work, "Service uninstallfailed");
        return;
    }
}

} // namespace

QString InstallFailureText(ServiceChangeOutcome outcome) {
    QString why;
    switch (outcome) {
    case ServiceChangeOutcome::Cancelled:
        why = ResString(IDS_INSTALL_CANCELLED);
        break;
    case ServiceChangeOutcome::NotPermitted:
        why = ResString(IDS_INSTALL_NOT_PERMITTED);
        break;
    case ServiceChangeOutcome::SystemdNotRunning:
        why = ResString(IDS_INSTALL_NO_SYSTEMD);
        break;
    case ServiceChangeOutcome::UntrustedFolder:
        why = ResString(IDS_INSTALL_UNTRUSTED)
                  .arg(QFileInfo(QString::fromStdString(platform::OwnProgramPath())).path());
        break;
    default:
        why = ResString(IDS_INSTALL_FAILED);
        break;
    }
    return why + QLatin1Char(' ') + ResString(IDS_INSTALL_GOING_ON);
}

void RunOptionsCommand(QWidget* parent, CSharedData& data, CServiceWork& work) {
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
    ApplyLaunchMode(parent, data, work, wasService);
}
