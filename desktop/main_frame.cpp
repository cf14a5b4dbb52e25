#include "desktop/main_frame.h"

#include "client/gateway_watch.h"
#include "client/host_retrieval.h"
#include "client/logger.h"
#include "client/status.h"
#include "client/update_cycle.h"
#include "desktop/data_folder_notice.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/web_pages.h"
#include "desktop/window_bridge.h"
#include "platform/ui/menu_builder.h"
#include "platform/ui/url_opener.h"
#include "resources/icons.h"
#include "resources/string_table.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <utility>
#include <algorithm>
#include <vector>

namespace {
constexpr int kAddressTimer = 1;
constexpr int kRetryTimer = 2;
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kAddressCheckPeriod{60000};
// How long the timer's pass waits on the user-interface thread for the
// gateway's answer (a gateway on the local network answers in a few ms); a
// later answer is weighed on the next pass.
constexpr std::chrono::milliseconds kGatewayAnswerWait{250};
constexpr QSize kInitialSize{250, 400};

QString ResString(unsigned id) {
    return QString::fromStdString(LoadResString(id));
}

// Every command item of a menu and its submenus.
void CollectCommandActions(const QList<QAction*>& actions, QList<QAction*>& found) {
    for (QAction* action : actions) {
        if (action->menu() != nullptr)
            CollectCommandActions(action->menu()->actions(), found);
        else if (MenuCommand(action) != 0)
            found.append(action);
    }
}
// How many windows lie from the dialog up to and including its owner, or 0
// when the owner is not above it.
int WindowsBetween(const QWidget* dialog, const QWidget* owner) {
    int windows = 0;
    for (const QWidget* up = dialog->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up->isWindow())
            ++windows;
        if (up == owner)
            return windows;
    }
    return 0;
}
} // namespace

StatusAction StatusActionFor(unsigned statusId) {
    switch (statusId) {
    case IDS_UPDATING_HOSTS:
    case IDS_UPDATE_SUCCESSFUL:
        return StatusAction::PaneAndSuccessImage;
    case IDS_UPDATE_FAILED:
    case IDS_HOST_INVALID:
    case IDS_IP_INVALID:
    case IDS_IP_UNDETERMINED:
    case IDS_TRY_AGAIN_LATER:
        return StatusAction::PaneAndFailureImage;
    case IDS_RETRIEVE_FINISHED:
        return StatusAction::RebuildTree;
    default:
        return StatusAction::PaneOnly;
    }
}

CMainFrame::CMainFrame(CSharedData& data) : m_data(data), m_retry(RetryWaitsOfThisBuild()) {
    setWindowTitle(ResString(IDS_MAIN_CAPTION));
    resize(kInitialSize);
    m_bridge = std::make_shared<CWindowBridge>(
        this, [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            OnMessage(message, wParam, lParam);
        });
    // The runner holds the bridge, not the window: a run that outlives the
    // window finds the bridge closed and reports to nobody.
    m_runs = std::make_unique<CRunScheduler>([bridge = m_bridge, &data](RunKind kind) {
        CRunResult result;
        if (kind == RunKind::Update)
            result = RunUpdateCycle(bridge.get(), data);
        else
            RetrieveHostsProc(bridge.get(), data);
        bridge->SendMessage(WM_RUN_FINISHED, static_cast<std::uintptr_t>(kind),
                            static_cast<std::intptr_t>(result.failure));
    });
}

CMainFrame::~CMainFrame() {
    m_bridge->Close();
    m_runs.reset(); // the run under way ends on its own; nothing waits for us now
}

void CMainFrame::Create() {
    CreateTree();
    CreateStatusBar();
    CreateMenuBar();
    CreateTrayIcon();
    WatchServiceWork();
    setWindowIcon(LoadResIcon(IDI_APP));
    RebuildTree();
    StartTimer();
    WatchDataFolder();
    MakeStartUpDecision();
}

void CMainFrame::WatchDataFolder() {
    m_dataFolderNotice = std::make_unique<CDataFolderNotice>(this);
    m_dataFolderNotice->CheckFolder();
}

