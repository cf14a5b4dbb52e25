// tessaryctl: the accounts, hosts and options of Tessary from a shell, on the
// same data folder and under the same file locks as the desktop client and
// the service, for machines without a desktop. No Qt.
#include "ctl/commands.h"
#include "ctl/ctl_common.h"
#include "platform/process_hardening.h"
#include "platform/sockets.h"
#include "resources/string_table.h"

#include <cstdio>
#include <string_view>

namespace {

// Printed whole to standard output, with exit status done, by --help anywhere in the arguments or
// by help or -h as the command.
constexpr const char* kHelp = R"(Usage: tessaryctl COMMAND [ARGUMENTS]

Keeps the accounts, hosts and options of Tessary in its data folder, which
the service Tessarysvc and the desktop client share. A change restarts the
service when it runs, so that it reads the files again.

  accounts list                       the accounts
  accounts add USER [--server HOST] [--port N] [--password-stdin]
                                      a new account; the server and the port
                                      default to the service's (update.corvex.test,
                                      3822); the password is asked for on the
                                      terminal, or read as one line from
                                      standard input with --password-stdin
  accounts change ACCOUNT [--user USER] [--server HOST] [--port N]
                  [--password | --password-stdin]
                                      change an account (its user name or id);
                                      --password asks for a new password
  accounts remove ACCOUNT             remove an account and its hosts
  hosts list                          every account's hosts
  hosts set HOST [--address automatic|N] [--no-updates yes|no]
                 [--account USER] [--type TYPE]
                                      how a host's address is set (N: the
                                      number `adapters` shows); the choice goes
                                      to every host of its group
  hosts fetch                         fetch every account's host list now
  adapters                            the network adapters, numbered
  options show                        the options
  options set auto-refresh on|off     update by itself when the addresses change
  update                              update every host now; exit status 0 only
                                      when every host was updated or up to date
  status                              the status log of the latest run
  check                               read every data file and say, with line
                                      numbers, what a load would leave out

Exit status: 0 done, 1 failed, 2 wrong usage.
A password is never taken from the command line: other users can read it there.
See tessaryctl(1).
)";

} // namespace

// Dispatches on the first argument to one command function, hands it the arguments after it, and
// returns that function's status as the exit status.
int main(int argc, char** argv) {
    // It holds a typed password and the stored digests for a moment.
    platform::MakeProcessUndumpable();
    // Selected before any command runs, so every text a command loads afterwards comes from the
    // Service table.
    SelectStringTable(StringTableKind::Service);
    WSADATA wsaData;
    // Requests socket version 2.0 before any command that talks to a server; the WSACleanup after
    // the dispatch pairs with it.
    WSAStartup(0x0002, &wsaData);

    const CArguments all(argv + 1, argv + argc);
    // --help is honoured in any position, so "tessaryctl accounts add bob --help" prints the help
    // and changes nothing.
    for (const std::string& argument : all)
        if (argument == "--help") {
            std::fputs(kHelp, stdout);
            return kExitDone;
        }
    // With no arguments there is nothing to dispatch on, so the run ends with the usage-error
    // status.
    if (all.empty())
        return UsageError("a command is needed");
    const std::string_view command = all[0];
    // Everything after the command, checked by each command function itself; for "options set
    // auto-refresh on" it holds set, auto-refresh and on.
    const CArguments rest(all.begin() + 1, all.end());
    if (command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kExitDone;
    }
    // Holds the chosen command's result; a name that matches none of the branches gets the
    // usage-error status.
    int status = 0;
    if (command == "accounts")
        status = AccountsCommand(rest);
    else if (command == "hosts")
        status = HostsCommand(rest);
    else if (command == "adapters")
        status = AdaptersCommand(rest);
    else if (command == "options")
        status = OptionsCommand(rest);
    else if (command == "update")
        status = UpdateCommand(rest);
    else if (command == "status")
        status = StatusCommand(rest);
    else if (command == "check")
        status = CheckCommand(rest);
    else
        status = UsageError("no command " + std::string(command));
    // Reached only after a command ran or was refused as unknown, so socket use is closed before
    // the status is returned.
    WSACleanup();
    return status;
}
