// What an open, read, save or append of a data file or log came to, and the
// retry of a busy one. Shared by the file jobs (trusted_open.h, atomic_save.h,
// atomic_write.h, kept_append_file.h, leftover_sweep.h) and their callers.
#pragma once

#include <chrono>

namespace platform {

enum class FileResult {
    Ok,
    Missing, // the file (or its folder) does not exist
    Busy,    // another opener holds the file right now
    Failed,  // any other error (no rights, disk full, ...)
    Refused, // not a file to trust: a link, a pipe or other non-regular file,
             // one too large to read, or one in a folder others may change
};

// The result an open(), flock() or unlink() failing with this errno means.
FileResult ResultOfErrno(int error);

// Runs attempt() until it gives something other than Busy or the budget is spent.
template <typename Attempt>
FileResult RetryWhileBusy(Attempt&& attempt, std::chrono::milliseconds budget);

void SleepBriefly(std::chrono::milliseconds duration);

template <typename Attempt>
FileResult RetryWhileBusy(Attempt&& attempt, std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (;;) {
        FileResult result = attempt();
        if (result != FileResult::Busy || std::chrono::steady_clock::now() >= deadline)
            return result;
        SleepBriefly(std::chrono::milliseconds(2));
    }
}

} // namespace platform
