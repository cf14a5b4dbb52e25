// The desktop client's icons (Qt resources compiled into tessary_icons).
#pragma once

#include "resources/resource_ids.h"

#include <QIcon>
#include <QImage>

// The icon with this id (IconId) holding 16 x 16 and 32 x 32 renditions, or
// a null QIcon for an unknown id. Needs a QGuiApplication.
QIcon LoadResIcon(int id);

// The icon drawn at size x size pixels, or a null image for an unknown id.
// Needs no application object (the build draws the installed icons with it).
QImage RenderResIcon(int id, int size);
