// The subcommands of tessaryctl. Each takes the arguments after its own name
// and returns the exit status (ctl_common.h).
#pragma once

#include <string>
#include <vector>

using CArguments = std::vector<std::string>;

int AccountsCommand(const CArguments& arguments);
int HostsCommand(const CArguments& arguments);
int AdaptersCommand(const CArguments& arguments);
int OptionsCommand(const CArguments& arguments);
int UpdateCommand(const CArguments& arguments);
int StatusCommand(const CArguments& arguments);
int CheckCommand(const CArguments& arguments);
