// Runs update and retrieve runs one at a time on a worker thread of their own.
//
// Two runs at once would fight over status.log, the host list and each
// account's serial. A run requested while another works waits for it; of each
// kind at most one run is kept waiting, and further requests fold into it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

enum class RunKind { Update, Retrieve };

class CRunScheduler {
public:
    using Runner = std::function<void(RunKind)>;
    explicit CRunScheduler(Runner runner);
    ~CRunScheduler(); // lets the current run finish, drops waiting ones

    CRunScheduler(const CRunScheduler&) = delete;
    CRunScheduler& operator=(const CRunScheduler&) = delete;

    void Request(RunKind kind);
    // Blocks until no run works or waits.
    void WaitUntilIdle();
    // The same within a budget; false when a run still works or waits.
    bool WaitUntilIdle(std::chrono::milliseconds budget);
    // Forgets the runs that wait; the one under way goes on.
    void DropWaiting();
    bool IsBusy() const;

private:
    void WorkerLoop();

    Runner m_runner;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<RunKind> m_waiting;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_worker;
};
