// What every control of a built dialog carries: its id, its template styles
// and its window text, whatever Qt widget stands for it.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

// The control's id (IDC_STATIC when it has none).
int ControlId(const QWidget* control);
// The style bits of the template (ControlStyle), as the control holds them now.
std::uint32_t ControlStyles(const QWidget* control);
void SetControlId(QWidget* control, int id);
void SetControlStyles(QWidget* control, std::uint32_t styles);

// The text a control shows: a label's or button's text with its '&' marks,
// an edit's contents, a combo box's current text. Other widgets use their
// "text" property when they have one.
QString WindowText(const QWidget* control);
void SetWindowText(QWidget* control, const QString& text);
