// The small pieces every file job shares: an owned descriptor, a complete
// write, and the folder and name parts of a path.
#pragma once

#include <string>

namespace platform {

// Owns one descriptor; closing it also drops its flock().
class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1) : m_fd(fd) {}
    ~CFileDescriptor() { Close(); }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close() { Reset(-1); }
    void Reset(int fd);
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Writes all the bytes, going on after short writes and interruptions.
bool WriteAll(int fd, const std::string& bytes);

// "/a/b/c" gives "/a/b"; a bare name gives ".", "/c" gives "/".
std::string FolderOf(const std::string& path);

// "/a/b/c" gives "c".
std::string NameOf(const std::string& path);

} // namespace platform
