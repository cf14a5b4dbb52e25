// The main window's steps that show dialogs.
#include "desktop/main_frame.h"

#include "client/adapters.h"
#include "desktop/dialogs/routers_dlg.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/options_command.h"

void CMainFrame::OnHostProperties() {
    const int index = m_tree->SelectedHostIndex();
    {
        std::lock_guard lock(m_data.mutex);
        if (index < 0 || index >= m_data.hosts.GetCount())
            return;
    }
    AddressesChanged(); // the dialog offers the current adapters
}

void CMainFrame::OnOptions() {
    RunOptionsCommand(this, m_data);
}

void CMainFrame::OnNewAccount() {}

void CMainFrame::OnManageAccounts() {}

void CMainFrame::OnStatusLog() {}

void CMainFrame::OnInternetGateway() {
    CRoutersDlg dialog(StartGatewaySearch, this);
    dialog.DoModal();
}

void CMainFrame::OnAbout() {}

void CMainFrame::RunFirstRunSequence() {
    m_data.options.m_showWelcome = 0;
    m_data.options.Save();
}

bool CMainFrame::ConfirmExit() {
    return true;
}
