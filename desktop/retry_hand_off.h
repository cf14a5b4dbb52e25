// The accounts a retry runs again, handed from the window's thread (which
// keeps the retry schedule) to the worker that runs the update.
#pragma once

#include <mutex>
#include <utility>
#include <optional>
#include <vector>

struct CRetryHandOff {
    // The next update run is a retry of these accounts.
    void Set(std::vector<int> accounts) {
        std::lock_guard lock(mutex);
        retryAccounts = std::move(accounts);
    }
    // The next update run is a whole one.
    void Clear() {
        std::lock_guard lock(mutex);
        retryAccounts.reset();
    }
    // For the update run starting: its accounts if it is a retry.
    std::optional<std::vector<int>> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(retryAccounts, std::nullopt);
    }

private:
    std::mutex mutex;
    std::optional<std::vector<int>> retryAccounts;
};
