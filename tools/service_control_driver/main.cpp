// service-control-driver <operation>...: runs the desktop client's service
// operations (install, remove, start, stop, restart) in the order given and
// prints each result. Like the client, it installs the service program
// beside itself. Exit 0 when every operation succeeded, 2 on bad usage.
#include "service_control/service_control.h"

#include <cstdio>
#include <cstring>

namespace {

struct Operation {
    const char* name;
    bool (*run)();
};

const Operation kOperations[] = {
    {"install", InstallService}, {"remove", RemoveService},   {"start", StartService},
    {"stop", StopService},       {"restart", RestartService},
};

const Operation* FindOperation(const char* name) {
    for (const Operation& operation : kOperations)
        if (std::strcmp(operation.name, name) == 0)
            return &operation;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (FindOperation(argv[i]) == nullptr) {
            std::fprintf(stderr,
                         "usage: service-control-driver install|remove|start|stop|restart...\n");
            return 2;
        }
    }
    bool all = argc > 1;
    for (int i = 1; i < argc; ++i) {
        const bool done = FindOperation(argv[i])->run();
        std::printf("%s: %s\n", argv[i], done ? "true" : "false");
        all = all && done;
    }
    return all ? 0 : 1;
}
