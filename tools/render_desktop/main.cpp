// render-desktop [--font-size N] [--dark] <output folder>: draws every
// dialog template (with its header styled), the gateway dialog showing a
// gateway, both menus and the main window into PNG files, without a
// display. --font-size sets the desktop's font size in points, --dark a
// dark colour scheme, as a desktop would hand them to the client.
#include "render.h"

#include "resources/string_table.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <cstdio>

namespace {
// A dark scheme as desktops hand it to their programs.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Button, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
    dark.setColor(QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a));
    dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc8));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SelectStringTable(StringTableKind::Desktop);
    QString folderArgument;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--font-size") && i + 1 < argc) {
            QFont font = QApplication::font();
            font.setPointSize(QString::fromLocal8Bit(argv[++i]).toInt());
            QApplication::setFont(font);
        } else if (argument == QLatin1String("--dark")) {
            QApplication::setPalette(DarkPalette());
        } else if (folderArgument.isEmpty()) {
            folderArgument = argument;
        } else {
            folderArgument.clear();
            break;
        }
    }
    if (folderArgument.isEmpty()) {
        std::fprintf(stderr, "usage: render-desktop [--font-size N] [--dark] <output folder>\n");
        return 2;
    }

    QString folder = folderArgument;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render-desktop: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    QStringList written;
    bool ok = RenderDialogs(folder, written);
    ok &= RenderFilledDialogs(folder, written);
    ok &= RenderMenus(folder, written);
    ok &= RenderMainWindow(folder, written);
    for (const QString& name : written)
        std::printf("%s\n", qPrintable(QDir(folder).filePath(name)));
    return ok ? 0 : 1;
}
