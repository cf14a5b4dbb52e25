#include "service/service_unit.h"

namespace {

constexpr const char* kProgramPlaceholder = "@SERVICE_PROGRAM@";
constexpr const char* kServiceProgramName = "Tessarysvc";

// One quoted word of ExecStart: quotes and backslashes escaped, and '%' and
// '$' doubled so that neither a specifier nor a variable is expanded.
std::string QuotedExecPath(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        switch (c) {
        case '"':
        case '\\':
            quoted += '\\';
            quoted += c;
            break;
        case '%':
            quoted += "%%";
            break;
        case '$':
            quoted += "$$";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool UsableProgramPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::string ServiceProgramBeside(const std::string& clientProgramPath) {
    auto slash = clientProgramPath.rfind('/');
    std::string folder =
        slash == std::string::npos ? std::string() : clientProgramPath.substr(0, slash);
    return folder + "/" + kServiceProgramName;
}

std::string FillServiceUnit(const std::string& unitTemplate, const std::string& programPath) {
    if (!UsableProgramPath(programPath))
        return std::string();
    const std::string placeholder = kProgramPlaceholder;
    const std::string replacement = QuotedExecPath(programPath);
    std::string unit;
    std::string::size_type start = 0;
    for (auto found = unitTemplate.find(placeholder); found != std::string::npos;
         found = unitTemplate.find(placeholder, start)) {
        unit.append(unitTemplate, start, found - start);
        unit += replacement;
        start = found + placeholder.size();
    }
    unit.append(unitTemplate, start, std::string::npos);
    return unit;
}

std::string ServiceUnitText(const std::string& programPath) {
    return FillServiceUnit(ServiceUnitTemplate(), programPath);
}
