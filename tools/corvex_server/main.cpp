// corvex-server --accounts FILE [--port N] [--port-file PATH]
// Serves the accounts of FILE on 127.0.0.1 until SIGTERM or SIGINT.
#include "text/text.h"
#include "tools/corvex_server/accounts_file.h"
#include "tools/corvex_server/corvex_server.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct Arguments {
    std::string accounts;
    int port = 0;
    std::string portFile;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (option == "--accounts")
            arguments.accounts = value;
        else if (option == "--port")
            arguments.port = AtoI(value);
        else if (option == "--port-file")
            arguments.portFile = value;
        else
            return false;
    }
    return !arguments.accounts.empty() && arguments.port >= 0 && arguments.port <= 65535;
}

// Writes the file whole under a temporary name and renames it into place, so
// that a script waiting for it never reads half of it. The tester's own file:
// not a data file of the programs.
bool WriteFileWhole(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush())
            return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments)) {
        std::fprintf(stderr,
                     "usage: corvex-server --accounts FILE [--port N] [--port-file PATH]\n");
        return 2;
    }
    std::vector<corvex::Account> accounts;
    std::vector<std::string> problems;
    const bool loaded = LoadAccountsFile(arguments.accounts, accounts, problems);
    for (const auto& problem : problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    if (!loaded)
        return 1;

    // Every thread inherits this mask, so only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    corvex::Server server(std::move(accounts));
    std::mutex outputMutex;
    server.SetLineObserver([&](const corvex::ReceivedLine& received) {
        std::lock_guard lock(outputMutex);
        std::printf("[%d] %s\n", received.connection, received.line.c_str());
        std::fflush(stdout);
    });
    if (!server.Start(arguments.port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", arguments.port);
        return 1;
    }
    {
        std::lock_guard lock(outputMutex);
        std::printf("listening on 127.0.0.1:%d\n", server.Port());
        std::fflush(stdout);
    }
    if (!arguments.portFile.empty() &&
        !WriteFileWhole(arguments.portFile, FormatInt(server.Port()) + "\n")) {
        std::fprintf(stderr, "cannot write %s\n", arguments.portFile.c_str());
        return 1;
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
