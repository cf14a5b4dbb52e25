// The SOAP call a gateway's connection service understands: one action of
// the service, its arguments, posted to the service's control URL.
#pragma once

#include "platform/upnp/local_url.h"

#include <optional>
#include <string>
#include <string_view>

// The whole HTTP request for the action with its argument elements (already
// XML, e.g. "<NewPortMappingIndex>3</NewPortMappingIndex>"). Nothing for a
// service type that could not go into a header unchanged: a device names it,
// and it must not add header lines or break the envelope.
std::optional<std::string> SoapActionRequest(const LocalHttpUrl& control,
                                             const std::string& serviceType,
                                             std::string_view action,
                                             std::string_view arguments = {});
