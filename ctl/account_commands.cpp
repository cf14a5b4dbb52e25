// tessaryctl accounts list | add | change | remove
#include "client/password_digest.h"
#include "config/account_fields.h"
#include "config/data_edits.h"
#include "text/text.h"
#include "ctl/commands.h"
#include "ctl/ctl_common.h"
#include "ctl/password_input.h"
#include "resources/string_table.h"

#include <cstdio>

namespace {

// The account dialog's checks and words, for the values of a command line.
bool AcceptPort(const std::string& text, int& port) {
    // The text is refused when no integer can be read from it, or when the integer lies outside
    // kMinUpdatePort to kMaxUpdatePort; the range message's %1 and %2 are replaced by those two
    // bounds. port is written only on acceptance, so otherwise the caller's starting value stays.
    const std::optional<int> parsed = ParseLeadingInteger(text);
    std::string refusal;
    if (!parsed) {
        refusal = LoadResString(StringTableKind::Desktop, IDS_ENTER_INTEGER);
    } else if (!IsUpdatePortInRange(*parsed)) {
        refusal = LoadResString(StringTableKind::Desktop, IDS_ENTER_INTEGER_IN);
        refusal.replace(refusal.find("%1"), 2, FormatInt(kMinUpdatePort));
        refusal.replace(refusal.find("%2"), 2, FormatInt(kMaxUpdatePort));
    }
    if (!refusal.empty()) {
        PrintError("--port " + text + ": " + refusal);
        return false;
    }
    port = *parsed;
    return true;
}

// Maps each outcome of CheckAccountTextField to one message, and only Accepted lets the command go
// on; what names the field, so an empty user name prints "The user name cannot be empty."
bool AcceptText(const char* what, std::string& value, const char* unstorable) {
    switch (CheckAccountTextField(value)) {
    case TextFieldCheck::Accepted:
        return true;
    case TextFieldCheck::Empty:
        PrintError(std::string("The ") + what + " cannot be empty.");
        return false;
    case TextFieldCheck::Unstorable:
        PrintError(unstorable);
        return false;
    }
    // Reached only for a result that none of the cases name, which counts as refused.
    return false;
}

// Only --password-stdin picks standard input, so Change's plain --password reads from the
// terminal.
PasswordSource SourceOf(const CCommandLine& line) {
    return line.Has("--password-stdin") ? PasswordSource::StandardInput : PasswordSource::Terminal;
}

// The account a command names: by user name, or by the id `accounts list`
// shows when no user has that name. -1 after saying what is wrong.
int FindAccountArgument(const CAccountList& accounts, const std::string& name) {
    // found keeps the first index with the name while matches counts every one, so when two
    // accounts are named alice the command is refused instead of one being picked.
    int found = -1;
    int matches = 0;
    for (int i = 0; i < accounts.GetCount(); ++i)
        if (accounts[i].m_userName == name) {
            found = found < 0 ? i : found;
            ++matches;
        }
    if (matches > 1) {
        PrintError("several accounts have the user name " + name +
                   ": name the one you mean by its id (tessaryctl accounts list)");
        return -1;
    }
    // The id is tried only when no user has the name and the text is an integer in its plain form:
    // "7" survives the round trip through AtoI and FormatInt, but "07" and "+7" do not. A user
    // named "3" therefore wins over the account with id 3.
    if (found < 0 && ParseLeadingInteger(name) && FormatInt(AtoI(name)) == name)
        found = accounts.FindAccountIndex(AtoI(name));
    if (found < 0)
        PrintError("no account " + name + " (tessaryctl accounts list shows them)");
    return found;
}

// Used by the success messages, e.g. "alice (id 3) at server:80".
std::string Describe(const CAccount& account) {
    return account.m_userName + " (id " + FormatInt(account.m_accountId) + ") at " +
           account.m_updateServer + ":" + FormatInt(account.m_updatePort);
}

// Checks the folder for reading only. An empty list is not a failure: it exits done with a hint,
// and the rows follow the stored order of the accounts.
int List(const CArguments& arguments) {
    if (!arguments.empty())
        return UsageError("accounts list takes no arguments");
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(false) || !LoadData(data))
        return kExitFailed;
    if (data.accounts.GetCount() == 0) {
        std::printf("No accounts. Add one with: tessaryctl accounts add USER\n");
        return kExitDone;
    }
    std::vector<std::vector<std::string>> rows = {
        {"ID", "USER", "UPDATE SERVER", "PORT", "SERIAL"}};
    for (int i = 0; i < data.accounts.GetCount(); ++i) {
        const CAccount& a = data.accounts[i];
        rows.push_back({FormatInt(a.m_accountId), a.m_userName, a.m_updateServer,
                        FormatInt(a.m_updatePort), a.m_serial});
    }
    PrintColumns(rows);
    return kExitDone;
}

