// One Qt widget for one control of a dialog template.
#pragma once

#include "resources/dialog_templates.h"

#include <QSize>
#include <vector>

class QWidget;

// Creates the widget for the control's kind and styles, placed at its
// position converted with the dialog's base units, carrying its id, styles
// and text. Radio buttons are grouped by the dialog, not here.
QWidget* CreateTemplateControl(const DialogControl& control, const QSize& baseUnits,
                               QWidget* parent);

// Gives a widget the id, styles, text, place, state and stacking place of an
// existing control, for a dialog that replaces a template's control by its
// own class.
void TakeOverControl(QWidget* replacement, QWidget* original);

// A one-line, left-aligned static, check box or radio button whose text is
// wider than its place (a desktop font wider than the one the template was
// laid out for) grows to the right into free room, up to the next control
// beside it or the dialog's edge, instead of cutting off its end. controls
// are the widgets of dialog.controls, in that order.
void WidenCutOffLabels(const DialogTemplate& dialog, const std::vector<QWidget*>& controls,
                       int dialogWidth);
