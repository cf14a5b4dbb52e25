#include "desktop/tessary_app.h"

#include "client/adapters.h"
#include "client/shared_data.h"
#include "desktop/main_frame.h"
#include "desktop/session_end.h"
#include "desktop/single_instance.h"
#include "platform/sockets.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {
// How long the end of the program waits for a run still talking to a
// server. A run is not waited for beyond it: it ends with the process.
constexpr std::chrono::milliseconds kRunGrace{300};
} // namespace

CTessaryApp::CTessaryApp() = default;
CTessaryApp::~CTessaryApp() = default;

bool CTessaryApp::InitInstance(bool startInTray) {
    // One client per user: a later start shows the running one's window.
    m_instance = std::make_unique<CSingleInstance>();
    if (!m_instance->Claim() && CSingleInstance::ActivateRunning())
        return false;
    // Closing the window ends the program, not the last window going away:
    // a window hidden in the tray is no reason to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    TheSharedData().Load();
    WSADATA wsaData;
    WSAStartup(0x0002, &wsaData);
    GetAdapterList(RememberedAdapters());

    m_frame = std::make_unique<CMainFrame>(TheSharedData());
    QObject::connect(m_frame.get(), &CMainFrame::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The session ending quits without the exit question: exit(), since
    // quit() would first ask every window to close.
    WatchSessionEnd([] { QCoreApplication::exit(0); });
    m_instance->SetActivateHandler([frame = m_frame.get()] { frame->RestoreWindow(); });
    m_frame->Create();
    // Ended during the welcome: gone without showing the window.
    if (SessionEnding())
        return false;
    if (!startInTray || !m_frame->Tray().IsShownInTray())
        m_frame->show();
    return true;
}

int CTessaryApp::ExitInstance() {
    const bool runsEnded = m_frame == nullptr || m_frame->EndRuns(kRunGrace);
    // A request to systemd may wait for minutes (a password dialog left open).
    const bool serviceWorkEnded = m_frame == nullptr || !m_frame->ServiceWork().IsBusy();
    WSACleanup();
    if (!runsEnded || !serviceWorkEnded) {
        // A worker still waits on the network or on systemd. Saves are atomic
        // and every log line is one write, so ending here tears no file.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    m_frame.reset();
    return 0;
}
