#include "service/service_unit.h"

#include "platform/program_paths.h"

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

} // namespace

std::string ServiceProgramBeside(const std::string& clientProgramPath) {
    return platform::ProgramBeside(clientProgramPath, kServiceProgramName);
}

std::string FillServiceUnit(const std::string& unitTemplate, const std::string& programPath) {
    if (!platform::UsableProgramPath(programPath))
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
