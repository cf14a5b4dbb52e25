// render-app-icon <folder> <name> <size>...: draws the application icon at
// each size into <folder>/<size>x<size>/apps/<name>.png, the layout of an
// icon theme such as hicolor. Needs no display.
#include "resources/icon_drawing.h"
#include "resources/resource_ids.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: render-app-icon <folder> <name> <size>...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString sizeFolder = QStringLiteral("%1x%1/apps").arg(size);
        const QImage image = size > 0 ? RenderResIcon(IDI_APP, size) : QImage();
        if (image.isNull() || !folder.mkpath(sizeFolder) ||
            !image.save(folder.filePath(sizeFolder + "/" + name + ".png"))) {
            std::fprintf(stderr, "render-app-icon: cannot write the %s icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
