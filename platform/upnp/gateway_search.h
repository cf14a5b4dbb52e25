// The search for the Internet gateways of the local network, on a thread of
// its own: SSDP discovery, then each device's description (and port
// mappings) read in turn, each device reported as soon as it is read, then
// the end of the search. It ends within the limits whatever the network
// answers.
#pragma once

#include "platform/upnp/cancel_signal.h"
#include "platform/upnp/search_limits.h"
#include "platform/upnp/upnp_device.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Called on the search's thread. A callback that must reach another thread
// posts there; it must not cancel the search itself.
struct GatewaySearchCallbacks {
    std::function<void(UPnPDeviceRef)> deviceFound;
    std::function<void()> searchComplete;
};

class CGatewaySearch {
public:
    // Starts the search at once.
    CGatewaySearch(const GatewaySearchLimits& limits, GatewaySearchCallbacks callbacks);
    // Cancels, then waits for the thread (up to the rest of the discovery).
    ~CGatewaySearch();
    CGatewaySearch(const CGatewaySearch&) = delete;
    CGatewaySearch& operator=(const CGatewaySearch&) = delete;

    // No callback runs after this returns (one under way is waited for), and
    // the thread stops at its next wait; discovery itself runs to its end.
    void Cancel();
    // The thread has ended (it can then be joined without waiting).
    bool Finished() const { return m_finished; }

private:
    void Run();
    void Report(const std::function<void()>& call);

    const GatewaySearchLimits m_limits;
    std::mutex m_callbackLock; // held while a callback runs
    GatewaySearchCallbacks m_callbacks;
    CCancelSignal m_cancel;
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: starts once everything above is there
};

// The search of the local network with the standard limits.
std::unique_ptr<CGatewaySearch> StartGatewaySearch(GatewaySearchCallbacks callbacks);

// Cancels the search and keeps it until its thread ends, without waiting:
// for a window that closes, or a watch that ends, while discovery still
// runs. The program's exit does not wait for such searches either.
void AbandonGatewaySearch(std::unique_ptr<CGatewaySearch> search);
// Abandoned searches whose threads still run (those that ended are freed).
std::size_t RunningAbandonedSearches();
