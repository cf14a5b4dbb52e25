// Draws the desktop client's icons from their SVG drawings, at any size (the
// build makes the programs' images and the installed theme icons with it).
#pragma once

#include <QImage>

// The icon with this id drawn at size x size pixels, or a null image for an
// unknown id. Needs no application object.
QImage RenderResIcon(int id, int size);
