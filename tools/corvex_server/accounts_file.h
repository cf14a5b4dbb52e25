// The demo server's accounts, kept in the project's own settings-file format:
// each record starts with "User name", followed by "Password" (plain text),
// "Serial", "Login code", and any number of "Host" ("name type group
// [address]") and "Update code" ("group code") pairs.
#pragma once

#include "tools/corvex_server/corvex_server.h"

#include <string>
#include <vector>

class CSettingsFile;

// Turns the pairs into accounts; every pair that cannot be used is described
// in problems and skipped.
std::vector<corvex::Account> AccountsFromSettings(const CSettingsFile& file,
                                                  std::vector<std::string>& problems);

// Reads the file; false (with the reason) when it cannot be read.
bool LoadAccountsFile(const std::string& path, std::vector<corvex::Account>& accounts,
                      std::vector<std::string>& problems);
