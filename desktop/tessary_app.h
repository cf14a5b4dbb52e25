// The desktop client's application object: loads the data, starts the
// sockets, fills the remembered adapter list and creates the main window;
// at the end lets a run still working go within a short moment.
#pragma once

#include <memory>

class CMainFrame;
class CSingleInstance;

class CTessaryApp {
public:
    CTessaryApp();
    ~CTessaryApp();

    // Start-up, in order. True: the main window is shown, or kept in the
    // tray when startInTray (the autostart entry's switch) and a tray is
    // there. False: the program ends with ExitInstance's status (another
    // client of this user runs and was shown, or the session ended during
    // the welcome).
    bool InitInstance(bool startInTray = false);
    // Clean-up after the event loop; the program's exit status.
    int ExitInstance();

    CMainFrame* MainWindow() const { return m_frame.get(); }

private:
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<CMainFrame> m_frame;
};
