#include "tests/support/status_log.h"

#include "client/logger.h"
#include "client/status.h"

std::string StatusLogWithoutTimeStamps() {
    const std::string log = CLogger::ReadStatusLog();
    std::string text;
    for (std::string::size_type start = 0; start < log.size();) {
        const auto end = log.find("\r\n", start);
        const auto tab = log.find('\t', start);
        // Only a TAB before this line's CRLF counts as ending the stamp; a line without one is
        // kept whole, e.g. "stamp\tReady\r\n" gives "Ready\n".
        const auto from = (tab != std::string::npos && tab < end) ? tab + 1 : start;
        text += log.substr(from, end - from) + "\n";
        start = end + 2;
    }
    return text;
}

void CRecordingWindow::SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (message != WM_UPDATE_STATUS)
        return;
    std::lock_guard lock(m_mutex);
    m_statuses.emplace_back(static_cast<unsigned>(wParam), static_cast<int>(lParam));
}

std::vector<CRecordingWindow::Status> CRecordingWindow::Statuses() const {
    std::lock_guard lock(m_mutex);
    return m_statuses;
}

void CRecordingWindow::Clear() {
    std::lock_guard lock(m_mutex);
    m_statuses.clear();
}
