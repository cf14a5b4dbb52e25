#include "client/update_cycle.h"

int UpdateHostsProc(HWND) { return 0; }
