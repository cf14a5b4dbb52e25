// tessaryctl hosts list | set | fetch, and adapters
#include "client/adapters.h"
#include "config/data_edits.h"
#include "text/text.h"
#include "ctl/commands.h"
#include "ctl/ctl_common.h"
#include "ctl/run_output.h"

#include <cstdio>

namespace {

// The adapters a host's interface number counts in: the system's, in its
// order, numbered from 0 as the host dialog's entries after "Automatic".
CAdapterList CurrentAdapters() {
    // Queries the system afresh on each call; a position in this list is the number that --address
    // takes and that m_interfaceNumber holds.
    CAdapterList adapters;
    GetAdapterList(adapters);
    return adapters;
}

// An interface number outside the current list is shown as skipped rather than failing, and any
// type other than interface or static is shown as automatic.
std::string AddressText(const CHost& host, const CAdapterList& adapters) {
    switch (host.m_addressType) {
    case AddressInterface:
        if (host.m_interfaceNumber >= 0 &&
            host.m_interfaceNumber < static_cast<int>(adapters.size())) {
            const CAdapterAddress& adapter = adapters[static_cast<size_t>(host.m_interfaceNumber)];
            return "interface " + FormatInt(host.m_interfaceNumber) + " (" + adapter.address + " " +
                   adapter.description + ")";
        }
        return "interface " + FormatInt(host.m_interfaceNumber) + " (no such adapter: skipped)";
    case AddressStatic:
        return "static " + host.m_ipAddress;
    default:
        return "automatic";
    }
}

// Checks the folder for reading only; the adapters are read once and used for every row.
int List(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("hosts list takes no arguments");
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(false) || !LoadData(data))
        return kExitFailed;
    const CAdapterList adapters = CurrentAdapters();
    std::vector<std::vector<std::string>> rows = {
        {"ACCOUNT", "HOST", "TYPE", "GROUP", "ADDRESS", "NO UPDATES"}};
    // Account by account, as the main window's tree shows them; a host whose
    // account is gone is neither shown nor updated (tessaryctl check names it).
    for (int a = 0; a < data.accounts.GetCount(); ++a)
        for (int h = 0; h < data.hosts.GetCount(); ++h) {
            const CHost& host = data.hosts[h];
            // The second test ties a host to the first account holding its id, so the host is
            // listed once even when two accounts share that id; a host of no account never
            // matches.
            if (host.m_accountId != data.accounts[a].m_accountId ||
                data.accounts.FindAccountIndex(host.m_accountId) != a)
                continue;
            rows.push_back({data.accounts[a].m_userName, host.m_hostName, host.m_hostType,
                            host.m_group, AddressText(host, adapters),
                            host.m_noUpdates == 1 ? "yes" : "no"});
        }
    // A table holding only the header means no host was listed, which also covers a file whose
    // hosts all belong to missing accounts.
    if (rows.size() == 1) {
        std::printf("No hosts. Fetch them from the server with: tessaryctl hosts fetch\n");
        return kExitDone;
    }
    PrintColumns(rows);
    return kExitDone;
}

// The host a command names: by host name (any letter case), narrowed by
// --account and --type when several accounts or types share it. -1 after
// saying what is wrong.
int FindHostArgument(const CSharedData& data, const std::string& name, const CCommandLine& line) {
    std::vector<int> found;
    for (int i = 0; i < data.hosts.GetCount(); ++i) {
        const CHost& host = data.hosts[i];
        const int account = data.accounts.FindAccountIndex(host.m_accountId);
        if (account < 0 || !EqualsNoCase(host.m_hostName, name))
            continue;
        if (line.Has("--account") && data.accounts[account].m_userName != *line.Value("--account"))
            continue;
        if (line.Has("--type") && host.m_hostType != *line.Value("--type"))
            continue;
        found.push_back(i);
    }
    if (found.size() == 1)
        return found[0];
    if (found.empty())
        PrintError("no host " + name + " (tessaryctl hosts list shows them)");
    else
        PrintError(FormatInt(static_cast<long long>(found.size())) + " hosts are called " + name +
                   ": name the one you mean with --account USER and --type TYPE");
    return -1;
}

