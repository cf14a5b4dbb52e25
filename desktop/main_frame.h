// The desktop client's main window: the host tree, a one-pane status bar,
// the menu bar, the tray icon, the one-minute address check, and the worker
// that runs updates and retrievals off the user-interface thread.
#pragma once

#include "client/retry_schedule.h"
#include "client/run_scheduler.h"
#include "client/shared_data.h"
#include "desktop/service_work.h"
#include "desktop/tray_notify_icon.h"
#include "platform/message_window.h"

#include <QMainWindow>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

class CDataFolderNotice;
class CGatewayWatch;
class CHostTreeCtrl;
class CWindowBridge;
struct CRetryHandOff;
class QAction;
class QLabel;

// A run tells the window it has ended (after its last status message).
// wParam: its RunKind; lParam: the address of an update run's CRunResult,
// valid while the message is handled (0: nothing to judge).
constexpr unsigned WM_RUN_FINISHED = platform::WM_USER + 12;

// What a status id does to the window.
enum class StatusAction {
    PaneAndSuccessImage, // "Updating hosts", "Update successful"
    PaneAndFailureImage, // the failed updates
    RebuildTree,         // the host list was retrieved
    PaneOnly,
};
StatusAction StatusActionFor(unsigned statusId);

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(CSharedData& data = TheSharedData());
    ~CMainFrame() override;

    // The creation sequence; ends with the start-up decision (Refresh Hosts
    // at once, or the first-run sequence when "Show welcome" is on).
    void Create();

    // A command from the menus, the tray or a key: offered to the tree
    // first, then to the frame's own handlers.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;

    // The window's end of a run's messages (on the user-interface thread).
    void OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void OnUpdateStatus(unsigned statusId, int hostIndex);
    void OnTimer(int timerId);

    // Shows the window, from the tray or the task bar, in front.
    void RestoreWindow();

    void RebuildTree();
    QString PaneText() const;
    void SetPaneText(const QString& text);

    CHostTreeCtrl* Tree() const { return m_tree; }
    CTrayNotifyIcon& Tray() { return m_tray; }
    const CRetrySchedule& Retry() const { return m_retry; }
    // The hosts the run under way failed to update, in order: its notification.
    const QStringList& FailedHosts() const { return m_failedHosts; }
    // What runs report to: the bridge to this window, closed once it goes.
    HWND RunReportTarget() const;
    CRunScheduler& Runs() { return *m_runs; }
    // The requests to systemd, beside the user-interface thread.
    CServiceWork& ServiceWork() { return m_serviceWork; }
    const CGatewayWatch* GatewayWatch() const { return m_gatewayWatch.get(); }

    // Lets a run still working finish within the budget; false if it has not.
    // Afterwards no run waits for this window any more.
    bool EndRuns(std::chrono::milliseconds budget);

signals:
    // The close was accepted: the program ends.
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // What a change of the stored data sets off (AfterDataChange).
    enum class DataChange {
        HostSettings, // a host's address settings: nothing the tree shows
        Accounts,     // accounts added, edited or removed: the tree shows them
        NewAccount,   // the first-run or New Account dialog's account: its hosts update at once
    };

    // Creation and window events (main_frame.cpp).
    void CreateTree();
    void CreateStatusBar();
    void CreateMenuBar();
    void CreateTrayIcon();
    void WatchServiceWork();
    void WatchDataFolder();
    void MakeStartUpDecision();
    void RunFirstRunSequence();
    void HideWhenMinimised();
    void BringBackDialogs(); // the dialogs that went to the tray with the window
    std::vector<QWidget*> OpenDialogs() const; // shown, under this window, outer first
    // The exit confirmation of the close handling; false keeps the program running.
    bool ConfirmExit();

    // The command table and its handlers (main_frame_commands.cpp).
    void UpdateCommandStates();
    void OnHostProperties();
    void OnOpenPage(unsigned id);
    void OnOptions();
    void OnNewAccount();
    void OnManageAccounts();
    void OnRetrieveHosts();
    void OnRefreshHosts();
    void OnStatusLog();
    void OnInternetGateway();
    void OnAbout();
    void OnExit();
    void OnToggleStatusBar();
    void OnTrayOpen();
    void OnTrayExit();
    void OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);

    // Runs, their statuses, the retry of a failed update and the timer
    // (main_frame_runs.cpp).
    void StartTimer();
    // In service mode the service does the runs and reads the data files
    // only when it starts: asks for its restart and says true. Otherwise
    // false, and the caller acts here. The one place that makes this choice.
    bool RestartServiceInstead();
    // "Run now": the service restarted, or a run of the kind started here.
    void RunNow(RunKind kind);
    // What follows a change of the stored data: the tree, the service, a run.
    void AfterDataChange(DataChange change);
    void StartRun(RunKind kind);
    void OnRunFinished(RunKind kind, const CRunResult& result);
    const QString& StatusText(unsigned statusId);
    void NoteFailedHost(int hostIndex); // for the run's notification
    // A failed update's retry: its time in the status bar and the tooltip,
    // the timer that brings it; the retry itself.
    void ShowRetryState();
    void ArmRetryTimer();
    std::chrono::milliseconds RetryLeft() const;
    void RetryFailedUpdate();
    void CancelRetry();
    // The timer's pass, and the gateway's answer looked for after it.
    void CheckAddresses();
    void WeighLateGatewayAnswer();

    CSharedData& m_data;
    CHostTreeCtrl* m_tree = nullptr;
    QLabel* m_pane = nullptr;
    CTrayNotifyIcon m_tray;
    QTimer m_timer;
    QTimer m_retryTimer;
    CRetrySchedule m_retry;
    bool m_retryRunning = false; // the update run under way or waiting is a retry
    std::shared_ptr<CRetryHandOff> m_retryHandOff; // the retry's accounts, to the worker
    CServiceWork m_serviceWork;
    std::unique_ptr<CDataFolderNotice> m_dataFolderNotice; // the box when saves fail
    std::unique_ptr<CGatewayWatch> m_gatewayWatch; // asked on each timer pass
    QTimer m_gatewayAnswerPoll; // looks for the pass's answer without waiting for it
    bool m_passStartedUpdate = false; // the last pass started a run already
    std::shared_ptr<CWindowBridge> m_bridge;
    std::unique_ptr<CRunScheduler> m_runs;
    std::map<unsigned, QAction*> m_actions; // menu items by command
    QStringList m_failedHosts; // of the run under way, for its notification
    QSet<QString> m_failedHostSet; // the same, to test for one in constant time
    unsigned m_statusTextId = 0;   // the status whose text m_statusText holds
    QString m_statusText;
};
