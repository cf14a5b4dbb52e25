// The main window's creation, its window events and the close handling.
#include "desktop/main_frame.h"

#include "client/gateway_watch.h"
#include "client/host_retrieval.h"
#include "client/update_cycle.h"
#include "desktop/data_folder_notice.h"
#include "desktop/dialogs/confirm_dlg.h"
#include "desktop/dialogs/welcome_dlg.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/res_string.h"
#include "desktop/retry_hand_off.h"
#include "desktop/session_end.h"
#include "desktop/window_bridge.h"
#include "platform/ui/menu_builder.h"
#include "resources/icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>
#include <vector>

namespace {
constexpr QSize kInitialSize{250, 400};
constexpr const char* kExitQuestionService =
    "Are you sure you want to exit Tessary? Since Tessary is currently running as a service, "
    "your hosts will continue to be kept up to date.";
constexpr const char* kExitQuestionNormal =
    "Are you sure you want to exit Tessary? Tessary is not running as a background service, so "
    "if you close the program your hosts may not be kept up to date.";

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

CMainFrame::CMainFrame(CSharedData& data)
    : m_data(data), m_retry(RetryWaitsOfThisBuild()),
      m_retryHandOff(std::make_shared<CRetryHandOff>()) {
    setWindowTitle(ResString(IDS_MAIN_CAPTION));
    resize(kInitialSize);
    m_bridge = std::make_shared<CWindowBridge>(
        this, [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            OnMessage(message, wParam, lParam);
        });
    // The runner holds the bridge, not the window: a run that outlives the
    // window finds the bridge closed and reports to nobody.
    m_runs = std::make_unique<CRunScheduler>(
        [bridge = m_bridge, handOff = m_retryHandOff, &data](RunKind kind) {
            CRunResult result;
            if (kind == RunKind::Update) {
                const std::optional<std::vector<int>> only = handOff->Take();
                result = RunUpdateCycle(bridge.get(), data, only ? &*only : nullptr);
            } else {
                RetrieveHostsProc(bridge.get(), data);
            }
            // Synchronous: the result outlives the message's handling.
            bridge->SendMessage(WM_RUN_FINISHED, static_cast<std::uintptr_t>(kind),
                                reinterpret_cast<std::intptr_t>(&result));
        });
}

CMainFrame::~CMainFrame() {
    m_bridge->Close();
    // The bridge is closed, so the run under way reports to nobody; resetting
    // waits (joins the worker) until that run has ended, and drops the
    // waiting ones. EndRuns has usually let it end already.
    m_runs.reset();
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

void CMainFrame::WatchDataFolder() {
    m_dataFolderNotice = std::make_unique<CDataFolderNotice>(this);
    m_dataFolderNotice->CheckFolder();
}

void CMainFrame::MakeStartUpDecision() {
    if (m_data.options.m_showWelcome == 0)
        RunNow(RunKind::Update);
    else
        RunFirstRunSequence();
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

HWND CMainFrame::RunReportTarget() const {
    return m_bridge.get();
}

void CMainFrame::RestoreWindow() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    BringBackDialogs();
}

std::vector<QWidget*> CMainFrame::OpenDialogs() const {
    std::vector<std::pair<int, QWidget*>> dialogs; // (depth below this window, dialog)
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible())
            continue;
        if (const int depth = WindowsBetween(widget, this); depth > 0)
            dialogs.emplace_back(depth, widget);
    }
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> outerFirst;
    for (const auto& [depth, dialog] : dialogs)
        outerFirst.push_back(dialog);
    return outerFirst;
}

void CMainFrame::BringBackDialogs() {
    // The open dialogs went to the tray with the window; left there, a
    // modal one would block every click on the window unseen. Outer dialogs
    // first, so the innermost ends on top with the focus.
    for (QWidget* dialog : OpenDialogs()) {
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
        dialog->raise();
    }
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->activateWindow();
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
    if (!isMinimized() || !m_tray.IsShownInTray())
        return;
    // The open dialogs go along, whether or not the window manager minimises
    // a window's dialogs with it (not every one does, nor always in time).
    for (QWidget* dialog : OpenDialogs())
        dialog->showMinimized();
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

void CMainFrame::focusInEvent(QFocusEvent*) {
    m_tree->setFocus();
}
