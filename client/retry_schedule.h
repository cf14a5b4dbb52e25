// When to run a failed update again: a growing wait after each run that
// failed for a reason that may pass, until a run updates every account.
#pragma once

#include "client/run_result.h"

#include <chrono>
#include <string>
#include <vector>

struct RetryWaits {
    std::chrono::milliseconds first{std::chrono::minutes(2)};    // after the failed run
    std::chrono::milliseconds longest{std::chrono::minutes(30)}; // the doubling stops here
};

// The waits of this build: the ones above, or in builds that read test knobs
// TESSARY_RETRY_WAIT_MS as the first wait, the longest then 15 times it (the
// same ratio as 2 and 30 minutes).
RetryWaits RetryWaitsOfThisBuild();

// The address check's period: the program's own, or TESSARY_CHECK_INTERVAL_MS
// in builds that read test knobs.
std::chrono::milliseconds CheckIntervalOfThisBuild(std::chrono::milliseconds interval);

// The program log's line for a retry (the service puts "[Service] " before it).
std::string RetryLogLine(int retry);

// Pure: the caller passes the time, so tests need no clock.
class CRetrySchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit CRetrySchedule(RetryWaits waits = RetryWaits()) : m_waits(waits) {}

    // A run ended at `now`. A retry that fails again waits twice as long as
    // the one before (at most the longest wait); any other run (an address
    // change, the user's command) that fails starts again from the first
    // wait. A run that updated every account, or failed only for reasons
    // needing the user, leaves nothing to retry.
    void RunEnded(const CRunResult& result, bool wasRetry, TimePoint now);
    // Nothing left to retry (a fresh run supersedes the retry).
    void Cancel();

    bool Pending() const { return m_retry > 0; }
    bool Due(TimePoint now) const { return Pending() && now >= m_dueAt; }
    TimePoint DueAt() const { return m_dueAt; }
    // The number of the retry that comes next (1 for the first), 0 when none.
    int NextRetry() const { return m_retry; }
    // The wait before that retry, as scheduled.
    std::chrono::milliseconds Wait() const { return m_wait; }
    // The accounts the retry runs again (by id): those of the last run whose
    // own failure may pass.
    const std::vector<int>& RetryAccounts() const { return m_accounts; }

private:
    RetryWaits m_waits;
    std::vector<int> m_accounts;
    int m_retry = 0;
    std::chrono::milliseconds m_wait{0};
    TimePoint m_dueAt{};
};
