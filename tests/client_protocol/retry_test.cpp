// Judging an update run by its statuses, and the retry schedule that follows.
#include "client/retry_schedule.h"
#include "client/run_result.h"
#include "resources/status_ids.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Statuses = std::vector<unsigned>;

// One account's conversation up to and after the login.
const Statuses kLoggedIn = {IDS_CONNECTING, IDS_WELCOME_RECEIVED, IDS_LOGGING_IN};
// The logout pair that closes every session that got past the login, whatever its hosts did.
const Statuses kLogOut = {IDS_LOGGING_OUT, IDS_LOGGED_OUT};

// Concatenates the status lists in the order given; empty parts add nothing, so Join({kLoggedIn,
// {}}) equals kLoggedIn.
Statuses Join(std::initializer_list<Statuses> parts) {
    Statuses all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A whole session: login, the "updating hosts" status, one outcome per host sent, then logout.
// Updated({}) is a session that sent no update at all, as when every host is static.
Statuses Updated(Statuses outcomes) {
    return Join({kLoggedIn, {IDS_UPDATING_HOSTS}, outcomes, kLogOut});
}

// The connection never opens, so neither login nor logout statuses follow.
const Statuses kRefused = {IDS_CONNECTING, IDS_CONNECT_FAILED};
// The login is refused and the session ends there, without a logout.
const Statuses kBadLogin = Join({kLoggedIn, {IDS_INVALID_LOGIN}});

// One account's statuses, judged alone.
TEST(JudgeAccount, ClassifiesEveryWayAnAccountEnds) {
    // One row: a label for the trace, the statuses one account produced, and the judgement
    // expected for them.
    struct Case {
        const char* what;
        Statuses statuses;
        RunFailure failure;
    };
    // Rows are grouped as clean ends, failures that may pass, and failures that need the user. The
    // last row shows the ranking within one account: an account holding both kinds is judged
    // MayPass.
    const Case cases[] = {
        {"every host updated", Updated({IDS_UPDATE_SUCCESSFUL, IDS_UPDATE_SUCCESSFUL}),
         RunFailure::None},
        {"only static hosts: nothing sent", Updated({}), RunFailure::None},
        {"host list fetched, then updated",
         Join({kLoggedIn,
               {IDS_RETRIEVING_HOSTS, IDS_HOST_RETRIEVED, IDS_RETRIEVE_FINISHED},
               {IDS_UPDATING_HOSTS, IDS_UPDATE_SUCCESSFUL},
               kLogOut}),
         RunFailure::None},
        // Failures that may pass.
        {"connection refused or timed out", kRefused, RunFailure::MayPass},
        {"no greeting", {IDS_CONNECTING, IDS_INVALID_RESPONSE}, RunFailure::MayPass},
        {"no login reply", Join({kLoggedIn, {IDS_INVALID_RESPONSE}}), RunFailure::MayPass},
        {"salt without a login hash: the account just ends", kLoggedIn, RunFailure::MayPass},
        {"host list read timed out",
         Join({kLoggedIn,
               {IDS_INVALID_RESPONSE, IDS_RETRIEVING_HOSTS},
               {IDS_UPDATING_HOSTS},
               kLogOut}),
         RunFailure::MayPass},
        {"update without reply", Updated({IDS_UPDATE_SUCCESSFUL, IDS_UPDATE_FAILED}),
         RunFailure::MayPass},
        {"try again later", Updated({IDS_TRY_AGAIN_LATER}), RunFailure::MayPass},
        {"garbled update reply", Updated({IDS_INVALID_RESPONSE}), RunFailure::MayPass},
        {"server lost the login", Updated({IDS_LOGIN_REQUIRED}), RunFailure::MayPass},
        // Failures that need the user.
        {"wrong user name or password", kBadLogin, RunFailure::NeedsUser},
        {"account expired", Join({kLoggedIn, {IDS_ACCOUNT_EXPIRED}}), RunFailure::NeedsUser},
        {"account locked", Join({kLoggedIn, {IDS_ACCOUNT_LOCKED}}), RunFailure::NeedsUser},
        {"login syntax rejected", Join({kLoggedIn, {IDS_INVALID_SYNTAX}}), RunFailure::NeedsUser},
        {"host invalid", Updated({IDS_HOST_INVALID}), RunFailure::NeedsUser},
        {"address invalid", Updated({IDS_IP_INVALID}), RunFailure::NeedsUser},
        {"address undetermined", Updated({IDS_IP_UNDETERMINED}), RunFailure::NeedsUser},
        {"update syntax rejected", Updated({IDS_INVALID_SYNTAX}), RunFailure::NeedsUser},
        // Within one account, a failure that may pass outranks one that needs the user.
        {"host invalid and try again later in one account",
         Updated({IDS_HOST_INVALID, IDS_TRY_AGAIN_LATER}), RunFailure::MayPass},
    };
    for (const Case& c : cases) {
        // Attaches the row's label to any failure below, so a broken row can be found in the
        // table.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JudgeAccount(c.statuses), c.failure);
    }
}

// Several accounts: the worst counts, one that may pass is worth a retry, and
// the retry names only the accounts whose own failure may pass.
TEST(RunResult, TheRunIsItsWorstAccountAndRetriesOnlyWhatMayPass) {
    struct Case {
        const char* what;
        std::vector<Statuses> accounts; // ids 1, 2, ... in this order
        RunFailure failure;
        std::vector<int> retryAccounts;
    };
    // One account whose single host updated.
    const Statuses fine = Updated({IDS_UPDATE_SUCCESSFUL});
    // The failure is expected to be MayPass as soon as any account may pass, even beside one that
    // needs the user. retryAccounts lists the ids of exactly those accounts, in the order added:
    // {kRefused, fine, kRefused} gives {1, 3}.
    const Case cases[] = {
        {"no accounts", {}, RunFailure::None, {}},
        {"one fine", {fine}, RunFailure::None, {}},
        {"refused, then fine", {kRefused, fine}, RunFailure::MayPass, {1}},
        {"fine, then refused", {fine, kRefused}, RunFailure::MayPass, {2}},
        {"bad login, then fine", {kBadLogin, fine}, RunFailure::NeedsUser, {}},
        {"bad login, then refused: the retry leaves the login alone",
         {kBadLogin, kRefused}, RunFailure::MayPass, {2}},
        {"refused twice", {kRefused, fine, kRefused}, RunFailure::MayPass, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRunResult result;
        // Ids count from 1, so account index i is added as id i + 1.
        for (size_t i = 0; i < c.accounts.size(); ++i)
            result.AddAccount(static_cast<int>(i) + 1, JudgeAccount(c.accounts[i]));
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.retryAccounts, c.retryAccounts);
        // AllUpdated and WorthRetrying are expected to follow from the failure alone, with no
        // other state.
        EXPECT_EQ(result.AllUpdated(), c.failure == RunFailure::None);
        EXPECT_EQ(result.WorthRetrying(), c.failure == RunFailure::MayPass);
    }
}

const CRunResult kUpdated{RunFailure::None, {}};
// A result worth retrying that names account 1.
const CRunResult kMayPass{RunFailure::MayPass, {1}};
const CRunResult kNeedsUser{RunFailure::NeedsUser, {}};

TEST(RetrySchedule, WaitsDoubleUpToTheLongestAndStopWhenNothingIsLeft) {
    // One run's end: the result passed to RunEnded, whether that run was itself a retry, the wait
    // expected from its end, and the expected NextRetry count.
    struct Step {
        CRunResult result;
        bool wasRetry;
        std::chrono::minutes wait; // 0: nothing pending afterwards
        int nextRetry;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The first case shows the waits 2, 4, 8 and 16 minutes, then 30 twice: doubling stops at the
    // longest wait. NextRetry counts the retries scheduled in a row. A run that is not a retry
    // starts again from the first wait, and a success or a failure that needs the user leaves
    // nothing pending.
    const Case cases[] = {
        {"retries failing, then one succeeds",
         {{kMayPass, false, 2min, 1},
          {kMayPass, true, 4min, 2},
          {kMayPass, true, 8min, 3},
          {kMayPass, true, 16min, 4},
          {kMayPass, true, 30min, 5},
          {kMayPass, true, 30min, 6},
          {kUpdated, true, 0min, 0}}},
        {"only the user can fix it", {{kNeedsUser, false, 0min, 0}}},
        {"a retry that meets a refusal stops",
         {{kMayPass, false, 2min, 1}, {kMayPass, true, 4min, 2}, {kNeedsUser, true, 0min, 0}}},
        {"an address change's run starts from the first wait again",
         {{kMayPass, false, 2min, 1}, {kMayPass, true, 4min, 2}, {kMayPass, false, 2min, 1}}},
        {"an address change's run that succeeds ends the retries",
         {{kMayPass, false, 2min, 1}, {kUpdated, false, 0min, 0}}},
        {"a retry with nothing pending counts as a fresh run", {{kMayPass, true, 2min, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRetrySchedule schedule;
        // An hour past the clock's zero point, a fixed origin that makes every expected due time
        // exact.
        auto now = CRetrySchedule::TimePoint() + 1h;
        for (const Step& step : c.steps) {
            schedule.RunEnded(step.result, step.wasRetry, now);
            // Pending is expected exactly when the step expects a wait.
            EXPECT_EQ(schedule.Pending(), step.wait > 0min);
            EXPECT_EQ(schedule.NextRetry(), step.nextRetry);
            // RetryAccounts is expected to echo the result's accounts while pending and to be
            // empty otherwise.
            EXPECT_EQ(schedule.RetryAccounts(),
                      step.wait > 0min ? step.result.retryAccounts : std::vector<int>{});
            if (step.wait > 0min) {
                EXPECT_EQ(schedule.DueAt(), now + step.wait);
                // A millisecond early is not due, the due time itself is: Due compares
                // inclusively.
                EXPECT_FALSE(schedule.Due(now + step.wait - 1ms));
                EXPECT_TRUE(schedule.Due(now + step.wait));
            } else {
                // With nothing pending, nothing becomes due even a day later.
                EXPECT_FALSE(schedule.Due(now + 24h));
            }
            // The next run ends 3 s after the due time, so each wait counts from the end of the
            // run. In the first case the second step's now is 1h + 2min + 3s and its retry is due
            // 4 minutes after that.
            now += step.wait + 3s; // the retry runs when due and takes a moment
        }
    }
}

// Cancel after a retry was scheduled is expected to clear the pending state, its accounts and its
// due time.
TEST(RetrySchedule, CancelLeavesNothingDue) {
    CRetrySchedule schedule;
    const auto now = CRetrySchedule::TimePoint() + 1h;
    schedule.RunEnded(kMayPass, false, now);
    schedule.Cancel();
    EXPECT_FALSE(schedule.Pending());
    EXPECT_TRUE(schedule.RetryAccounts().empty());
    EXPECT_FALSE(schedule.Due(now + 24h));
}

// A positive whole number of milliseconds sets the first wait, and the longest is 15 times it: 300
// gives 4500 ms. An empty, zero, negative, trailing-garbage or overflowing value falls back to 2
// and 30 minutes, the same 1:15 ratio.
TEST(RetrySchedule, TheTestKnobSetsTheFirstWaitAndTheLongestFollows) {
    struct Case {
        const char* value;
        std::chrono::milliseconds first, longest;
    };
    const Case cases[] = {
        {"300", 300ms, 4500ms}, {"", 2min, 30min},    {"0", 2min, 30min},
        {"-5", 2min, 30min},    {"12x", 2min, 30min}, {"99999999999999999999", 2min, 30min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ::setenv("TESSARY_RETRY_WAIT_MS", c.value, 1);
        // Read after setenv, so the test relies on each call reading the environment again.
        const RetryWaits waits = RetryWaitsOfThisBuild();
        EXPECT_EQ(waits.first, c.first);
        EXPECT_EQ(waits.longest, c.longest);
    }
    ::unsetenv("TESSARY_RETRY_WAIT_MS");
}

} // namespace
