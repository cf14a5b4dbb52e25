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
        while (!FileHolds(untilFile, untilText)) {
            if (::waitpid(child, &status, WNOHANG) == child)
                return 1;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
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
