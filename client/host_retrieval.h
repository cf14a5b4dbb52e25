// Fetching an account's host list from its update server.
#pragma once

#include "client/shared_data.h"
#include "platform/message_window.h"
#include "platform/sockets.h"

// Sends "h", merges the listed hosts into the host list, removes the
// account's hosts the server no longer lists and saves hosts.dat. False
// without a connection, or when "h" did not go out whole (nothing is read;
// the caller abandons the session). listComplete says whether the list's end
// line came and hosts.dat now holds the list: otherwise the caller must not
// take the serial token as current, so that the next run fetches the list
// again. Without the end line nothing is removed; the new hosts listed are
// added all the same, up to the account's bound (kMaxHostsPerAccount).
bool RequestHosts(SOCKET s, HWND window, const CAccount& account, bool& listComplete,
                  CSharedData& data = TheSharedData());

// Stores the serial token in the account (found by index, or by id when the
// list has changed meanwhile) and saves accounts.dat.
void StoreSerial(CSharedData& data, int accountIndex, int accountId, const std::string& serial);

class CAccountSession;

// Fetches the host list in an open session and, when the list came whole,
// stores the session's serial token. False when the session had to be
// abandoned: the run goes on with the next account.
bool RefreshHostList(CAccountSession& session, HWND window, const CAccount& account,
                     int accountIndex, CSharedData& data);

// The retrieve run: fetches every account's host list whatever its serial.
int RetrieveHostsProc(HWND window);
int RetrieveHostsProc(HWND window, CSharedData& data);
