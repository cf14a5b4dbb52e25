// Edits that touch more than one record list, each saved as a whole.
#pragma once

#include "config/account_list.h"
#include "config/host_list.h"

// Removes the account's hosts (and saves hosts.dat), then the account (and
// saves accounts.dat), so that no host is left without its account. True
// when both files were saved.
bool RemoveAccount(CAccountList& accounts, CHostList& hosts, int accountIndex);

// Takes the host dialog's copy of hosts[index]. Unless the host is static, its
// address type, interface, address and no-updates setting go to every host of
// the same group (exact compare, all accounts). The list is saved either way;
// true when the save landed.
bool ApplyHostEdit(CHostList& hosts, int index, const CHost& edited);
