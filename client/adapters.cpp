#include "client/adapters.h"

#include "platform/interface_change_watch.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <unistd.h>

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

// The system's adapters as last listed, listed again only when the kernel
// reports a change to an interface or an IPv4 address (or the watch cannot
// tell). Shared by every caller: the service loop, the desktop's timer and
// dialogs.
class CSystemAdapterCache {
public:
    CAdapterList Current() {
        std::lock_guard lock(m_mutex);
        // A child process (which may have gone into a network namespace of
        // its own) watches and lists for itself.
        if (const pid_t self = ::getpid(); self != m_owner) {
            m_owner = self;
            m_watch.emplace();
            m_listed = false;
        }
        // Drain the news before listing: news that comes during the listing
        // makes the next call list again, at worst once too often.
        if (m_watch->ChangedSinceLastLook() || !m_listed) {
            m_adapters = SystemAdapters();
            m_listed = true;
        }
        return m_adapters;
    }

private:
    std::mutex m_mutex;
    pid_t m_owner = 0;
    std::optional<platform::CInterfaceChangeWatch> m_watch; // made before the first listing
    CAdapterList m_adapters;
    bool m_listed = false;
};

CAdapterList CurrentSystemAdapters() {
    static CSystemAdapterCache cache;
    return cache.Current();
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
    CAdapterList current = source ? source() : CurrentSystemAdapters();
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
