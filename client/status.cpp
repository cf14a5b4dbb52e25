/*
 * Sends a status id to the run's window when there is one, then writes it with its detail to the
 * status log.
 */
#include "client/status.h"

#include "client/logger.h"

void PostStatus(HWND window, unsigned statusId, int hostIndex) {
    if (window != nullptr)
        window->SendMessage(WM_UPDATE_STATUS, statusId, hostIndex);
}

void ReportStatus(HWND window, unsigned statusId, int hostIndex, const std::string& detail) {
    PostStatus(window, statusId, hostIndex);
    CLogger::LogStatus(statusId, detail);
}
