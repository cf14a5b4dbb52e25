// The client's requests to systemd (pkexec's password dialog, systemctl),
// run on a thread beside the user-interface thread so that the window keeps
// painting and answering while they wait: one request at a time, in the
// order they were asked for. Each request's ending is handed back to the
// user-interface thread.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class CServiceWork : public QObject {
    Q_OBJECT

public:
    CServiceWork();
    // A request still running is not waited for: it ends with the process.
    ~CServiceWork() override;

    // Runs work beside the user-interface thread once the requests queued
    // before it have ended, then done (if any) on the user-interface thread.
    // what: the status-bar text while it runs.
    void Queue(const QString& what, std::function<void()> work, std::function<void()> done = {});
    // Stop, then start the service; folded into a restart still waiting.
    void QueueRestart();

    bool IsBusy() const { return m_running || !m_waiting.empty(); }
    // What the running request does; "" while none runs.
    QString Doing() const { return m_running ? m_doing : QString(); }

signals:
    void busyChanged(bool busy);
    void doingChanged(const QString& what); // "" when the last request ended

private:
    struct Request {
        QString what;
        std::function<void()> work;
        std::function<void()> done;
        bool restart = false;
    };
    void Add(Request request);
    void StartNext();
    void OnRequestEnded(const std::function<void()>& done);

    std::deque<Request> m_waiting;
    bool m_running = false;
    QString m_doing;
};
