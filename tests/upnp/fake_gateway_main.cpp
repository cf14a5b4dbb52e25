// fake-gateway: the tests' fake Internet gateway as a program of its own,
// for the benchmarks. Serves its description and external address on
// 127.0.0.1 and answers SSDP searches on loopback until SIGTERM or SIGINT.
// Run it only inside a network namespace whose loopback carries multicast
// (224.0.0.0/4 routed to lo).
#include "tests/upnp/fake_gateway.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CFakeHttpDevice device(FakeDeviceConfig{});
    CFakeSsdpResponder responder({device.DescriptionUrl()});
    if (!device.Started() || !responder.Error().empty()) {
        std::fprintf(stderr, "fake-gateway: %s\n",
                     responder.Error().empty() ? "no HTTP port" : responder.Error().c_str());
        return 1;
    }
    std::printf("fake gateway at %s\n", device.DescriptionUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
