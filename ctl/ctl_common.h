// What every tessaryctl command shares: exit statuses, messages, the data
// it works on, and what follows a change (saving, restarting the service).
#pragma once

#include "client/shared_data.h"

#include <string>
#include <vector>

// Exit statuses: done, failed, wrong usage.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// One line on standard error, after "tessaryctl: ".
void PrintError(const std::string& message);
// PrintError, then kExitUsage with a pointer to --help.
int UsageError(const std::string& message);

// The command line after the subcommand's words: positional arguments and
// the options the command knows. An option takes a value when its name ends
// in '=' ("--port="): "--port 80" and "--port=80" both give it.
struct CCommandLine {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options; // in order, "--port", "80"

    bool Has(const std::string& option) const;
    const std::string* Value(const std::string& option) const;
};
// False with the message of a usage error. An unknown option is named
// without anything after its '=', which might be a secret typed in error.
bool ParseCommandLine(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& optionSpecs, CCommandLine& line,
                      std::string& error);

// Whether this user may use the data folder (for a change: write it). When
// not, says so with what to do: join the tessary group, log in again.
bool CheckDataFolderAccess(bool forChange);

// Loads options, hosts and accounts. False, with the files that could not
// be read and why, when one of them is there but unreadable: a change would
// then overwrite what it could not read.
bool LoadData(CSharedData& data);

// Reports a save that did not land, with the reason and what to do. Returns
// the exit status that goes with it.
int SaveFailed(const std::string& path);

// After a change: when the service runs, restarts it so that it reads the
// files again, and says so; when it does not run, says nothing. Returns
// kExitFailed when it runs but could not be restarted.
int RestartServiceIfRunning();

// Prints rows as columns, each as wide as its widest cell, two blanks apart.
void PrintColumns(const std::vector<std::vector<std::string>>& rows);
