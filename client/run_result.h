// How an update run ended, judged from the status ids it reported: whether
// every account was updated and, if not, whether trying again may help.
#pragma once

#include <vector>

enum class RunFailure {
    None,      // every account logged in, every host updated or up to date
    MayPass,   // at least one failure that may pass (network, server, "try again later")
    NeedsUser, // only failures the user must fix (refused login, host or address invalid)
};

struct CRunResult {
    RunFailure failure = RunFailure::None;
    // The accounts (by id) whose own failure may pass: what a retry runs
    // again. An account refused for a reason that needs the user is left
    // out, so that a retry never repeats a refused login.
    std::vector<int> retryAccounts;

    // Adds one account's verdict to the run's.
    void AddAccount(int accountId, RunFailure accountFailure);

    // Every host updated or up to date.
    bool AllUpdated() const { return failure == RunFailure::None; }
    // Running again later may succeed; a run that failed only for reasons
    // needing the user would repeat the same refusal.
    bool WorthRetrying() const { return failure == RunFailure::MayPass; }
};

// One account's verdict from the status ids it reported, in order, from its
// "Connecting to server..." on. An account that ends without "Logged out"
// and without a failure of its own (a greeting whose salt gives no login
// hash) counts as a failure that may pass.
RunFailure JudgeAccount(const std::vector<unsigned>& statuses);
