#include "client/shared_data.h"

void CSharedData::Load() {
    std::lock_guard lock(mutex);
    options.Load();
    hosts.Load();
    accounts.Load();
}

CSharedData& TheSharedData() {
    static CSharedData data;
    return data;
}
