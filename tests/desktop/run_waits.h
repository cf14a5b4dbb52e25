// Waiting in desktop tests for the main window's runs to end.
#pragma once

#include "desktop/main_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

// Waits until no run works or waits, nor any request to systemd; false after
// timeoutMs. The user-interface thread keeps handling the runs' messages
// meanwhile.
inline bool WaitUntilRunsEnd(CMainFrame& frame, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (frame.Runs().IsBusy() || frame.ServiceWork().IsBusy()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    QCoreApplication::processEvents();
    return true;
}
