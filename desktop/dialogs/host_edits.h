// Editing one host through the host properties dialog.
#pragma once

#include "client/shared_data.h"

class QWidget;

// Opens the dialog on the host at index, with its account's user name and
// the remembered adapters. On OK the choice goes to every host of its group
// (unless the host is static) and hosts.dat is saved either way. The edit
// lands on the same host even when a run has added or removed hosts while
// the dialog was open, and on none when the host itself is gone. True on OK.
bool EditHostByDialog(CSharedData& data, int index, QWidget* parent);
