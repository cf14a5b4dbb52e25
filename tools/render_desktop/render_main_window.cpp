// The main window as a user sees it after a run: two accounts with their
// groups and hosts, one host failed, the run's last status in the pane.
#include "render.h"
#include "window_frame.h"

#include "client/shared_data.h"
#include "config/settings_file.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/main_frame.h"
#include "resources/status_ids.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {
CHost DemoHost(int accountId, const char* name, const char* group, const char* type = "A") {
    CHost host;
    host.m_hostName = name;
    host.m_accountId = accountId;
    host.m_hostType = type;
    host.m_group = group;
    return host;
}
} // namespace

bool RenderMainWindow(const QString& folder, QStringList& written) {
    // The window's start-up run writes its status log: into a folder of its own.
    QTemporaryDir dataFolder;
    qputenv("TESSARY_COMMON_APPDATA", dataFolder.path().toLocal8Bit());
    CreateDataFolder();
    CSharedData data;
    data.options.m_showWelcome = 0;
    CMainFrame frame(data);
    frame.Create(); // no account yet: its start-up run has nothing to do
    while (frame.Runs().IsBusy()) // the run reports to this thread: keep it turning
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    {
        std::lock_guard lock(data.mutex);
        data.accounts.Add(CAccount(data.accounts, "alice", "d", "update.corvex.test", 3822));
        data.accounts.Add(CAccount(data.accounts, "bob.smith", "d", "update.corvex.test", 3822));
        data.hosts.Add(DemoHost(0, "home.example.test", "home"));
        data.hosts.Add(DemoHost(0, "mail.example.test", "home", "MX"));
        data.hosts.Add(DemoHost(1, "a-rather-long-host-name.office.example.test", "office"));
        data.hosts.Add(DemoHost(1, "vpn.example.test", "office"));
    }
    frame.RebuildTree();
    frame.OnUpdateStatus(IDS_UPDATE_FAILED, 3);
    frame.OnUpdateStatus(IDS_UPDATE_SUCCESSFUL, 2);
    frame.show();
    QApplication::processEvents();
    const QImage picture = FrameWindowPicture(frame.grab().toImage(), frame.windowTitle(), true);
    frame.hide();
    frame.EndRuns(std::chrono::milliseconds(1000));
    return SavePicture(picture, folder, QStringLiteral("main-window.png"), written);
}
