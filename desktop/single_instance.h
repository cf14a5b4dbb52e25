// One client per user: the first client to start owns the application's
// name on the session bus; a later start asks that one to show its window
// and ends, instead of a second tray icon and a second set of runs on the
// same files.
#pragma once

#include <QObject>
#include <functional>

class CSingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", TESSARY_APP_ID)

public:
    // True when this process is to run as the client: it took the name, or
    // there is no session bus to share it on.
    bool Claim();
    // Asks the client that owns the name to show its window; true when it
    // answered.
    static bool ActivateRunning();

    // What Activate does in the client that owns the name.
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }

public slots:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Activate();

private:
    std::function<void()> m_onActivate;
};
