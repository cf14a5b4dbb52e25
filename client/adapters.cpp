#include "client/adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// Every interface but loopback, in interface-index order (stable while the
// interfaces stay the same), each with its last IPv4 address.
CAdapterList SystemAdapters() {
    CAdapterList adapters;
    std::map<std::string, std::string> lastAddress;
    std::map<std::string, bool> loopback;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return adapters;
    for (ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        if (entry->ifa_flags & IFF_LOOPBACK)
            loopback[entry->ifa_name] = true;
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
                lastAddress[entry->ifa_name] = text;
        }
    }
    ::freeifaddrs(all);

    struct if_nameindex* names = ::if_nameindex();
    if (names == nullptr)
        return adapters;
    for (struct if_nameindex* n = names; n->if_index != 0 && n->if_name != nullptr; ++n) {
        const std::string name = n->if_name;
        if (loopback.count(name) != 0)
            continue;
        auto found = lastAddress.find(name);
        adapters.push_back({name, found != lastAddress.end() ? found->second : "0.0.0.0"});
    }
    ::if_freenameindex(names);
    return adapters;
}

std::mutex g_sourceMutex;
AdapterSource g_source;

} // namespace

void SetAdapterSource(AdapterSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

void GetAdapterList(CAdapterList& list) {
    AdapterSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        source = g_source;
    }
    CAdapterList current = source ? source() : SystemAdapters();
    list.insert(list.end(), current.begin(), current.end());
}

CAdapterList& RememberedAdapters() {
    static CAdapterList remembered;
    return remembered;
}

bool AddressesChanged() {
    CAdapterList fresh;
    GetAdapterList(fresh);
    CAdapterList& remembered = RememberedAdapters();
    if (fresh == remembered)
        return false;
    remembered = fresh;
    return true;
}
