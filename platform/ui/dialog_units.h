// Dialog units: the template's font decides how large a dialog unit is.
#pragma once

#include "resources/dialog_templates.h"

#include <QFont>
#include <QRect>
#include <QSize>

// The font a template names. "MS Sans Serif" and "MS Shell Dlg" stand for the
// desktop's default font at the desktop's size (the template's point size
// is the size it was laid out at, not one to keep); other names are taken
// as they are, at the template's size.
QFont TemplateFont(const DialogTemplate& dialog);

// Horizontal and vertical base units of a font in pixels: the rounded average
// width of the letters A-Z a-z, and the font height.
QSize DialogBaseUnits(const QFont& font);

// x px = x * base width / 4, y px = y * base height / 8, each rounded.
int DluToPixelsX(int x, const QSize& baseUnits);
int DluToPixelsY(int y, const QSize& baseUnits);
// Converts origin and size separately, as controls are placed.
QRect DluToPixels(const QRect& dlu, const QSize& baseUnits);
