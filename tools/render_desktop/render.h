// Pictures of the desktop client's dialogs and menus.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class CDialog;

// Writes dialog-<id>.png for every dialog template as it opens, and
// dialog-113-found.png (the gateway dialog showing a gateway with two port
// mappings); the names written are appended to written. False when a
// picture could not be saved.
bool RenderDialogs(const QString& folder, QStringList& written);
// Writes the dialogs filled as the program fills them: dialog-<id>-<what>.png.
bool RenderFilledDialogs(const QString& folder, QStringList& written);
// The dialog shown (which runs its opening steps) and drawn in its frame.
QImage DialogPicture(CDialog& dialog);
// Saves the picture as name in the folder and appends name to written;
// false when it could not be saved.
bool SavePicture(const QImage& picture, const QString& folder, const QString& name,
                 QStringList& written);
// Writes main-window.png: the main window after a run, with two accounts.
bool RenderMainWindow(const QString& folder, QStringList& written);
// Writes menu-101.png (the menu bar with every popup open beneath it) and
// menu-130.png (the tray popup).
bool RenderMenus(const QString& folder, QStringList& written);