void CMainFrame::CreateTree() {
    m_tree = new CHostTreeCtrl(this);
    setCentralWidget(m_tree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateCommandStates(); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommandStates(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this] { OnCommand(ID_HOST_PROPERTIES); });
}

void CMainFrame::CreateStatusBar() {
    // One pane: run statuses and the idle text; menu prompts show over it.
    m_pane = new QLabel(ResString(IDS_IDLE));
    statusBar()->addWidget(m_pane, 1);
    statusBar()->setSizeGripEnabled(true);
}

void CMainFrame::CreateMenuBar() {
    QMenuBar* bar = BuildMenuBar(*FindMenu(IDR_MAINFRAME), this);
    setMenuBar(bar);
    QList<QAction*> actions;
    CollectCommandActions(bar->actions(), actions);
    for (QAction* action : actions) {
        const unsigned id = MenuCommand(action);
        action->setStatusTip(ResString(id));
        if (id == ID_TOGGLE_STATUS_BAR) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
    }
    // Wide enough for the whole menu bar at the desktop's font: a narrower
    // window hides the last menus behind the bar's overflow button.
    resize(qMax(width(), bar->sizeHint().width()), height());
    // Leaving a menu puts the idle text back, as the prompts leave the pane.
    for (QAction* top : bar->actions())
        if (top->menu() != nullptr)
            connect(top->menu(), &QMenu::aboutToHide, this,
                    [this] { SetPaneText(ResString(IDS_IDLE)); });
}

void CMainFrame::CreateTrayIcon() {
    connect(&m_tray, &CTrayNotifyIcon::trayNotify, this,
            [this](std::uintptr_t wParam, std::intptr_t lParam) { OnTrayNotify(wParam, lParam); });
    connect(&m_tray, &CTrayNotifyIcon::command, this, [this](unsigned id) { OnCommand(id); });
    m_tray.Create(this, IDR_TRAY, ResString(IDS_MAIN_CAPTION), LoadResIcon(IDI_APP), IDR_TRAY);
}

void CMainFrame::WatchServiceWork() {
    // The status bar says what systemd is being asked, and the options that
    // started it are not offered again until it has ended.
    connect(&m_serviceWork, &CServiceWork::doingChanged, this, [this](const QString& what) {
        SetPaneText(what.isEmpty() ? ResString(IDS_IDLE) : what);
    });
    connect(&m_serviceWork, &CServiceWork::busyChanged, this, [this] { UpdateCommandStates(); });
}

void CMainFrame::StartTimer() {
    m_gatewayWatch = std::make_unique<CGatewayWatch>("", kGatewayAnswerWait);
    m_timer.setInterval(CheckIntervalOfThisBuild(kAddressCheckPeriod));
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kAddressTimer); });
    m_timer.start();
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { OnTimer(kRetryTimer); });
}

void CMainFrame::MakeStartUpDecision() {
    if (m_data.options.m_showWelcome == 0)
        OnRefreshHosts();
    else
        RunFirstRunSequence();
}

// --- Commands ---------------------------------------------------------------

void CMainFrame::OnCommand(unsigned id) {
    if (m_tree != nullptr && m_tree->OnCommand(id))
        return;
    if (!IsCommandEnabled(id))
        return;
    using Handler = void (CMainFrame::*)();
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
    OnOpenPage(id);
}

bool CMainFrame::IsCommandEnabled(unsigned id) const {
    if (id == ID_OPTIONS)
        return !m_serviceWork.IsBusy();
    if (id != ID_HOST_PROPERTIES)
        return true;
    const int index = m_tree != nullptr ? m_tree->SelectedHostIndex() : -1;
    std::lock_guard lock(m_data.mutex);
    return index >= 0 && index < m_data.hosts.GetCount();
}

