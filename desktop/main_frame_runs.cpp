// The main window's runs: "run now", what follows a data change, the
// statuses a run reports, the retry of a failed update and the timer.
#include "desktop/main_frame.h"

#include "client/gateway_watch.h"
#include "client/logger.h"
#include "client/status.h"
#include "desktop/host_tree_ctrl.h"
#include "desktop/res_string.h"
#include "desktop/retry_hand_off.h"
#include "desktop/window_bridge.h"

#include <QTime>
#include <algorithm>
#include <utility>

namespace {
constexpr int kAddressTimer = 1;
constexpr int kRetryTimer = 2;
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kAddressCheckPeriod{60000};
// The timer's pass never waits on the user-interface thread for the
// gateway: its answer (a few ms on the local network, at most the ask's
// time-out from a slow device) is looked for this often until it comes.
constexpr std::chrono::milliseconds kGatewayAnswerWait{0};
constexpr std::chrono::milliseconds kGatewayAnswerPoll{10};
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

void CMainFrame::StartTimer() {
    m_gatewayWatch = std::make_unique<CGatewayWatch>("", kGatewayAnswerWait);
    m_timer.setInterval(CheckIntervalOfThisBuild(kAddressCheckPeriod));
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kAddressTimer); });
    m_timer.start();
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { OnTimer(kRetryTimer); });
    m_gatewayAnswerPoll.setSingleShot(true);
    m_gatewayAnswerPoll.setInterval(kGatewayAnswerPoll);
    connect(&m_gatewayAnswerPoll, &QTimer::timeout, this, [this] { WeighLateGatewayAnswer(); });
}

bool CMainFrame::RestartServiceInstead() {
    if (!m_data.options.IsServiceMode())
        return false;
    m_serviceWork.QueueRestart();
    return true;
}

void CMainFrame::RunNow(RunKind kind) {
    if (RestartServiceInstead())
        RebuildTree();
    else
        StartRun(kind);
}

void CMainFrame::AfterDataChange(DataChange change) {
    if (change != DataChange::HostSettings)
        RebuildTree();
    if (!RestartServiceInstead() && change == DataChange::NewAccount)
        StartRun(RunKind::Update);
}

void CMainFrame::StartRun(RunKind kind) {
    if (kind == RunKind::Update)
        CancelRetry(); // this run's outcome decides anew
    m_runs->Request(kind);
}

// --- Messages from runs ----------------------------------------------------

void CMainFrame::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message == WM_UPDATE_STATUS)
        OnUpdateStatus(static_cast<unsigned>(wParam), static_cast<int>(lParam));
    else if (message == WM_RUN_FINISHED)
        OnRunFinished(static_cast<RunKind>(wParam),
                      lParam != 0 ? *reinterpret_cast<const CRunResult*>(lParam) : CRunResult{});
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
    m_retryHandOff->Clear();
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
    // Only the accounts that may pass; a run already under way or waiting
    // would take the list meant for this one, so then all accounts run.
    if (m_runs->IsBusy())
        m_retryHandOff->Clear();
    else
        m_retryHandOff->Set(m_retry.RetryAccounts());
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
    if (timerId == kAddressTimer)
        CheckAddresses();
}

void CMainFrame::CheckAddresses() {
    // Checked first, so the remembered list (and the gateway's address)
    // follows the addresses even while automatic updates are off.
    m_passStartedUpdate =
        AddressesChangedThisPass(m_gatewayWatch.get()) && m_data.options.m_autoRefresh != 0;
    if (m_passStartedUpdate)
        RunNow(RunKind::Update);
    if (m_gatewayWatch != nullptr && m_gatewayWatch->AnswerPending())
        m_gatewayAnswerPoll.start();
}

void CMainFrame::WeighLateGatewayAnswer() {
    const bool changed = m_gatewayWatch->LateAnswerChanged();
    if (m_gatewayWatch->AnswerPending()) {
        m_gatewayAnswerPoll.start();
        return;
    }
    // One run a pass: a changed adapter may have started it already.
    if (changed && !m_passStartedUpdate && m_data.options.m_autoRefresh != 0) {
        m_passStartedUpdate = true;
        RunNow(RunKind::Update);
    }
}

bool CMainFrame::EndRuns(std::chrono::milliseconds budget) {
    m_bridge->Close();
    m_runs->DropWaiting();
    return m_runs->WaitUntilIdle(budget);
}
