// Tessarysvc: the background service. Reads no command line of its own.
#include "client/logger.h"
#include "platform/process_hardening.h"
#include "platform/service_manager.h"
#include "resources/string_table.h"
#include "service/service_main.h"

#include <cstdio>
#include <string>

namespace {

// Runs from the program's pre-initialisation array: after the dynamic loader
// has loaded and linked the libraries, before any constructor of theirs or of
// this program and before main(). A control signal that comes while the
// program starts up then waits for the dispatcher; unblocked, it would end
// the process (the default action of every control signal).
void BlockControlSignalsAtStart(int, char**, char**) {
    platform::BlockControlSignals();
}

[[gnu::section(".preinit_array"),
  gnu::used]] void (*const kPreInit)(int, char**, char**) = BlockControlSignalsAtStart;

// Started from a shell rather than by systemd: the program log says so in
// its own words; the person who typed the command is told what to do.
void TellPersonAtTheTerminal() {
    std::fputs("Tessarysvc runs under systemd and does nothing when started from a shell.\n"
               "Start the service with:  sudo systemctl enable --now Tessary\n"
               "Or run one update now:   tessaryctl update\n",
               stderr);
}

} // namespace

int main() {
    // Before anything else. The pre-initialisation entry above has done it
    // already; doing it again costs nothing and keeps the promise for a
    // start-up that would not run that array.
    platform::BlockControlSignals();
    // The service holds the accounts' password digests, which log in as well
    // as the passwords: no core dump, no other process reading its memory.
    platform::MakeProcessUndumpable();

    SelectStringTable(StringTableKind::Service);

    const platform::SERVICE_TABLE_ENTRYA table[] = {{kServiceName, ServiceMain},
                                                    {nullptr, nullptr}};
    if (!platform::StartServiceCtrlDispatcherA(table)) {
        const unsigned long error = platform::GetLastError();
        CLogger::LogProgramEvent(
            "[Service] StartServiceCtrlDispatcher error = " + std::to_string(error) + "\n");
        if (error == platform::ERROR_FAILED_SERVICE_CONTROLLER_CONNECT)
            TellPersonAtTheTerminal();
    }
    return 0;
}
