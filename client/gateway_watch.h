// The Internet gateway's external address as a second source of address
// change, beside the adapters: behind a home router the computer's own
// addresses stay the same when the provider gives the router a new one.
//
// The watch finds the gateway in the background (at start, when the adapters
// change, when the gateway stops answering, and every few passes while none
// is known) and asks it, once a pass, for its external address with one
// request. Nothing it does delays a pass beyond the answer's wait, and
// destroying it never waits for the network.
#pragma once

#include "platform/upnp/gateway_search.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct ExternalAddressQuery;

struct CExternalAddressAsk;
struct ExternalAddressAnswer;

class CGatewayWatch {
public:
    // logPrefix starts its program-log lines ("[Service] " in the service).
    // answerWait is how long a pass waits for the gateway's answer; an answer
    // that comes later is weighed on the next pass. The first search starts
    // at once. Inert when the test knob TESSARY_GATEWAY_WATCH is "off".
    CGatewayWatch(std::string logPrefix, std::chrono::milliseconds answerWait);
    ~CGatewayWatch();
    CGatewayWatch(const CGatewayWatch&) = delete;
    CGatewayWatch& operator=(const CGatewayWatch&) = delete;

    // One pass: true when the gateway's external address differs from the
    // one seen before (never on the first sighting since start: the start's
    // own run used the address then current). No gateway, no answer or a
    // garbage answer: false.
    bool ExternalAddressChanged(bool adaptersChanged);

    // For a caller that does not wait for the answer (answerWait 0) and looks
    // again soon instead: whether the pass's ask is still to be weighed, and
    // the weighing of an answer that has come meanwhile, true when it shows
    // a changed external address (false while the ask is under way).
    bool AnswerPending() const { return m_ask != nullptr; }
    bool LateAnswerChanged();

    // Longest an ask of the external address may take.
    static constexpr std::chrono::milliseconds kAnswerTimeout{2000};

private:
    struct SearchResult {
        std::mutex lock;
        UPnPDeviceRef gateway; // the first gateway that told its external address
    };

    void StartSearch();
    // Takes up a search that has ended; the address it read, if any.
    std::optional<std::string> TakeSearchResult();
    // This pass's answer: a late one from the last pass, or this pass's own.
    std::optional<std::string> AskExternalAddress();
    std::optional<std::string> Weigh(const ExternalAddressAnswer& answer);
    // Remembers what a pass saw; true (and logged) when it is a change.
    bool NoteAddress(const std::optional<std::string>& seen);
    void LogGatewayFound();
    void LogGatewayLost();

    const bool m_enabled;
    const std::string m_logPrefix;
    const std::chrono::milliseconds m_answerWait;
    std::unique_ptr<CGatewaySearch> m_search;
    std::shared_ptr<SearchResult> m_searchResult;
    std::shared_ptr<CExternalAddressAsk> m_ask; // under way
    CCancelSignal m_neverCancelled;             // for the asks a pass waits out
    UPnPDeviceRef m_gateway;                    // the one asked each pass
    std::shared_ptr<const ExternalAddressQuery> m_query; // what it is asked, made once
    std::string m_address;                      // the last external address seen
    long m_pass = 0;
    long m_lastSearchPass = 0;
    long m_lastFoundLine = -1; // passes of the last found and lost lines
    long m_lastLostLine = -1;
};

// Whether this pass sees a changed address: the adapters' (AddressesChanged,
// whose remembered list follows them) or the gateway's external address.
// Both are looked at every pass; with no watch only the adapters.
bool AddressesChangedThisPass(CGatewayWatch* gateway);
