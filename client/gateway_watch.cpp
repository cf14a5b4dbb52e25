#include "client/gateway_watch.h"

#include "client/adapters.h"
#include "client/logger.h"
#include "platform/test_knobs.h"
#include "platform/upnp/external_address.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <system_error>
#include <thread>

namespace {
// While no gateway is known, a search every this many passes (ten minutes at
// the usual minute): a router that comes back after a power cut is found
// again even when the computer's own address stayed the same.
constexpr long kSearchAgainPasses = 10;
// A found or lost line at most once in this many passes each (an hour at the
// usual minute), however a device comes and goes.
constexpr long kQuietPasses = 60;

bool WatchEnabled() {
    return platform::TestKnob("TESSARY_GATEWAY_WATCH").value_or("on") != "off";
}

// The watch reads descriptions and external addresses, no port mappings.
GatewaySearchLimits WatchSearchLimits() {
    GatewaySearchLimits limits;
    limits.maxPortMappings = 0;
    return limits;
}

// 100.64.0.0/10, the range providers use for carrier-grade NAT.
bool IsSharedAddressSpace(std::uint32_t address) {
    return (ntohl(address) >> 22) == (0x64400000u >> 22);
}

// A private, link-local, loopback or carrier-grade-NAT address: the gateway
// is not the one on the Internet, and what it reports is not public.
bool IsBehindAnotherNat(const std::string& dotted) {
    in_addr address{};
    return inet_pton(AF_INET, dotted.c_str(), &address) == 1 &&
           (IsLocalNetworkAddress(address.s_addr) || IsSharedAddressSpace(address.s_addr));
}

std::string GatewayPlace(const CUPnPDevice& gateway) {
    std::optional<LocalHttpUrl> control = ParseLocalHttpUrl(gateway.Connection().controlUrl);
    return control ? control->hostPort : std::string("?");
}
} // namespace

// One GetExternalIPAddress under way, shared with the thread that asks: a
// watch that goes away cancels it and never waits for it.
struct CExternalAddressAsk {
    CCancelSignal cancel;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    ExternalAddressAnswer answer;

    void Finish(ExternalAddressAnswer result) {
        {
            std::lock_guard guard(lock);
            answer = std::move(result);
            finished = true;
        }
        done.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds wait) {
        std::unique_lock guard(lock);
        return done.wait_for(guard, wait, [this] { return finished; });
    }
};

CGatewayWatch::CGatewayWatch(std::string logPrefix, std::chrono::milliseconds answerWait)
    : m_enabled(WatchEnabled()), m_logPrefix(std::move(logPrefix)), m_answerWait(answerWait) {
    if (m_enabled)
        StartSearch();
}

CGatewayWatch::~CGatewayWatch() {
    if (m_ask)
        m_ask->cancel.Raise();
    AbandonGatewaySearch(std::move(m_search));
}

bool CGatewayWatch::ExternalAddressChanged(bool adaptersChanged) {
    if (!m_enabled)
        return false;
    ++m_pass;
    std::optional<std::string> seen = TakeSearchResult();
    if (m_search == nullptr &&
        (adaptersChanged ||
         (m_gateway == nullptr && m_pass - m_lastSearchPass >= kSearchAgainPasses)))
        StartSearch();
    // A search that just ended has asked the gateway already.
    if (!seen && m_gateway != nullptr)
        seen = AskExternalAddress();
    return NoteAddress(seen);
}

bool CGatewayWatch::LateAnswerChanged() {
    if (m_ask == nullptr || !m_ask->WaitFor(std::chrono::milliseconds(0)))
        return false;
    const std::shared_ptr<CExternalAddressAsk> late = std::move(m_ask);
    return NoteAddress(Weigh(late->answer));
}

bool CGatewayWatch::NoteAddress(const std::optional<std::string>& seen) {
    if (!seen)
        return false;
    if (m_address.empty() || *seen == m_address) {
        m_address = *seen;
        return false;
    }
    CLogger::LogProgramEvent(m_logPrefix + "Gateway's external IP changed from " + m_address +
                             " to " + *seen + ".");
    m_address = *seen;
    return true;
}

void CGatewayWatch::StartSearch() {
    m_lastSearchPass = m_pass;
    auto result = std::make_shared<SearchResult>();
    GatewaySearchCallbacks callbacks;
    callbacks.deviceFound = [result](UPnPDeviceRef device) {
        if (!IsInternetGatewayType(device->DeviceType()) || device->ExternalAddress().empty())
            return;
        std::lock_guard guard(result->lock);
        if (result->gateway == nullptr)
            result->gateway = std::move(device);
    };
    try {
        m_search = std::make_unique<CGatewaySearch>(WatchSearchLimits(), std::move(callbacks));
        m_searchResult = std::move(result);
    } catch (const std::system_error&) {
        // No thread to search with: the next pass that wants a search tries again.
    }
}

