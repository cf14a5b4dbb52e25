/*
 * Asks a gateway's connection service for its external IPv4 address. The SOAP request is built
 * once from the control URL and service type. Each send then runs one HTTP exchange and reads the
 * NewExternalIPAddress value from the reply. Each failure maps to an answer kind: no reply gives
 * NoAnswer, and a reply without a usable dotted address gives Garbage.
 */
#include "platform/upnp/external_address.h"

#include "platform/upnp/soap_request.h"

#include <arpa/inet.h>
#include <climits>
#include <miniupnpc/upnpreplyparse.h>

std::optional<std::string> ParseExternalAddress(const HttpReply& reply) {
    // A status other than 200 carries no address. The size bound keeps the length within the int
    // that the parser takes.
    if (reply.status != 200 || reply.body.size() > INT_MAX)
        return std::nullopt;
    NameValueParserData data{};
    ParseNameValue(reply.body.data(), static_cast<int>(reply.body.size()), &data);
    const char* value = GetValueFromNameValueList(&data, "NewExternalIPAddress");
    // The value is copied out before the list it was taken from is cleared on the next line.
    std::string text = value != nullptr ? value : "";
    ClearNameValueList(&data);
    // inet_pton takes only the plain dotted quad; written back, it must read
    // the same, so nothing but the address reaches a log line.
    in_addr address{};
    char canonical[INET_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1 || address.s_addr == 0 ||
        inet_ntop(AF_INET, &address, canonical, sizeof canonical) == nullptr || text != canonical)
        return std::nullopt;
    return text;
}

ExternalAddressQuery PrepareExternalAddressQuery(const std::string& controlUrl,
                                                 const std::string& serviceType) {
    // When control is empty, request stays empty too. SendExternalAddressQuery therefore tests
    // control first to tell the two failures apart.
    ExternalAddressQuery query;
    query.control = ParseLocalHttpUrl(controlUrl);
    if (query.control)
        query.request = SoapActionRequest(*query.control, serviceType, "GetExternalIPAddress");
    return query;
}

ExternalAddressAnswer SendExternalAddressQuery(const ExternalAddressQuery& query,
                                               const GatewaySearchLimits& limits,
                                               SteadyTime deadline, const CCancelSignal& cancel) {
    using Kind = ExternalAddressAnswer::Kind;
    // Tested before request: an unusable URL reads as NoAnswer, and an unsendable service type
    // reads as Garbage.
    if (!query.control)
        return {};
    if (!query.request)
        return {Kind::Garbage, {}};
    std::optional<HttpReply> reply =
        HttpExchange(*query.control, *query.request, limits.maxReplyBytes, deadline, cancel);
    if (!reply)
        return {};
    std::optional<std::string> address = ParseExternalAddress(*reply);
    if (!address)
        return {Kind::Garbage, {}};
    return {Kind::Address, std::move(*address)};
}

// Builds the query afresh on every call. A kept query passed to SendExternalAddressQuery skips
// that work.
ExternalAddressAnswer ReadExternalAddress(const std::string& controlUrl,
                                          const std::string& serviceType,
                                          const GatewaySearchLimits& limits, SteadyTime deadline,
                                          const CCancelSignal& cancel) {
    return SendExternalAddressQuery(PrepareExternalAddressQuery(controlUrl, serviceType), limits,
                                    deadline, cancel);
}
