// service-idle-bench INTERVAL_MS
// Loads the data as Tessarysvc does and runs its loop with the given interval
// instead of a minute, until SIGTERM or SIGINT, so that the cost of many idle
// passes can be measured in little time.
#include "client/shared_data.h"
#include "config/text.h"
#include "resources/string_table.h"
#include "service/service_loop.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SelectStringTable(StringTableKind::Service);
    TheSharedData().Load();
    CServiceState state;
    std::thread loop([&] { RunServiceLoop(state, std::chrono::milliseconds(intervalMs)); });

    int received = 0;
    sigwait(&stopSignals, &received);
    state.RequestStop();
    loop.join();
    return 0;
}
