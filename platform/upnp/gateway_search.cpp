/*
 * Runs a gateway search on its own thread and keeps searches whose owners give them up. The thread
 * discovers device locations, then reads each one under a deadline and reports it through Report.
 * Report holds the callback lock and drops the call once cancel is raised. Cancel raises the
 * signal and then clears the callbacks under that same lock, so it waits out a callback in
 * progress. AbandonGatewaySearch hands a search still running to a process-wide list, which frees
 * each entry once its m_finished is set, pruning on every Add and Running call.
 */
#include "platform/upnp/gateway_search.h"

#include "platform/upnp/device_reader.h"
#include "platform/upnp/ssdp_discovery.h"

#include <algorithm>
#include <vector>

namespace {
// Searches that were abandoned while their threads ran. Never destroyed: a
// search still in discovery (which nothing can interrupt) when the program
// ends is not waited for, so that a service stopped right after its start
// ends at once. Such a thread touches only its own search, which stays.
class CAbandonedSearches {
public:
    void Add(std::unique_ptr<CGatewaySearch> search) {
        std::lock_guard lock(m_lock);
        FreeFinished();
        m_searches.push_back(std::move(search));
    }
    std::size_t Running() {
        std::lock_guard lock(m_lock);
        FreeFinished();
        return m_searches.size();
    }

private:
    void FreeFinished() {
        // Destroying a search joins its thread. Only searches whose Run has already set m_finished
        // are erased, so the join under m_lock waits at most for the thread's return.
        std::erase_if(m_searches, [](const auto& search) { return search->Finished(); });
    }

    std::mutex m_lock;
    std::vector<std::unique_ptr<CGatewaySearch>> m_searches;
};

CAbandonedSearches& AbandonedSearches() {
    // Built on first use by any thread. The pointer is never deleted.
    static CAbandonedSearches* const searches = new CAbandonedSearches;
    return *searches;
}
} // namespace

CGatewaySearch::CGatewaySearch(const GatewaySearchLimits& limits, GatewaySearchCallbacks callbacks)
    : m_limits(limits), m_callbacks(std::move(callbacks)), m_thread([this] { Run(); }) {}

CGatewaySearch::~CGatewaySearch() {
    Cancel();
    m_thread.join();
}

void CGatewaySearch::Cancel() {
    m_cancel.Raise();
    std::lock_guard lock(m_callbackLock);
    m_callbacks = {};
}

void CGatewaySearch::Report(const std::function<void()>& call) {
    std::lock_guard lock(m_callbackLock);
    if (!m_cancel.Raised())
        call();
}

void CGatewaySearch::Run() {
    std::vector<std::string> locations = DiscoverGatewayLocations(m_limits);
    // One budget covers all devices and starts only after discovery returns. Each device gets the
    // smaller of its own allowance and what is left. With reading at 3000 ms and perDevice at 2000
    // ms, a device started at 2500 ms gets 500 ms.
    const SteadyTime readingEnd = std::chrono::steady_clock::now() + m_limits.reading;
    for (const std::string& location : locations) {
        if (m_cancel.Raised())
            break;
        SteadyTime deadline =
            std::min(readingEnd, std::chrono::steady_clock::now() + m_limits.perDevice);
        if (UPnPDeviceRef device = ReadDevice(location, m_limits, deadline, m_cancel))
            Report([&] {
                if (m_callbacks.deviceFound)
                    m_callbacks.deviceFound(device);
            });
    }
    // This line is reached after a cancel too, and Report then drops the call.
    Report([&] {
        if (m_callbacks.searchComplete)
            m_callbacks.searchComplete();
    });
    // Set after the last report, so a search seen as finished no longer touches its callbacks.
    m_finished = true;
}

std::unique_ptr<CGatewaySearch> StartGatewaySearch(GatewaySearchCallbacks callbacks) {
    return std::make_unique<CGatewaySearch>(GatewaySearchLimits{}, std::move(callbacks));
}

void AbandonGatewaySearch(std::unique_ptr<CGatewaySearch> search) {
    if (search == nullptr)
        return;
    search->Cancel();
    // A search already finished is destroyed at the end of this scope, and its join returns
    // without waiting.
    if (!search->Finished())
        AbandonedSearches().Add(std::move(search));
}

std::size_t RunningAbandonedSearches() {
    return AbandonedSearches().Running();
}