void CMainFrame::UpdateCommandStates() {
    for (unsigned id : {ID_HOST_PROPERTIES, ID_OPTIONS})
        if (auto found = m_actions.find(id); found != m_actions.end())
            found->second->setEnabled(IsCommandEnabled(id));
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

void CMainFrame::OnRetrieveHosts() {
    if (m_data.options.IsServiceMode()) {
        m_serviceWork.QueueRestart();
        RebuildTree();
        return;
    }
    StartRun(RunKind::Retrieve);
}

void CMainFrame::OnRefreshHosts() {
    if (m_data.options.IsServiceMode()) {
        m_serviceWork.QueueRestart();
        RebuildTree();
        return;
    }
    StartRun(RunKind::Update);
}

void CMainFrame::StartRun(RunKind kind) {
    if (kind == RunKind::Update)
        CancelRetry(); // this run's outcome decides anew
    m_runs->Request(kind);
}

void CMainFrame::OnExit() {
    close();
}

void CMainFrame::OnToggleStatusBar() {
    const bool visible = !statusBar()->isVisible();
    statusBar()->setVisible(visible);
    if (auto found = m_actions.find(ID_TOGGLE_STATUS_BAR); found != m_actions.end())
        found->second->setChecked(visible);
}

void CMainFrame::OnTrayOpen() {
    if (isMinimized() || isHidden()) {
        RestoreWindow();
        return;
    }
    showMinimized(); // hides it to the tray
}

void CMainFrame::RestoreWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    BringBackDialogs();
}

void CMainFrame::BringBackDialogs() {
    // The window manager minimised the open dialogs with the window; left
    // there, a modal one would block every click on the window unseen.
    // Outer dialogs first, so the innermost ends on top with the focus.
    std::vector<std::pair<int, QWidget*>> dialogs; // (depth below this window, dialog)
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible())
            continue;
        if (const int depth = WindowsBetween(widget, this); depth > 0)
            dialogs.emplace_back(depth, widget);
    }
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, dialog] : dialogs) {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
        dialog->raise();
    }
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->activateWindow();
}

void CMainFrame::OnTrayExit() {
    // Posted, as the tray menu has not finished closing yet.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam) {
    m_tray.OnTrayNotification(wParam, lParam);
}

// --- Messages from runs ----------------------------------------------------

void CMainFrame::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == WM_UPDATE_STATUS)
        OnUpdateStatus(static_cast<unsigned>(wParam), static_cast<int>(lParam));
    else if (message == WM_RUN_FINISHED)
        OnRunFinished(static_cast<RunKind>(wParam), CRunResult{static_cast<RunFailure>(lParam)});
}

void CMainFrame::OnUpdateStatus(unsigned statusId, int hostIndex) {
    // A run sends one of these per host: each costs the same small amount
    // whatever the number of hosts (no walk of the tree or of a list).
    std::string hostType;
    {
        std::lock_guard lock(m_data.mutex);
        if (hostIndex < 0 || hostIndex >= m_data.hosts.GetCount())
            return;
        hostType = m_data.hosts[hostIndex].m_hostType;
    }
    const StatusAction action = StatusActionFor(statusId);
    if (action == StatusAction::RebuildTree) {
        RebuildTree();
        return;
    }
    SetPaneText(StatusText(statusId));
    if (action == StatusAction::PaneOnly)
        return;
    const bool failed = action == StatusAction::PaneAndFailureImage;
    if (QTreeWidgetItem* item = m_tree->FindHostItem(hostIndex))
        m_tree->SetItemImage(item, HostImage(hostType, failed));
    if (failed)
        NoteFailedHost(hostIndex);
}

const QString& CMainFrame::StatusText(unsigned statusId) {
    // Runs repeat the same few ids: keep the last one's text.
    if (statusId != m_statusTextId) {
        m_statusTextId = statusId;
        m_statusText = ResString(statusId);
    }
    return m_statusText;
}

void CMainFrame::NoteFailedHost(int hostIndex) {
    QString name;
    {
        std::lock_guard lock(m_data.mutex);
        if (hostIndex < 0 || hostIndex >= m_data.hosts.GetCount())
            return;
        name = QString::fromStdString(m_data.hosts[hostIndex].m_hostName);
    }
    if (!m_failedHostSet.contains(name)) {
        m_failedHostSet.insert(name);
        m_failedHosts.append(name);
    }
}

