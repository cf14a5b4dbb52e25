// A small window manager (openbox) on the test's virtual display, for tests
// whose fault lives in what a window manager does: minimising a window
// together with its dialogs, raising and focusing windows.
//
// Start() returns once the manager decorates windows (a probe window gets a
// frame), so what the test does next already goes through it. The manager
// ends with this object.
#pragma once

#include <QProcess>
#include <QWidget>
#include <QtTest>

class WindowManager {
public:
    ~WindowManager() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // False when the program cannot be started or never takes over.
    bool Start(const QString& program) {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--sm-disable")});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QWidget probe;
        probe.resize(100, 100);
        probe.show();
        for (int waited = 0; waited < 10000; waited += 20) {
            QTest::qWait(20);
            if (probe.frameGeometry() != probe.geometry())
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            probe.hide(); // a new map goes through the manager once it runs
            probe.show();
        }
        return false;
    }

private:
    QProcess m_process;
};
