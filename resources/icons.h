// The desktop client's icons, from the pixels the build drew of them.
#pragma once

#include "resources/resource_ids.h"

#include <QIcon>

// The icon with this id (IconId) holding 16 x 16 and 32 x 32 renditions, or
// a null QIcon for an unknown id. Needs a QGuiApplication.
QIcon LoadResIcon(int id);