void CMainFrame::OnRunFinished(RunKind kind, const CRunResult& result) {
    if (kind == RunKind::Update) {
        m_retry.RunEnded(result, std::exchange(m_retryRunning, false), Clock::now());
        ShowRetryState();
    }
    if (m_failedHosts.isEmpty())
        return;
    m_tray.ShowMessage(
        ResString(IDS_MAIN_CAPTION),
        ResString(IDS_HOSTS_NOT_UPDATED).arg(m_failedHosts.join(QStringLiteral(", "))));
    m_failedHosts.clear();
    m_failedHostSet.clear();
}

void CMainFrame::ShowRetryState() {
    if (!m_retry.Pending()) {
        CancelRetry();
        return;
    }
    const QTime at = QTime::currentTime().addMSecs(static_cast<int>(RetryLeft().count()));
    const QString text = ResString(IDS_RETRY_PENDING).arg(at.toString(QStringLiteral("HH:mm")));
    SetPaneText(text);
    m_tray.SetTooltip(ResString(IDS_MAIN_CAPTION) + QLatin1Char('\n') + text);
    ArmRetryTimer();
}

std::chrono::milliseconds CMainFrame::RetryLeft() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_retry.DueAt() - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

void CMainFrame::ArmRetryTimer() {
    m_retryTimer.start(RetryLeft());
}

void CMainFrame::CancelRetry() {
    m_retry.Cancel();
    m_retryTimer.stop();
    m_tray.SetTooltip(ResString(IDS_MAIN_CAPTION));
}

void CMainFrame::RetryFailedUpdate() {
    const int retry = m_retry.NextRetry();
    // In service mode the service updates; with automatic updates off only
    // the user starts a run.
    if (m_data.options.IsServiceMode() || m_data.options.m_autoRefresh == 0) {
        CancelRetry();
        return;
    }
    m_tray.SetTooltip(ResString(IDS_MAIN_CAPTION));
    CLogger::LogProgramEvent(RetryLogLine(retry));
    m_retryRunning = true;
    m_runs->Request(RunKind::Update);
}

void CMainFrame::OnTimer(int timerId) {
    if (timerId == kRetryTimer) {
        if (m_retry.Due(Clock::now()))
            RetryFailedUpdate();
        else if (m_retry.Pending())
            ArmRetryTimer();
        return;
    }
    if (timerId != kAddressTimer)
        return;
    // Checked first, so the remembered list (and the gateway's address)
    // follows the addresses even while automatic updates are off.
    if (AddressesChangedThisPass(m_gatewayWatch.get()) && m_data.options.m_autoRefresh != 0)
        OnRefreshHosts();
}

void CMainFrame::RebuildTree() {
    // Built from copies: the tree's own signals must not run under the lock.
    CAccountList accounts;
    CHostList hosts;
    {
        std::lock_guard lock(m_data.mutex);
        accounts = m_data.accounts;
        hosts = m_data.hosts;
    }
    m_tree->Rebuild(accounts, hosts);
    UpdateCommandStates();
}

QString CMainFrame::PaneText() const {
    return m_pane->text();
}

void CMainFrame::SetPaneText(const QString& text) {
    m_pane->setText(text);
}

HWND CMainFrame::Window() const {
    return m_bridge.get();
}

bool CMainFrame::EndRuns(std::chrono::milliseconds budget) {
    m_bridge->Close();
    m_runs->DropWaiting();
    return m_runs->WaitUntilIdle(budget);
}

// --- Window events ---------------------------------------------------------

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        // After the state change has settled: hiding inside it confuses
        // some window managers.
        QMetaObject::invokeMethod(this, &CMainFrame::HideWhenMinimised, Qt::QueuedConnection);
}

void CMainFrame::HideWhenMinimised() {
    // Without a tray to come back from, the window stays in the task bar.
    if (isMinimized() && m_tray.IsShownInTray())
        hide();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!ConfirmExit()) {
        event->ignore();
        return;
    }
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    event->accept();
    emit closed();
}

void CMainFrame::focusInEvent(QFocusEvent*) {
    m_tree->setFocus();
}
