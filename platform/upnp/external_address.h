// The gateway's external address: what its WAN connection service answers
// to GetExternalIPAddress, in one request.
#pragma once

#include "platform/upnp/http_exchange.h"
#include "platform/upnp/search_limits.h"

#include <optional>
#include <string>

struct ExternalAddressAnswer {
    enum class Kind {
        NoAnswer, // no reply at all: refused, timed out, cut off, cancelled
        Garbage,  // a reply, but no usable address in it
        Address,
    };
    Kind kind = Kind::NoAnswer;
    std::string address; // dotted IPv4, for Address only
};

// The address a reply carries: a dotted IPv4 address other than 0.0.0.0
// (which gateways answer while their WAN link is down); nothing otherwise.
std::optional<std::string> ParseExternalAddress(const HttpReply& reply);

// One connection service's GetExternalIPAddress, made once and sent as often
// as the address is wanted (the gateway watch asks on every pass).
struct ExternalAddressQuery {
    std::optional<LocalHttpUrl> control; // none: not one of the local network's
    std::optional<std::string> request;  // none: a service type that cannot be sent
};
ExternalAddressQuery PrepareExternalAddressQuery(const std::string& controlUrl,
                                                 const std::string& serviceType);

// Sends the query once. NoAnswer for a control URL that is not one of the
// local network's, Garbage for a service type that cannot be sent.
ExternalAddressAnswer SendExternalAddressQuery(const ExternalAddressQuery& query,
                                               const GatewaySearchLimits& limits,
                                               SteadyTime deadline, const CCancelSignal& cancel);

// Prepares and sends the query for the connection service at controlUrl.
ExternalAddressAnswer ReadExternalAddress(const std::string& controlUrl,
                                          const std::string& serviceType,
                                          const GatewaySearchLimits& limits, SteadyTime deadline,
                                          const CCancelSignal& cancel);
