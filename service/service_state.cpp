/*
 * Keeps the status record behind one mutex shared by the handler and the service thread. The stop
 * flag is also set under that mutex, the one Sleep waits on.
 */
#include "service/service_state.h"

using namespace platform;

CServiceState::CServiceState() {
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS;
    m_status.dwCurrentState = SERVICE_START_PENDING;
    m_status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_PAUSE_CONTINUE;
}

SERVICE_STATUS CServiceState::Status() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

SERVICE_STATUS CServiceState::EditStatus(const std::function<void(SERVICE_STATUS&)>& edit) {
    std::lock_guard lock(m_mutex);
    edit(m_status);
    return m_status;
}

bool CServiceState::Report() const {
    const SERVICE_STATUS status = Status();
    return SetServiceStatus(m_handle.load(), &status);
}

// Storing under the mutex means a Sleep that has checked the flag but not yet waited cannot miss
// the notification.
void CServiceState::RequestStop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop.store(1);
    }
    m_wake.notify_all();
}

void CServiceState::Sleep(std::chrono::milliseconds interval) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, interval, [this] { return m_stop.load() != 0; });
}
