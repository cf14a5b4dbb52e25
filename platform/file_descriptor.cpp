/*
 * Descriptor ownership, complete writes and the splitting of a path at its last slash.
 */
#include "platform/file_descriptor.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

// Closes the held descriptor first, dropping its flock(); Reset(-1) is how Close empties it.
void CFileDescriptor::Reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::string::size_type done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // An interrupted write retries the same remaining bytes; any other error returns
            // false, possibly after part was written.
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::string::size_type>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/c" has its slash at 0, so it gives "/" rather than an empty folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace platform
