// The update run: every account's hosts brought up to date.
#pragma once

#include "client/adapters.h"
#include "client/run_result.h"
#include "client/shared_data.h"
#include "config/host_list.h"
#include "platform/message_window.h"

#include <optional>
#include <string>
#include <vector>

// Runs the update cycle over all accounts of TheSharedData(), reporting to the
// window (null in the service). Returns 0.
int UpdateHostsProc(HWND window);
int UpdateHostsProc(HWND window, CSharedData& data);

// The same run, telling how it went (judged from the statuses it reported).
// With onlyAccounts, just the accounts with those ids (a retry's).
CRunResult RunUpdateCycle(HWND window, CSharedData& data = TheSharedData(),
                          const std::vector<int>* onlyAccounts = nullptr);

// The update command of one host of the account, if it gets one; logs the
// lines of hosts that are skipped or up to date.
std::optional<std::string> UpdateCommandFor(const CHost& host, const CAdapterList& adapters);
