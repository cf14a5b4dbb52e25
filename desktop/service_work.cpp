#include "desktop/service_work.h"

#include "service_control/service_control.h"
#include "resources/string_table.h"

#include <QCoreApplication>
#include <QPointer>
#include <thread>

CServiceWork::CServiceWork() = default;
CServiceWork::~CServiceWork() = default;

void CServiceWork::Queue(const QString& what, std::function<void()> work,
                         std::function<void()> done) {
    Add({what, std::move(work), std::move(done)});
}

void CServiceWork::Add(Request request) {
    const bool wasBusy = IsBusy();
    m_waiting.push_back(std::move(request));
    if (!wasBusy)
        emit busyChanged(true);
    if (!m_running)
        StartNext();
}

void CServiceWork::QueueRestart() {
    // Two restarts in a row do nothing the second does not: the service
    // reads its files when it starts.
    if (!m_waiting.empty() && m_waiting.back().restart)
        return;
    Add({QString::fromStdString(LoadResString(IDS_RESTARTING_SERVICE)),
         [] { RestartService(); },
         {},
         true});
}

void CServiceWork::StartNext() {
    if (m_waiting.empty())
        return;
    Request request = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = true;
    m_doing = request.what;
    emit doingChanged(m_doing);
    // The thread hands its ending to the application object, which lives as
    // long as the program; the guard drops it once this object is gone.
    std::thread([work = std::move(request.work), done = std::move(request.done),
                 self = QPointer<CServiceWork>(this)]() mutable {
        work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done = std::move(done)] {
                if (self != nullptr)
                    self->OnRequestEnded(done);
            },
            Qt::QueuedConnection);
    }).detach();
}

void CServiceWork::OnRequestEnded(const std::function<void()>& done) {
    m_running = false;
    m_doing.clear();
    if (done)
        done();
    if (!m_waiting.empty()) {
        StartNext();
        return;
    }
    emit doingChanged(QString());
    emit busyChanged(false);
}
