// tessaryctl check: what a load of each data file would leave out, with
// line numbers, from the loaders themselves.
#include "text/text.h"
#include "ctl/commands.h"
#include "ctl/ctl_common.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Prints the notes of one file in line order (the file as a whole first);
// returns how many there were.
int PrintNotes(const std::string& path, CLoadNotes notes) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const CLoadNote& a, const CLoadNote& b) { return a.line < b.line; });
    for (const CLoadNote& note : notes) {
        const std::string where = note.line > 0 ? path + ":" + FormatInt(note.line) : path;
        std::printf("%s: %s\n", where.c_str(), note.text.c_str());
    }
    return static_cast<int>(notes.size());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

int CheckCommand(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("check takes no arguments");
    if (!CheckDataFolderAccess(false))
        return kExitFailed;
    CSharedData& data = TheSharedData();
    CLoadNotes optionNotes, hostNotes, accountNotes;
    data.options.Load(&optionNotes);
    data.hosts.Load(&hostNotes);
    data.accounts.Load(&accountNotes);

    // A host of an account that is gone is kept in the file, but never
    // shown nor updated.
    for (int i = 0; i < data.hosts.GetCount(); ++i) {
        const CHost& host = data.hosts[i];
        if (data.accounts.FindAccountIndex(host.m_accountId) < 0)
            hostNotes.push_back({0, "host " + host.m_hostName + " belongs to Account ID " +
                                        FormatInt(host.m_accountId) +
                                        ", which accounts.dat does not hold: it is never shown "
                                        "nor updated"});
    }

    int problems = PrintNotes(OptionsFilePath(), optionNotes);
    problems += PrintNotes(HostsFilePath(), hostNotes);
    problems += PrintNotes(AccountsFilePath(), accountNotes);
    if (problems > 0) {
        std::printf("%d problem%s found: the programs read the files as said above.\n", problems,
                    problems == 1 ? "" : "s");
        return kExitFailed;
    }
    std::string missing;
    for (const std::string& path : {OptionsFilePath(), HostsFilePath(), AccountsFilePath()})
        if (!Exists(path))
            missing += (missing.empty() ? "" : ", ") + path.substr(path.rfind('/') + 1);
    std::printf("The data files read whole: %d account%s, %d host%s%s.\n", data.accounts.GetCount(),
                data.accounts.GetCount() == 1 ? "" : "s", data.hosts.GetCount(),
                data.hosts.GetCount() == 1 ? "" : "s",
                missing.empty() ? "" : ("; not there yet: " + missing).c_str());
    return kExitDone;
}
