// The service's loop: look at the adapters and the gateway's external
// address once an interval and run an update when either changed and
// automatic updating is on; run a failed update again when its retry is due.
#pragma once

#include "client/retry_schedule.h"
#include "service/service_state.h"

#include <chrono>

// The program's check interval.
constexpr std::chrono::minutes kCheckInterval{1};

// Runs until the state's stop flag is set. Skips the check and the retries
// while paused; the check runs even when "Auto Refresh" is off, so the
// remembered adapters stay current. An update run is waited for; the sleep
// until the next check or the retry due, whichever comes first, ends at once
// on stop.
void RunServiceLoop(CServiceState& state, std::chrono::milliseconds interval,
                    RetryWaits retryWaits = RetryWaits());
