#include "platform/program_paths.h"

#include <climits>
#include <unistd.h>

namespace platform {

std::string OwnProgramPath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramBeside(const std::string& programPath, const std::string& name) {
    auto slash = programPath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : programPath.substr(0, slash);
    return folder + "/" + name;
}

bool UsableProgramPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace platform
