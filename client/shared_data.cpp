/*
 * Holds the program's one CSharedData, loads its lists under its mutex, and copies single accounts
 * or hosts out under that mutex, so callers work on records without holding the lock.
 */
#include "client/shared_data.h"

void CSharedData::Load() {
    std::lock_guard lock(mutex);
    options.Load();
    hosts.Load();
    accounts.Load();
}

namespace {
template <typename List, typename Record>
bool CopyAt(std::mutex& mutex, const List& list, int index, Record& record) {
    std::lock_guard lock(mutex);
    // The record is left untouched on false, so a loop counting up from 0 simply stops at the
    // list's length.
    if (index < 0 || index >= list.GetCount())
        return false;
    record = list[index];
    return true;
}
} // namespace

bool CSharedData::CopyAccount(int index, CAccount& account) const {
    return CopyAt(mutex, accounts, index, account);
}

bool CSharedData::CopyHost(int index, CHost& host) const {
    return CopyAt(mutex, hosts, index, host);
}

CSharedData& TheSharedData() {
    static CSharedData data;
    return data;
}
