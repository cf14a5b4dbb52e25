// The caption bar a window manager would draw, around a picture of a window's
// client area, so a picture shows the window's title as well.
#pragma once

#include <QImage>
#include <QString>

QImage FrameWindowPicture(const QImage& client, const QString& caption, bool closeBox);
