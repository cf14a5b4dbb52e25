/*
 * Checks that CRunScheduler runs its callback for one request at a time and folds requests that
 * wait. The callback blocks on a condition variable until released, so the first Update stays in
 * progress while ten more requests arrive behind it. The expected order Update, Update, Retrieve
 * shows the five waiting Updates fold into one run and the five Retrieves into another, both after
 * the first. maxConcurrent records the most callbacks ever inside at once.
 */
#include "client/run_scheduler.h"

#include <gtest/gtest.h>
#include <vector>

TEST(RunScheduler, RunsOneAtATimeAndFoldsWaitingRequests) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<RunKind> ran;
    int concurrent = 0, maxConcurrent = 0;

    CRunScheduler scheduler([&](RunKind kind) {
        std::unique_lock lock(mutex);
        maxConcurrent = std::max(maxConcurrent, ++concurrent);
        // The wait gives the mutex up while blocked, so the test thread can read concurrent and
        // set release.
        released.wait(lock, [&] { return release; });
        ran.push_back(kind);
        --concurrent;
    });
    scheduler.Request(RunKind::Update);
    // Wait until the first run works, then pile up requests behind it.
    while (true) {
        std::lock_guard lock(mutex);
        if (concurrent == 1)
            break;
    }
    for (int i = 0; i < 5; ++i) {
        scheduler.Request(RunKind::Update);
        scheduler.Request(RunKind::Retrieve);
    }
    EXPECT_TRUE(scheduler.IsBusy());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    // Later callbacks find release already true and do not block at all.
    released.notify_all();
    scheduler.WaitUntilIdle();
    EXPECT_EQ(ran, (std::vector<RunKind>{RunKind::Update, RunKind::Update, RunKind::Retrieve}));
    EXPECT_EQ(maxConcurrent, 1);
    EXPECT_FALSE(scheduler.IsBusy());
}
