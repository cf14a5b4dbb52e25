// render-desktop <output folder>: draws every dialog template (with its
// header styled), the gateway dialog showing a gateway, and both menus into
// PNG files, without a display.
#include "render.h"

#include "resources/string_table.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-desktop <output folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SelectStringTable(StringTableKind::Desktop);

    QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "render-desktop: cannot create %s\n", argv[1]);
        return 1;
    }
    QStringList written;
    bool ok = RenderDialogs(folder, written);
    ok &= RenderFilledDialogs(folder, written);
    ok &= RenderMenus(folder, written);
    for (const QString& name : written)
        std::printf("%s\n", qPrintable(QDir(folder).filePath(name)));
    return ok ? 0 : 1;
}
