// The service routine and control handler of Tessarysvc.
#pragma once

#include "service/service_name.h"
#include "service/service_state.h"

// The process's one state, shared by the handler and the service thread.
CServiceState& TheServiceState();

// Registers the handler, reports running, loads the data and runs the loop.
// The service arguments are ignored.
void ServiceMain(unsigned long argc, char** argv);

// Acts on one control code: stop, pause, continue, interrogate, or any other.
void ServiceControlHandler(unsigned long control);