// Every value is checked before loading. --address takes automatic or a non-negative integer in
// its plain form: "2" is taken, but "02" and "-1" are refused. interfaceNumber stays -1 both for
// automatic and when --address is absent.
int Set(const CArguments& arguments) {
    CCommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments, {"--address=", "--no-updates=", "--account=", "--type="}, line,
                          error))
        return UsageError(error);
    if (line.positional.size() != 1)
        return UsageError("hosts set takes one host name");
    if (!line.Has("--address") && !line.Has("--no-updates"))
        return UsageError("hosts set needs --address automatic|N or --no-updates yes|no");
    const std::string* noUpdates = line.Value("--no-updates");
    // Only yes or no is accepted, in exactly that letter case.
    if (noUpdates != nullptr && *noUpdates != "yes" && *noUpdates != "no")
        return UsageError("--no-updates takes yes or no, not " + *noUpdates);
    const std::string* address = line.Value("--address");
    int interfaceNumber = -1;
    if (address != nullptr && *address != "automatic") {
        if (!ParseLeadingInteger(*address) || FormatInt(AtoI(*address)) != *address ||
            AtoI(*address) < 0)
            return UsageError("--address takes automatic or an adapter's number "
                              "(tessaryctl adapters), not " +
                              *address);
        interfaceNumber = AtoI(*address);
    }

    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    const int index = FindHostArgument(data, line.positional[0], line);
    if (index < 0)
        return kExitFailed;
    // A copy of the host as it was before the edit; its group decides which hosts the final
    // message names.
    const CHost host = data.hosts[index];
    if (host.m_addressType == AddressStatic) {
        PrintError(host.m_hostName + " has the static address " + host.m_ipAddress +
                   ", which is kept at the service's web site: change it there");
        return kExitFailed;
    }
    const CAdapterList adapters = CurrentAdapters();
    // The number is checked against the adapters present now. -1 always passes, so *address is
    // read only when a number was given.
    if (interfaceNumber >= static_cast<int>(adapters.size())) {
        PrintError("there is no adapter " + *address + ": tessaryctl adapters lists " +
                   (adapters.empty()
                        ? std::string("none")
                        : "0 to " + FormatInt(static_cast<long long>(adapters.size()) - 1)));
        return kExitFailed;
    }
    // What the host dialog stores for the choice: automatic is interface 0.
    CHost edited = host;
    // Either choice clears m_ipAddress; without --address, the address type and interface number
    // stay as they were.
    if (address != nullptr) {
        edited.m_addressType = interfaceNumber < 0 ? AddressAutomatic : AddressInterface;
        edited.m_interfaceNumber = interfaceNumber < 0 ? 0 : interfaceNumber;
        edited.m_ipAddress.clear();
    }
    if (noUpdates != nullptr)
        edited.m_noUpdates = *noUpdates == "yes" ? 1 : 0;
    // A failing ApplyHostEdit is reported as a failed save of the hosts file.
    if (!ApplyHostEdit(data.hosts, index, edited))
        return SaveFailed(HostsFilePath());

    // The dialog's rule: the choice goes to every host of the group.
    std::string names;
    // The names are gathered after the edit, from every host whose group equals the edited host's
    // group.
    for (int i = 0; i < data.hosts.GetCount(); ++i)
        if (data.hosts[i].m_group == host.m_group)
            names += (names.empty() ? "" : ", ") + data.hosts[i].m_hostName;
    std::printf("Set group %s (%s): address %s, no updates %s.\n", host.m_group.c_str(),
                names.c_str(), AddressText(edited, adapters).c_str(),
                edited.m_noUpdates == 1 ? "yes" : "no");
    return RestartServiceIfRunning();
}

// Needs at least one account. The service is restarted even when some account's fetch failed, so
// the hosts that did arrive are read; a failed fetch then decides the exit status over the
// restart's.
int Fetch(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("hosts fetch takes no arguments");
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    if (data.accounts.GetCount() == 0) {
        PrintError("there is no account to fetch hosts for: add one with tessaryctl accounts add");
        return kExitFailed;
    }
    const bool succeeded = RunPrintingStatus(RunKind::Retrieve, data);
    const int restarted = RestartServiceIfRunning();
    if (!succeeded) {
        PrintError("not every account's host list came: see the lines above");
        return kExitFailed;
    }
    return restarted;
}

} // namespace

// The verb picks the subcommand, which receives only the arguments after it.
int HostsCommand(const CArguments& arguments) {
    if (arguments.empty())
        return UsageError("hosts needs list, set or fetch");
    const std::string& verb = arguments[0];
    const CArguments rest(arguments.begin() + 1, arguments.end());
    if (verb == "list")
        return List(rest);
    if (verb == "set")
        return Set(rest);
    if (verb == "fetch")
        return Fetch(rest);
    return UsageError("hosts has no command " + verb);
}

// The numbers are positions in the system's list, the same ones that hosts set --address takes and
// hosts list shows.
int AdaptersCommand(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("adapters takes no arguments");
    const CAdapterList adapters = CurrentAdapters();
    if (adapters.empty()) {
        std::printf("No network adapters.\n");
        return kExitDone;
    }
    std::vector<std::vector<std::string>> rows = {{"NUMBER", "ADDRESS", "ADAPTER"}};
    for (size_t i = 0; i < adapters.size(); ++i)
        rows.push_back(
            {FormatInt(static_cast<long long>(i)), adapters[i].address, adapters[i].description});
    PrintColumns(rows);
    return kExitDone;
}
