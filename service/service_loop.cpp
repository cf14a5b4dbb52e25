#include "service/service_loop.h"

#include "client/gateway_watch.h"
#include "client/logger.h"
#include "client/shared_data.h"
#include "client/update_cycle.h"

namespace {

bool AutoRefreshOn() {
    const CSharedData& data = TheSharedData();
    std::lock_guard lock(data.mutex);
    return data.options.m_autoRefresh != 0;
}

} // namespace

void RunServiceLoop(CServiceState& state, std::chrono::milliseconds interval) {
    // The loop has nothing else to do meanwhile: a pass waits for the whole answer.
    CGatewayWatch gateway("[Service] ", CGatewayWatch::kAnswerTimeout);
    while (!state.StopRequested()) {
        if (!state.Paused() && AddressesChangedThisPass(&gateway) && AutoRefreshOn()) {
            CLogger::LogProgramEvent("[Service] Detected IP change, updating hosts.");
            UpdateHostsProc(nullptr);
        }
        state.Sleep(interval);
    }
}
