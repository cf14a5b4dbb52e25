#include "client/run_result.h"

#include "resources/status_ids.h"


namespace {

// What one status says about its account's update.
RunFailure FailureOf(unsigned statusId) {
    switch (statusId) {
    case IDS_CONNECT_FAILED:   // refused, timed out, no such server (yet)
    case IDS_INVALID_RESPONSE: // no greeting, a login or host list cut short, a garbled reply
    case IDS_UPDATE_FAILED:    // no reply to an update
    case IDS_TRY_AGAIN_LATER:  // the server asks for it
    case IDS_LOGIN_REQUIRED:   // the server lost the session
        return RunFailure::MayPass;
    case IDS_INVALID_LOGIN: // trying again could get the account locked
    case IDS_ACCOUNT_EXPIRED:
    case IDS_ACCOUNT_LOCKED:
    case IDS_HOST_INVALID:
    case IDS_IP_INVALID:
    case IDS_IP_UNDETERMINED:
    case IDS_INVALID_SYNTAX: // the same command would be rejected again
        return RunFailure::NeedsUser;
    default:
        return RunFailure::None;
    }
}

// MayPass outranks NeedsUser: one account that may pass is worth a retry.
RunFailure Worse(RunFailure a, RunFailure b) {
    auto rank = [](RunFailure f) {
        return f == RunFailure::MayPass ? 2 : f == RunFailure::NeedsUser ? 1 : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace

RunFailure JudgeAccount(const std::vector<unsigned>& statuses) {
    RunFailure failure = RunFailure::None;
    bool loggedOut = false;
    for (unsigned status : statuses) {
        failure = Worse(failure, FailureOf(status));
        loggedOut = loggedOut || status == IDS_LOGGED_OUT;
    }
    if (failure == RunFailure::None && !loggedOut)
        failure = RunFailure::MayPass;
    return failure;
}

void CRunResult::AddAccount(int accountId, RunFailure accountFailure) {
    failure = Worse(failure, accountFailure);
    if (accountFailure == RunFailure::MayPass)
        retryAccounts.push_back(accountId);
}
