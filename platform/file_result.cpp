#include "platform/file_result.h"

#include <cerrno>
#include <thread>

namespace platform {

FileResult ResultOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileResult::Missing;
    case EWOULDBLOCK:
        return FileResult::Busy;
    case ELOOP:  // the name is a symbolic link (O_NOFOLLOW)
    case ENXIO:  // a named pipe opened for writing that nobody reads, a socket
    case ENODEV: // a device node without a device
    case EISDIR: // a folder opened for writing
        return FileResult::Refused;
    default:
        return FileResult::Failed;
    }
}

void SleepBriefly(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

} // namespace platform
