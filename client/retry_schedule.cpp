/*
 * Reads the test knobs that shorten the retry waits and the check period, and keeps the retry
 * schedule: RunEnded after each run sets the next due time and the accounts to retry, and Cancel
 * clears them.
 */
#include "client/retry_schedule.h"

#include "platform/test_knobs.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr long long kLongestKnobMs = 24LL * 60 * 60 * 1000; // keeps the doubling far from overflow

// A knob's whole positive number of milliseconds (at most a day), if it is set to one.
std::optional<std::chrono::milliseconds> KnobMilliseconds(const char* name) {
    const auto text = platform::TestKnob(name);
    if (!text)
        return std::nullopt;
    long long value = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    // Trailing text ("500ms"), zero, negative values and more than a day all leave the default.
    if (error != std::errc() || at != end || value <= 0 || value > kLongestKnobMs)
        return std::nullopt;
    return std::chrono::milliseconds(value);
}

} // namespace

RetryWaits RetryWaitsOfThisBuild() {
    RetryWaits waits;
    if (const auto first = KnobMilliseconds("TESSARY_RETRY_WAIT_MS")) {
        waits.first = *first;
        // A knob of 1000 gives a first wait of 1 s, doubling up to 15 s.
        waits.longest = *first * 15;
    }
    return waits;
}

std::chrono::milliseconds CheckIntervalOfThisBuild(std::chrono::milliseconds interval) {
    return KnobMilliseconds("TESSARY_CHECK_INTERVAL_MS").value_or(interval);
}

std::string RetryLogLine(int retry) {
    return "Retrying failed update (retry " + std::to_string(retry) + "), updating hosts.";
}

void CRetrySchedule::RunEnded(const CRunResult& result, bool wasRetry, TimePoint now) {
    if (!result.WorthRetrying()) {
        Cancel();
        return;
    }
    // A retry whose schedule was cancelled meanwhile starts over from the first wait.
    if (wasRetry && Pending()) {
        // With the defaults: 2, 4, 8, 16, then 30 minutes for each later retry.
        m_wait = std::min(m_wait * 2, m_waits.longest);
        ++m_retry;
    } else {
        // The min keeps a first wait above the longest wait from exceeding it.
        m_wait = std::min(m_waits.first, m_waits.longest);
        m_retry = 1;
    }
    m_dueAt = now + m_wait;
    m_accounts = result.retryAccounts;
}

void CRetrySchedule::Cancel() {
    m_retry = 0;
    m_wait = std::chrono::milliseconds(0);
    m_dueAt = TimePoint();
    m_accounts.clear();
}
