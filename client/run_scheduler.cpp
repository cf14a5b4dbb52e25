/*
 * Runs requested work on one worker thread started in the constructor. Request queues a run kind
 * unless that kind already waits, then wakes the worker through m_wake. The worker takes kinds in
 * queue order and calls the runner with the mutex released. When a run ends and nothing waits, it
 * signals m_idle, which releases WaitUntilIdle. The destructor sets m_stopping, clears the queue
 * and joins, so only a run already under way still completes.
 */
#include "client/run_scheduler.h"

#include <algorithm>

CRunScheduler::CRunScheduler(Runner runner)
    : m_runner(std::move(runner)), m_worker([this] { WorkerLoop(); }) {}

CRunScheduler::~CRunScheduler() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    m_worker.join();
}

void CRunScheduler::Request(RunKind kind) {
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_waiting.begin(), m_waiting.end(), kind) != m_waiting.end())
            return; // folds into the run already waiting
        m_waiting.push_back(kind);
    }
    m_wake.notify_all();
}

void CRunScheduler::WaitUntilIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_running && m_waiting.empty(); });
}

bool CRunScheduler::WaitUntilIdle(std::chrono::milliseconds budget) {
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, budget, [this] { return !m_running && m_waiting.empty(); });
}

void CRunScheduler::DropWaiting() {
    {
        std::lock_guard lock(m_mutex);
        m_waiting.clear();
        // While a run is under way the worker notifies m_idle itself when that run ends, since the
        // queue is then empty.
        if (m_running)
            return;
    }
    m_idle.notify_all();
}

bool CRunScheduler::IsBusy() const {
    std::lock_guard lock(m_mutex);
    return m_running || !m_waiting.empty();
}

void CRunScheduler::WorkerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        const RunKind kind = m_waiting.front();
        m_waiting.pop_front();
        m_running = true;
        // The mutex is released around the runner so Request, IsBusy and the waits work during a
        // run. A kind requested while it runs is queued again, because only waiting kinds are
        // folded.
        lock.unlock();
        m_runner(kind);
        lock.lock();
        m_running = false;
        if (m_waiting.empty())
            m_idle.notify_all();
    }
}
