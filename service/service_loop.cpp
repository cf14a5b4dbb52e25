#include "service/service_loop.h"

#include "client/adapters.h"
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
    while (!state.StopRequested()) {
        if (!state.Paused() && AddressesChanged() && AutoRefreshOn()) {
            CLogger::LogProgramEvent("[Service] Detected IP change, updating hosts.");
            UpdateHostsProc(nullptr);
        }
        state.Sleep(interval);
    }
}
