// service-idle-bench INTERVAL_MS
// Loads the data as Tessarysvc does and runs its loop with the given interval
// instead of a minute, until SIGTERM or SIGINT, so that the cost of many idle
// passes can be measured in little time. On SIGUSR1 it prints "cpu_ns N": the
// CPU time of the whole process so far, threads that have ended included
// (the gateway watch's searches run on threads of their own).
#include "client/shared_data.h"
#include "text/text.h"
#include "resources/string_table.h"
#include "service/service_loop.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

int main(int argc, char** argv) {
    const int intervalMs = argc == 2 ? AtoI(argv[1]) : 0;
    if (intervalMs <= 0) {
        std::fprintf(stderr, "usage: service-idle-bench INTERVAL_MS\n");
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SelectStringTable(StringTableKind::Service);
    TheSharedData().Load();
    CServiceState state;
    std::thread loop([&] { RunServiceLoop(state, std::chrono::milliseconds(intervalMs)); });

    int received = 0;
    while (sigwait(&stopSignals, &received) == 0 && received == SIGUSR1) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        auto ns = [](const timeval& t) { return t.tv_sec * 1000000000LL + t.tv_usec * 1000LL; };
        std::printf("cpu_ns %lld\n", ns(usage.ru_utime) + ns(usage.ru_stime));
        std::fflush(stdout);
    }
    state.RequestStop();
    loop.join();
    return 0;
}
