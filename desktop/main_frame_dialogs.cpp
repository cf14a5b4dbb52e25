// The main window's steps that show dialogs.
#include "desktop/main_frame.h"

#include "client/adapters.h"
#include "client/logger.h"
#include "desktop/data_folder_notice.h"
#include "desktop/dialogs/about_dlg.h"
#include "desktop/dialogs/account_edits.h"
#include "desktop/dialogs/accounts_dlg.h"
#include "desktop/dialogs/confirm_dlg.h"
#include "desktop/dialogs/host_edits.h"
#include "desktop/dialogs/routers_dlg.h"
#include "desktop/dialogs/status_dlg.h"
#include "desktop/dialogs/welcome_dlg.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/options_command.h"
#include "desktop/session_end.h"

namespace {
constexpr const char* kExitQuestionService =
    "Are you sure you want to exit Tessary? Since Tessary is currently running as a service, "
    "your hosts will continue to be kept up to date.";
constexpr const char* kExitQuestionNormal =
    "Are you sure you want to exit Tessary? Tessary is not running as a background service, so "
    "if you close the program your hosts may not be kept up to date.";
} // namespace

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
    // The tree shows nothing of the address settings, so it stays as it is.
    if (EditHostByDialog(m_data, index, this) && m_data.options.IsServiceMode())
        m_serviceWork.QueueRestart(); // the service reads hosts.dat only when it starts
}

void CMainFrame::OnOptions() {
    RunOptionsCommand(this, m_data, m_serviceWork);
}

void CMainFrame::OnNewAccount() {
    if (!AddAccountByDialog(m_data, this))
        return;
    RebuildTree();
    if (m_data.options.IsServiceMode())
        m_serviceWork.QueueRestart();
    else
        OnRefreshHosts();
}

void CMainFrame::OnManageAccounts() {
    CAccountsDlg dialog(m_data, this);
    dialog.DoModal(); // every change is stored by the time it closes
    RebuildTree();
    if (m_data.options.IsServiceMode())
        m_serviceWork.QueueRestart();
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

void CMainFrame::RunFirstRunSequence() {
    // The session ending closes each dialog as if cancelled: then nothing
    // more is shown or stored, and the welcome stays due.
    const int failedSaves = SaveFailureCount();
    CWelcomeDlg welcome(this);
    welcome.DoModal();
    if (SessionEnding())
        return;
    OnNewAccount();
    if (SessionEnding())
        return;
    CWelcome2Dlg done(this);
    {
        std::lock_guard lock(m_data.mutex);
        done.m_accountsConfigured = m_data.accounts.GetCount() > 0;
    }
    // Never "configured" when the account could not be stored.
    done.m_nothingStored = SaveFailureCount() != failedSaves || !DataFolderUsable();
    done.DoModal();
    if (SessionEnding())
        return;
    // Whatever the user did, the welcome is not shown again.
    m_data.options.m_showWelcome = 0;
    m_data.options.Save();
}

bool CMainFrame::ConfirmExit() {
    const bool serviceMode = m_data.options.IsServiceMode();
    int& askOption =
        serviceMode ? m_data.options.m_confirmExitService : m_data.options.m_confirmExitNormal;
    if (askOption == 0)
        return true;
    CConfirmDlg dialog(this);
    dialog.m_question = serviceMode ? kExitQuestionService : kExitQuestionNormal;
    const int answer = dialog.DoModal();
    if (dialog.m_doNotShowAgain != 0) {
        askOption = 0;
        m_data.options.Save();
    }
    return answer != IDNO;
}
