// The main window's commands: the table that maps each command id to its
// handler, and the handlers.
#include "desktop/main_frame.h"

#include "client/adapters.h"
#include "client/logger.h"
#include "desktop/dialogs/about_dlg.h"
#include "desktop/dialogs/account_edits.h"
#include "desktop/dialogs/accounts_dlg.h"
#include "desktop/dialogs/host_edits.h"
#include "desktop/dialogs/routers_dlg.h"
#include "desktop/dialogs/status_dlg.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/options_command.h"
#include "desktop/web_pages.h"
#include "platform/ui/url_opener.h"
#include "resources/resource_ids.h"

#include <QAction>
#include <QStatusBar>
#include <utility>

// The tree gets each command first and, if it takes it, the frame does nothing more. A disabled
// command is then dropped, so a key or the tray cannot reach Options or Host Properties while
// their menu items are greyed out. Any id not in the table falls through to OnOpenPage.
void CMainFrame::OnCommand(unsigned id) {
    if (m_tree != nullptr && m_tree->OnCommand(id))
        return;
    if (!IsCommandEnabled(id))
        return;
    using Handler = void (CMainFrame::*)();
    // A linear search of this short table runs on each command. The static table is built only
    // once.
    static const std::pair<unsigned, Handler> kHandlers[] = {
        {ID_HOST_PROPERTIES, &CMainFrame::OnHostProperties},
        {ID_OPTIONS, &CMainFrame::OnOptions},
        {ID_NEW_ACCOUNT, &CMainFrame::OnNewAccount},
        {ID_MANAGE_ACCOUNTS, &CMainFrame::OnManageAccounts},
        {ID_RETRIEVE_HOSTS, &CMainFrame::OnRetrieveHosts},
        {ID_REFRESH_HOSTS, &CMainFrame::OnRefreshHosts},
        {ID_STATUS_LOG, &CMainFrame::OnStatusLog},
        {ID_INTERNET_GATEWAY, &CMainFrame::OnInternetGateway},
        {ID_ABOUT, &CMainFrame::OnAbout},
        {ID_EXIT, &CMainFrame::OnExit},
        {ID_TOGGLE_STATUS_BAR, &CMainFrame::OnToggleStatusBar},
        {ID_TRAY_OPEN, &CMainFrame::OnTrayOpen},
        {ID_TRAY_EXIT, &CMainFrame::OnTrayExit},
    };
    for (const auto& [command, handler] : kHandlers)
        if (command == id)
            return (this->*handler)();
    // OnOpenPage ignores an id that it does not list, so an unknown command ends here without
    // effect.
    OnOpenPage(id);
}

// Only two ids can ever be disabled. Options is off while service work is busy. Host Properties
// needs the tree's selection inside the host list: with 3 hosts, index 3 gives false, and a
// missing tree gives -1, which is also false.
bool CMainFrame::IsCommandEnabled(unsigned id) const {
    if (id == ID_OPTIONS)
        return !m_serviceWork.IsBusy();
    if (id != ID_HOST_PROPERTIES)
        return true;
    const int index = m_tree != nullptr ? m_tree->SelectedHostIndex() : -1;
    // The host count is read under the shared data's mutex, like every other read of the host list
    // in this code.
    std::lock_guard lock(m_data.mutex);
    return index >= 0 && index < m_data.hosts.GetCount();
}

// Only the menu items that exist in m_actions are touched. Every other command stays enabled.
void CMainFrame::UpdateCommandStates() {
    for (unsigned id : {ID_HOST_PROPERTIES, ID_OPTIONS})
        if (auto found = m_actions.find(id); found != m_actions.end())
            found->second->setEnabled(IsCommandEnabled(id));
}

// The index is checked again here, so the handler keeps its own precondition.
void CMainFrame::OnHostProperties() {
    const int index = m_tree->SelectedHostIndex();
    {
        std::lock_guard lock(m_data.mutex);
        if (index < 0 || index >= m_data.hosts.GetCount())
            return;
    }
    // The dialog offers the current adapters; a change found here is not
    // reported again by the timer.
    AddressesChanged();
    // Only an accepted edit goes on. HostSettings leaves the tree as it is, restarts the service
    // in service mode, and starts no run.
    if (EditHostByDialog(m_data, index, this))
        AfterDataChange(DataChange::HostSettings);
}

void CMainFrame::OnOptions() {
    RunOptionsCommand(this, m_data, m_serviceWork);
}

void CMainFrame::OnNewAccount() {
    // A new account rebuilds the tree. Then either the service restarts or an update run starts at
    // once.
    if (AddAccountByDialog(m_data, this))
        AfterDataChange(DataChange::NewAccount);
}

void CMainFrame::OnManageAccounts() {
    CAccountsDlg dialog(m_data, this);
    dialog.DoModal(); // every change is stored by the time it closes
    // This follows even when nothing was changed: the tree is rebuilt and, in service mode, the
    // service restarts, but no run starts.
    AfterDataChange(DataChange::Accounts);
}

void CMainFrame::OnRetrieveHosts() {
    RunNow(RunKind::Retrieve);
}

// In service mode this becomes a service restart and a tree rebuild. Otherwise an update run also
// cancels any pending retry.
void CMainFrame::OnRefreshHosts() {
    RunNow(RunKind::Update);
}

void CMainFrame::OnStatusLog() {
    CStatusDlg dialog(this);
    dialog.m_logText = CLogger::ReadStatusLog();
    dialog.DoModal();
}

void CMainFrame::OnInternetGateway() {
    CRoutersDlg dialog(StartGatewaySearch, this);
    dialog.DoModal();
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnOpenPage(unsigned id) {
    static const std::pair<unsigned, const char*> kServicePages[] = {
        {ID_HELP_CONTENTS, kHelpContentsPath},
        {ID_WEB_SERVICE_HOME, kHomePath},
        {ID_WEB_FAQ, kFaqPath},
        {ID_WEB_SIGN_UP, kSignUpPath},
        {ID_MANAGE_ACCOUNTS_ONLINE, kManagePath},
        {ID_CONFIGURE_HOSTS_ONLINE, kManagePath},
    };
    if (id == ID_WEB_MAKER_HOME) {
        OpenUrl(MakerPage(kHomePath));
        return;
    }
    for (const auto& [command, path] : kServicePages)
        if (command == id)
            OpenUrl(ServicePage(path)); // a page that cannot open reports nothing
}

void CMainFrame::OnExit() {
    close();
}

void CMainFrame::OnToggleStatusBar() {
    // The menu item's check mark follows the new visibility.
    const bool visible = !statusBar()->isVisible();
    statusBar()->setVisible(visible);
    if (auto found = m_actions.find(ID_TOGGLE_STATUS_BAR); found != m_actions.end())
        found->second->setChecked(visible);
}

void CMainFrame::OnTrayOpen() {
    // The tray's Open works as a toggle: it brings back a minimised or hidden window and hides a
    // shown one.
    if (isMinimized() || isHidden()) {
        RestoreWindow();
        return;
    }
    showMinimized(); // hides it to the tray
}

void CMainFrame::OnTrayExit() {
    // Posted, as the tray menu has not finished closing yet.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam) {
    m_tray.OnTrayNotification(wParam, lParam);
}
