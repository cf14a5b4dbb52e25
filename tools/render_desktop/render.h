// Pictures of the desktop client's dialogs and menus.
#pragma once

#include <QString>
#include <QStringList>

// Writes dialog-<id>.png for every dialog template as it opens, and
// dialog-113-found.png (the gateway dialog showing a gateway with two port
// mappings); the names written are appended to written. False when a picture could not be saved.
bool RenderDialogs(const QString& folder, QStringList& written);
// Writes menu-101.png (the menu bar with every popup open beneath it) and
// menu-130.png (the tray popup).
bool RenderMenus(const QString& folder, QStringList& written);
