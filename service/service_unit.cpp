#include "service/service_unit.h"

#include "platform/program_paths.h"

#include <string_view>

namespace {

constexpr const char* kProgramPlaceholder = "@SERVICE_PROGRAM@";
constexpr const char* kServiceProgramName = "Tessarysvc";

// Characters systemd refuses in the program path of ExecStart ('"', '\\',
// '\''), and '$', which it takes literally in the path but expands in the
// program's argv[0], while the "$$" that would keep it literal there names
// another file.
constexpr std::string_view kCharactersSystemdCannotRun = "\"'\\$";

// One quoted word of ExecStart, for a path that passed ExecPathProblem: '%'
// doubled so that no specifier is expanded.
std::string QuotedExecPath(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    return quoted + "\"";
}

} // namespace

std::string ServiceProgramBeside(const std::string& clientProgramPath) {
    return platform::ProgramBeside(clientProgramPath, kServiceProgramName);
}

std::string ExecPathProblem(const std::string& programPath) {
    if (!platform::UsableProgramPath(programPath))
        return "not an absolute path, or a control character in it";
    if (!platform::IsUtf8(programPath))
        return "not UTF-8, as unit files must be";
    if (programPath.find_first_of(kCharactersSystemdCannotRun) != std::string::npos)
        return "one of \" ' \\ $ in it";
    return std::string();
}

std::string FillServiceUnit(const std::string& unitTemplate, const std::string& programPath) {
    if (!ExecPathProblem(programPath).empty())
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

std::string ExecStartLine(const std::string& programPath) {
    return FillServiceUnit("ExecStart=" + std::string(kProgramPlaceholder), programPath);
}

std::string ServiceUnitText(const std::string& programPath) {
    return FillServiceUnit(ServiceUnitTemplate(), programPath);
}
