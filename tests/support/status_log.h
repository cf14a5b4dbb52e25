// Reading status.log in tests, without the time stamps that vary.
#pragma once

#include "platform/message_window.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Each line's text after its time stamp and TAB, each ending in "\n".
std::string StatusLogWithoutTimeStamps();

// A window that records the status messages a run sends it.
class CRecordingWindow : public platform::IMessageWindow {
public:
    using Status = std::pair<unsigned, int>; // status id, host index
    void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::vector<Status> Statuses() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Status> m_statuses;
};
