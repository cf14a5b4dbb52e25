// Status messages: each outcome of a run goes to the run's window, then to
// the status log.
#pragma once

#include "platform/message_window.h"
#include "resources/status_ids.h"

#include <string>

// wParam: the status id; lParam: the host's index in the host list, or 0.
constexpr unsigned WM_UPDATE_STATUS = platform::WM_USER + 11;

// Sends WM_UPDATE_STATUS to the window and waits until it is handled; nothing
// without a window.
void PostStatus(HWND window, unsigned statusId, int hostIndex);

// PostStatus, then CLogger::LogStatus: the order every step reports in.
void ReportStatus(HWND window, unsigned statusId, int hostIndex = 0,
                  const std::string& detail = std::string());
