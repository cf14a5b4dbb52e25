/*
 * Draws the main menu bar with every popup opened out in a row beneath it, and the tray popup on
 * its own, saving each as a PNG in the folder and adding its file name to written. Each menu is
 * built under a throwaway parent widget and grabbed without being shown.
 */
#include "render.h"

#include "platform/ui/menu_builder.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {
constexpr int kGap = 8;

// Sized to its size hint first, so the grab has the widget's natural size.
QImage Grab(QWidget* widget) {
    widget->resize(widget->sizeHint());
    return widget->grab().toImage();
}

// Every popup of the menu, submenus after their parent, left to right.
void CollectPopups(QMenu* menu, QList<QImage>& pictures) {
    pictures << Grab(menu);
    for (QAction* action : menu->actions())
        if (action->menu() != nullptr)
            CollectPopups(action->menu(), pictures);
}

QImage RenderMenuBar(const MenuResource& resource) {
    QWidget window;
    QMenuBar* bar = BuildMenuBar(resource, &window);
    QList<QImage> popups;
    for (QAction* action : bar->actions())
        if (action->menu() != nullptr)
            CollectPopups(action->menu(), popups);

    // Each popup adds its width plus one gap, trailing gap included; popups 120 and 90 wide give
    // 226. The height is that of the tallest popup.
    int width = 0;
    int height = 0;
    for (const QImage& popup : popups) {
        width += popup.width() + kGap;
        height = qMax(height, popup.height());
    }
    // Widened to the popup row when the row is longer, so the bar strip spans the whole picture.
    bar->resize(qMax(bar->sizeHint().width(), width), bar->sizeHint().height());
    QImage barPicture = bar->grab().toImage();

    QImage picture(qMax(width, barPicture.width()), barPicture.height() + kGap + height,
                   QImage::Format_ARGB32);
    // Filled first so the gaps show the window colour and not uninitialised pixels.
    picture.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawImage(0, 0, barPicture);
    int x = 0;
    for (const QImage& popup : popups) {
        painter.drawImage(x, barPicture.height() + kGap, popup);
        x += popup.width() + kGap;
    }
    return picture;
}

QImage RenderPopup(const MenuResource& resource) {
    QWidget window;
    QMenu* popup = BuildPopupMenu(resource, &window);
    return popup != nullptr ? Grab(popup) : QImage();
}

// A null picture, as RenderPopup returns when no popup was built, counts as a failure; the name is
// listed only once the file is written.
bool Save(const QImage& picture, const QString& folder, const QString& name, QStringList& written) {
    if (picture.isNull() || !picture.save(QDir(folder).filePath(name)))
        return false;
    written << name;
    return true;
}
} // namespace

bool RenderMenus(const QString& folder, QStringList& written) {
    bool ok = true;
    // A missing resource or a failed save clears ok, but the other menu is still rendered.
    if (const MenuResource* bar = FindMenu(IDR_MAINFRAME))
        ok &= Save(RenderMenuBar(*bar), folder, QStringLiteral("menu-101.png"), written);
    else
        ok = false;
    if (const MenuResource* tray = FindMenu(IDR_TRAY))
        ok &= Save(RenderPopup(*tray), folder, QStringLiteral("menu-130.png"), written);
    else
        ok = false;
    return ok;
}
