// start-bench [--notify SOCKET] [--until FILE TEXT] -- PROGRAM [ARG...]
// Starts the program and prints the wall time and CPU time (user and system,
// all threads) it took: until it exits, or with --until until FILE holds
// TEXT, at which point it is ended with SIGTERM. --notify binds a datagram
// socket at SOCKET and hands it to the program as NOTIFY_SOCKET, as systemd
// does. Output: "wall_ms cpu_ms"; exit status 1 when the program ended
// before TEXT appeared or did not start.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool FileHolds(const std::string& path, const std::string& text) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str().find(text) != std::string::npos;
}

// CPU time of every thread of a running process, from the scheduler's
// nanosecond counts.
double CpuMsOfRunning(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double runNs = 0;
            if (stat >> runNs)
                ns += runNs;
        }
        ::closedir(dir);
    }
    return ns / 1e6;
}

double Ms(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

bool BindNotifySocket(const char* path) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || std::strlen(path) >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path);
    ::unlink(path);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::setenv("NOTIFY_SOCKET", path, 1) == 0;
}

// An inotify descriptor watching the folder of path, or -1.
int WatchFolderOf(const std::string& path) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), IN_MODIFY | IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Until the watched folder changes; a short nap when nothing is watched (the
// folder does not exist yet) or as a bound, so that the child's end is seen.
void WaitForChange(int watch) {
    if (watch < 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        return;
    }
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 20) > 0) {
        char events[4096];
        while (::read(watch, events, sizeof events) > 0) {
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const char* untilFile = nullptr;
    const char* untilText = nullptr;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (std::strcmp(argv[first], "--notify") == 0 && first + 1 < argc) {
            if (!BindNotifySocket(argv[++first]))
                return 1;
        } else if (std::strcmp(argv[first], "--until") == 0 && first + 2 < argc) {
            untilFile = argv[++first];
            untilText = argv[++first];
        }
    }
    if (first + 1 >= argc) {
        std::fprintf(stderr, "usage: start-bench [--notify SOCKET] [--until FILE TEXT] -- "
                             "PROGRAM [ARG...]\n");
        return 2;
    }
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[first + 1], argv + first + 1);
        _exit(127);
    }
    if (child < 0)
        return 1;

    auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    double wallMs = 0, cpuMs = 0;
    int status = 0;
    if (untilFile != nullptr) {
        // Woken by every change in the file's folder rather than by a timer,
        // so that the time taken is not stretched to the next tick.
        const int watch = WatchFolderOf(untilFile);
        while (!FileHolds(untilFile, untilText)) {
            if (::waitpid(child, &status, WNOHANG) == child)
                return 1;
            WaitForChange(watch);
        }
        cpuMs = CpuMsOfRunning(child);
        wallMs = elapsedMs();
        ::kill(child, SIGTERM);
        ::waitpid(child, &status, 0);
    } else {
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        wallMs = elapsedMs();
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 127)
            return 1;
        cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    }
    std::printf("%.2f %.2f\n", wallMs, cpuMs);
    return 0;
}
