// Stand-in until the service operations exist: nothing can be controlled.
#include "desktop/service_control.h"

bool InstallService() { return false; }
bool RemoveService() { return false; }
bool StartService() { return false; }
bool StopService() { return false; }
bool RestartService() {
    const bool stopped = StopService();
    const bool started = StartService();
    return stopped && started;
}
