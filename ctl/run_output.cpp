#include "ctl/run_output.h"

#include "client/host_retrieval.h"
#include "client/journal_echo.h"
#include "client/logger.h"
#include "client/status.h"
#include "client/update_cycle.h"

#include <algorithm>
#include <cstdio>

namespace {

// The run's window: keeps the status ids it is sent. A run reports on its
// own thread, which here is the only one.
class CStatusRecorder : public platform::IMessageWindow {
public:
    void SendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) override {
        if (message == WM_UPDATE_STATUS)
            m_ids.push_back(static_cast<unsigned>(wParam));
    }
    const std::vector<unsigned>& Ids() const { return m_ids; }

private:
    std::vector<unsigned> m_ids;
};

} // namespace

bool RunSucceeded(const std::vector<unsigned>& statusIds) {
    return std::none_of(statusIds.begin(), statusIds.end(), IsFailedStatus);
}

bool RunPrintingStatus(RunKind kind, CSharedData& data) {
    CLogger::SetStatusLineObserver([](const std::string& text) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    });
    CStatusRecorder window;
    if (kind == RunKind::Update)
        UpdateHostsProc(&window, data);
    else
        RetrieveHostsProc(&window, data);
    CLogger::SetStatusLineObserver(nullptr);
    return RunSucceeded(window.Ids());
}
