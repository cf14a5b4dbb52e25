// One update or retrieve run in the foreground, its status lines printed as
// they are written to status.log.
#pragma once

#include "client/run_scheduler.h"
#include "client/shared_data.h"

#include <vector>

// Whether a run went well: none of the statuses its window received stands
// for a failed step. A run that reported no failure has updated every host
// it updates, or found it up to date.
bool RunSucceeded(const std::vector<unsigned>& statusIds);

// Runs the kind of run over every account of data; true when it succeeded.
bool RunPrintingStatus(RunKind kind, CSharedData& data);
