// The update run: every account's hosts brought up to date.
#pragma once

#include "platform/message_window.h"

// Runs the update cycle over all accounts of TheSharedData(), reporting to the
// window (null in the service). Returns 0.
int UpdateHostsProc(HWND window);
