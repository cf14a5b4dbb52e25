/*
 * Builds the HTTP POST that invokes one action of a gateway's connection service. It wraps the
 * action element and its argument XML in a SOAP envelope, adds the Content-Type and SOAPAction
 * headers, and hands all of it to HttpRequest with the control URL. The service type is checked
 * first because it goes unchanged into an XML attribute and a quoted header value.
 */
#include "platform/upnp/soap_request.h"

#include "platform/upnp/http_exchange.h"

namespace {
constexpr std::size_t kMaxServiceTypeLength = 127;

// A URN as devices write it; nothing that needs escaping in XML or a header.
bool IsPlainServiceType(const std::string& type) {
    // Empty and over-long types both fail: 127 characters pass, 128 do not.
    if (type.empty() || type.size() > kMaxServiceTypeLength)
        return false;
    // Only letters, digits, ':', '.', '-' and '_' pass. A quote, '<', '&', CR or LF fails, so the
    // value can close neither the attribute, the header's quotes nor the header line.
    for (char c : type)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == ':' || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}
} // namespace

std::optional<std::string> SoapActionRequest(const LocalHttpUrl& control,
                                             const std::string& serviceType,
                                             std::string_view action, std::string_view arguments) {
    // Only the service type is checked; action and arguments go in as given.
    if (!IsPlainServiceType(serviceType))
        return std::nullopt;
    std::string body = "<?xml version=\"1.0\"?>\r\n"
                       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
                       "<u:";
    // Prefix u is bound to the service type, and the same action name closes the element after the
    // arguments.
    body.append(action).append(" xmlns:u=\"").append(serviceType).append("\">");
    body.append(arguments).append("</u:").append(action).append("></s:Body></s:Envelope>\r\n");
    std::string headers = "Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"";
    headers.append(serviceType).append("#").append(action).append("\"\r\n");
    return HttpRequest("POST", control, headers, body);
}
