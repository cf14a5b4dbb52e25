// The desktop client's application object: loads the data, starts the
// sockets, fills the remembered adapter list and creates the main window;
// at the end lets a run still working go within a short moment.
#pragma once

#include <memory>

class CMainFrame;

class CTessaryApp {
public:
    CTessaryApp();
    ~CTessaryApp();

    // Start-up, in order; the main window is shown when it returns true.
    bool InitInstance();
    // Clean-up after the event loop; the program's exit status.
    int ExitInstance();

    CMainFrame* MainWindow() const { return m_frame.get(); }

private:
    std::unique_ptr<CMainFrame> m_frame;
};