std::optional<std::string> CGatewayWatch::TakeSearchResult() {
    if (m_search == nullptr || !m_search->Finished())
        return std::nullopt;
    m_search.reset(); // its thread has ended: nothing to wait for
    UPnPDeviceRef found;
    {
        std::lock_guard guard(m_searchResult->lock);
        found = m_searchResult->gateway;
    }
    m_searchResult.reset();
    if (found == nullptr) {
        if (m_gateway != nullptr) {
            LogGatewayLost();
            m_gateway.reset();
        }
        return std::nullopt;
    }
    const bool wasNone = m_gateway == nullptr;
    m_gateway = std::move(found);
    const UPnPConnectionService service = m_gateway->Connection();
    m_query = std::make_shared<const ExternalAddressQuery>(
        PrepareExternalAddressQuery(service.controlUrl, service.serviceType));
    if (wasNone)
        LogGatewayFound();
    return m_gateway->ExternalAddress();
}

std::optional<std::string> CGatewayWatch::AskExternalAddress() {
    std::optional<std::string> seen;
    if (m_ask != nullptr) {
        std::shared_ptr<CExternalAddressAsk> late = m_ask;
        if (!late->WaitFor(std::chrono::milliseconds(0)))
            return std::nullopt; // still under way: no second request beside it
        m_ask.reset();
        seen = Weigh(late->answer);
    }
    auto read = [query = m_query](const CCancelSignal& cancel) {
        return SendExternalAddressQuery(*query, WatchSearchLimits(),
                                        std::chrono::steady_clock::now() + kAnswerTimeout, cancel);
    };
    if (m_answerWait >= kAnswerTimeout) {
        // The pass waits for the whole answer anyway: no thread, nothing shared.
        if (std::optional<std::string> now = Weigh(read(m_neverCancelled)))
            seen = std::move(now);
        return seen;
    }
    auto ask = std::make_shared<CExternalAddressAsk>();
    try {
        std::thread([ask, read] { ask->Finish(read(ask->cancel)); }).detach();
    } catch (const std::system_error&) {
        return seen;
    }
    if (!ask->WaitFor(m_answerWait)) {
        m_ask = std::move(ask); // weighed by LateAnswerChanged, or on the next pass
        return seen;
    }
    if (std::optional<std::string> now = Weigh(ask->answer))
        seen = std::move(now);
    return seen;
}

std::optional<std::string> CGatewayWatch::Weigh(const ExternalAddressAnswer& answer) {
    switch (answer.kind) {
    case ExternalAddressAnswer::Kind::Address:
        return answer.address;
    case ExternalAddressAnswer::Kind::Garbage:
        return std::nullopt; // a reply, so the gateway is there; it just says nothing usable
    case ExternalAddressAnswer::Kind::NoAnswer:
        // It stopped answering: look again; the search decides whether it is lost.
        if (m_search == nullptr)
            StartSearch();
        return std::nullopt;
    }
    return std::nullopt;
}

void CGatewayWatch::LogGatewayFound() {
    if (m_lastFoundLine >= 0 && m_pass - m_lastFoundLine < kQuietPasses)
        return;
    m_lastFoundLine = m_pass;
    const std::string& address = m_gateway->ExternalAddress();
    std::string line = m_logPrefix + "Found Internet gateway \"" + m_gateway->ModelName() +
                       "\" at " + GatewayPlace(*m_gateway) + ", external IP " + address + ".";
    if (IsBehindAnotherNat(address))
        line += " That is not a public address: another router or the provider's NAT stands "
                "between the gateway and the Internet.";
    CLogger::LogProgramEvent(line);
}

void CGatewayWatch::LogGatewayLost() {
    if (m_lastLostLine >= 0 && m_pass - m_lastLostLine < kQuietPasses)
        return;
    m_lastLostLine = m_pass;
    CLogger::LogProgramEvent(m_logPrefix + "Internet gateway at " + GatewayPlace(*m_gateway) +
                             " no longer answers.");
}

bool AddressesChangedThisPass(CGatewayWatch* gateway) {
    const bool adapters = AddressesChanged();
    const bool external = gateway != nullptr && gateway->ExternalAddressChanged(adapters);
    return adapters || external;
}