// Every argument is checked before the data folder is touched or a password is asked for, so a
// usage error exits with kExitUsage and leaves the files unread. The server defaults to
// DefaultUpdateServer and the port to kDefaultUpdatePort.
int Add(const CArguments& arguments) {
    CCommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments, {"--server=", "--port=", "--password-stdin"}, line, error))
        return UsageError(error);
    if (line.positional.size() != 1)
        return UsageError("accounts add takes one user name");
    std::string userName = line.positional[0];
    std::string server = line.Has("--server") ? *line.Value("--server") : DefaultUpdateServer();
    int port = kDefaultUpdatePort;
    if (!AcceptText("user name", userName, kUserNameUnstorable) ||
        !AcceptText("update server", server, kServerUnstorable) ||
        (line.Has("--port") && !AcceptPort(*line.Value("--port"), port)))
        return kExitUsage;

    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    std::string password;
    // The password is read only after the files have loaded, so an unreadable file never costs the
    // user a prompt.
    if (!ReadNewPassword(SourceOf(line), password))
        return kExitFailed;
    // What gets stored is PasswordDigest of the typed password, not the password itself.
    CAccount account(data.accounts, userName, PasswordDigest(password), server, port);
    data.accounts.Add(account);
    if (!data.accounts.Save())
        return SaveFailed(AccountsFilePath());
    std::printf("Added the account %s.\n", Describe(account).c_str());
    // The exit status is the restart's: a running service that cannot be restarted turns a saved
    // change into kExitFailed.
    return RestartServiceIfRunning();
}

int Change(const CArguments& arguments) {
    CCommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments,
                          {"--user=", "--server=", "--port=", "--password", "--password-stdin"},
                          line, error))
        return UsageError(error);
    if (line.positional.size() != 1)
        return UsageError("accounts change takes one account (its user name or id)");
    // An empty options list means no option was given at all, so at least one change must be asked
    // for.
    if (line.options.empty())
        return UsageError("accounts change needs something to change: --user, --server, --port, "
                          "--password or --password-stdin");

    std::string userName, server;
    int port = 0;
    // Each value is assigned inside its own test and checked at once, and || stops at the first
    // refusal. port starts at 0 but is stored only when --port was given and accepted.
    if ((line.Has("--user") &&
         !AcceptText("user name", userName = *line.Value("--user"), kUserNameUnstorable)) ||
        (line.Has("--server") &&
         !AcceptText("update server", server = *line.Value("--server"), kServerUnstorable)) ||
        (line.Has("--port") && !AcceptPort(*line.Value("--port"), port)))
        return kExitUsage;

    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    const int index = FindAccountArgument(data.accounts, line.positional[0]);
    if (index < 0)
        return kExitFailed;
    // The id and the serial stay, as in the account dialog; the stored
    // digest stays unless a new password is given.
    CAccount& account = data.accounts[index];
    if (line.Has("--user"))
        account.m_userName = userName;
    if (line.Has("--server"))
        account.m_updateServer = server;
    if (line.Has("--port"))
        account.m_updatePort = port;
    if (line.Has("--password") || line.Has("--password-stdin")) {
        std::string password;
        if (!ReadNewPassword(SourceOf(line), password))
            return kExitFailed;
        account.m_password = PasswordDigest(password);
    }
    if (!data.accounts.Save())
        return SaveFailed(AccountsFilePath());
    std::printf("Changed the account %s.\n", Describe(account).c_str());
    return RestartServiceIfRunning();
}

// No option parser runs here: the single argument is taken as the account as it stands, even one
// that starts with '-'.
int Remove(const CArguments& arguments) {
    if (arguments.size() != 1)
        return UsageError("accounts remove takes one account (its user name or id)");
    CSharedData& data = TheSharedData();
    if (!CheckDataFolderAccess(true) || !LoadData(data))
        return kExitFailed;
    const int index = FindAccountArgument(data.accounts, arguments[0]);
    if (index < 0)
        return kExitFailed;
    // Copied because the element at index is gone once RemoveAccount returns, yet the message
    // still needs it. The drop in host count is the number removed: 5 hosts before and 3 after
    // prints "its 2 hosts".
    const CAccount account = data.accounts[index];
    const int hostsBefore = data.hosts.GetCount();
    // Its hosts first, then the account, as the account dialog removes one.
    if (!RemoveAccount(data.accounts, data.hosts, index))
        return SaveFailed(AccountsFilePath() + " or " + HostsFilePath());
    std::printf("Removed the account %s and its %d hosts.\n", Describe(account).c_str(),
                hostsBefore - data.hosts.GetCount());
    return RestartServiceIfRunning();
}

} // namespace

// The verb picks the subcommand, which receives only the arguments after it.
int AccountsCommand(const CArguments& arguments) {
    if (arguments.empty())
        return UsageError("accounts needs list, add, change or remove");
    const std::string& verb = arguments[0];
    const CArguments rest(arguments.begin() + 1, arguments.end());
    if (verb == "list")
        return List(rest);
    if (verb == "add")
        return Add(rest);
    if (verb == "change")
        return Change(rest);
    if (verb == "remove")
        return Remove(rest);
    return UsageError("accounts has no command " + verb);
}
