// What the service's two threads share: the status record the service
// manager is told about, the stop and pause flags, and the loop's sleep.
#pragma once

#include "platform/service_manager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class CServiceState {
public:
    // The record as the service starts: own and shared process (0x30), start
    // pending, stop and pause/continue accepted, every number 0. Flags 0.
    CServiceState();

    platform::SERVICE_STATUS Status() const;
    // Changes the record under the lock; the result is the record as changed.
    platform::SERVICE_STATUS EditStatus(const std::function<void(platform::SERVICE_STATUS&)>& edit);

    void SetHandle(platform::SERVICE_STATUS_HANDLE handle) { m_handle = handle; }
    // Reports the record as it stands; false with the error number set.
    bool Report() const;

    bool StopRequested() const { return m_stop.load() != 0; }
    bool Paused() const { return m_pause.load() != 0; }
    // Sets the stop flag and wakes the loop at once.
    void RequestStop();
    void SetPaused(bool paused) { m_pause.store(paused ? 1 : 0); }

    // Sleeps for the interval, or less when a stop is requested.
    void Sleep(std::chrono::milliseconds interval);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    platform::SERVICE_STATUS m_status;
    std::atomic<platform::SERVICE_STATUS_HANDLE> m_handle{0};
    std::atomic<int> m_stop{0};
    std::atomic<int> m_pause{0};
};
