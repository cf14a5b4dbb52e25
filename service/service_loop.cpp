/*
 * Drives the service's periodic work. Each pass may look for an address change and runs at most
 * one update, for either a change or a due retry. It then sleeps until the next check or the
 * retry, whichever is sooner. The retry schedule lives in the loop and learns each run's result
 * through RunUpdate.
 */
#include "service/service_loop.h"

#include "client/gateway_watch.h"
#include "client/logger.h"
#include "client/shared_data.h"
#include "client/update_cycle.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

bool AutoRefreshOn() {
    const CSharedData& data = TheSharedData();
    std::lock_guard lock(data.mutex);
    return data.options.m_autoRefresh != 0;
}

// A retry runs only the accounts whose failure may pass.
void RunUpdate(CRetrySchedule& retry, bool isRetry) {
    const std::vector<int> retryAccounts = retry.RetryAccounts();
    const CRunResult result =
        RunUpdateCycle(nullptr, TheSharedData(), isRetry ? &retryAccounts : nullptr);
    retry.RunEnded(result, isRetry, Clock::now());
}

} // namespace

void RunServiceLoop(CServiceState& state, std::chrono::milliseconds interval,
                    RetryWaits retryWaits) {
    CRetrySchedule retry(retryWaits);
    // The loop has nothing else to do meanwhile: a pass waits for the whole answer.
    CGatewayWatch gateway("[Service] ", CGatewayWatch::kAnswerTimeout);
    Clock::time_point nextCheck = Clock::now();
    while (!state.StopRequested()) {
        const bool checkDue = Clock::now() >= nextCheck;
        if (!state.Paused()) {
            // AddressesChangedThisPass runs before AutoRefreshOn, so the adapters are looked at
            // even when updating is off. A detected change takes precedence over a due retry in
            // the same pass.
            if (checkDue && AddressesChangedThisPass(&gateway) && AutoRefreshOn()) {
                CLogger::LogProgramEvent("[Service] Detected IP change, updating hosts.");
                RunUpdate(retry, false);
            } else if (retry.Due(Clock::now())) {
                CLogger::LogProgramEvent("[Service] " + RetryLogLine(retry.NextRetry()));
                RunUpdate(retry, true);
            }
        }
        // This is measured from the end of the pass, so an update's run time delays the next
        // check. With a 60 s interval and a 10 s update, checks come 70 s apart. While paused, the
        // check is skipped but still rescheduled.
        if (checkDue)
            nextCheck = Clock::now() + interval;
        const bool retryAhead = retry.Pending() && !state.Paused();
        const Clock::time_point wakeAt =
            retryAhead ? std::min(nextCheck, retry.DueAt()) : nextCheck;
        // Rounded up so the wake does not fall before wakeAt. A wake time already past gives a
        // wait that returns at once.
        state.Sleep(std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now()));
    }
}
