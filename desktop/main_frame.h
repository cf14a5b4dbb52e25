// The desktop client's main window: the host tree, a one-pane status bar,
// the menu bar, the tray icon, the one-minute address check, and the worker
// that runs updates and retrievals off the user-interface thread.
#pragma once

#include "client/run_scheduler.h"
#include "client/shared_data.h"
#include "desktop/tray_notify_icon.h"
#include "platform/message_window.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

class CGatewayWatch;
class CHostTreeCtrl;
class CWindowBridge;
class QAction;
class QLabel;

// A run tells the window it has ended (after its last status message).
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

    void RebuildTree();
    QString PaneText() const;
    void SetPaneText(const QString& text);

    CHostTreeCtrl* Tree() const { return m_tree; }
    CTrayNotifyIcon& Tray() { return m_tray; }
    HWND Window() const; // what runs report to
    CRunScheduler& Runs() { return *m_runs; }

    // Lets a run still working finish within the budget; false if it has not.
    // Afterwards no run waits for this window any more.
    bool EndRuns(std::chrono::milliseconds budget);

signals:
    // The close was accepted: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void CreateTree();
    void CreateStatusBar();
    void CreateMenuBar();
    void CreateTrayIcon();
    void StartTimer();
    void MakeStartUpDecision();

    void UpdateCommandStates();
    void OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);
    void OnRunFinished();
    void HideWhenMinimised();

    // Commands.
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

    // Dialog steps (main_frame_dialogs.cpp).
    void RunFirstRunSequence();
    // The exit confirmation of the close handling; false keeps the program running.
    bool ConfirmExit();
    void StartRun(RunKind kind);

    CSharedData& m_data;
    CHostTreeCtrl* m_tree = nullptr;
    QLabel* m_pane = nullptr;
    CTrayNotifyIcon m_tray;
    QTimer m_timer;
    std::unique_ptr<CGatewayWatch> m_gatewayWatch; // asked on each timer pass
    std::shared_ptr<CWindowBridge> m_bridge;
    std::unique_ptr<CRunScheduler> m_runs;
    std::map<unsigned, QAction*> m_actions; // menu items by command
    QStringList m_failedHosts;              // of the run under way, for its notification
};
