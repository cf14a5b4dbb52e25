// notify-listener SOCKET_PATH
// Binds a datagram socket at the path and prints each notification received
// on one line ("READY=1 STATUS=Running"), until SIGTERM or SIGINT.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStop(int) {
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify-listener SOCKET_PATH\n");
        return 2;
    }
    const std::string path = argv[1];
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "notify-listener: unusable socket path\n");
        return 2;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    // No SA_RESTART: a stop signal ends the blocking recv.
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("notify-listener");
        return 1;
    }
    char buffer[4096];
    while (!g_stop) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno != EINTR) {
            std::perror("notify-listener");
            break;
        }
        if (n <= 0)
            continue;
        std::string text(buffer, static_cast<size_t>(n));
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    ::close(fd);
    ::unlink(path.c_str());
    return 0;
}
