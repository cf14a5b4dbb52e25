// The data each program holds for its whole life: the options, the host list
// and the account list, loaded once at start.
// Who locks it, and in which order: client/threads_and_locks.h.
#pragma once

#include "config/account_list.h"
#include "config/host_list.h"
#include "config/options.h"

#include <mutex>

struct CSharedData {
    COptions options;
    CHostList hosts;
    CAccountList accounts;

    // Guards hosts and accounts between a run's thread and the user interface.
    // Held only for short reads and edits: never across a network wait or a
    // status message, so a window handling a status may take it itself.
    mutable std::mutex mutex;

    // Loads options, then hosts, then accounts, from the data folder.
    void Load();

    // Copy the record at the index under the lock; false past the end of the
    // list. A run works on copies, so the lock is never held while it waits.
    bool CopyAccount(int index, CAccount& account) const;
    bool CopyHost(int index, CHost& host) const;
};

// The program's one instance.
CSharedData& TheSharedData();
