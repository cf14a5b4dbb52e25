// render-icons <file.cpp>: draws every icon of the desktop client at each
// size the programs carry and writes their pixels as C++ arrays, the
// kIconImages table of resources/icon_images.h. Run by the build; needs no
// display.
#include "resources/icon_drawing.h"
#include "resources/icon_sources.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-icons <file.cpp>\n");
        return 2;
    }
    QByteArray arrays;
    QByteArray table;
    int count = 0;
    for (const auto& source : kIconSources) {
        for (int size : kIconSizes) {
            const QImage image = RenderResIcon(source.id, size);
            if (image.isNull()) {
                std::fprintf(stderr, "render-icons: cannot draw %s at %d\n", source.name, size);
                return 1;
            }
            const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QByteArray name = QByteArray("k_") + source.name + "_" + QByteArray::number(size);
            arrays += "const std::uint32_t " + name + "[] = {";
            for (int y = 0; y < size; ++y) {
                const auto* row = reinterpret_cast<const quint32*>(pixels.constScanLine(y));
                for (int x = 0; x < size; ++x)
                    arrays += ((x % 8 == 0) ? "\n    0x" : " 0x") +
                              QByteArray::number(row[x], 16).rightJustified(8, '0') + "u,";
            }
            arrays += "\n};\n";
            table += "    {" + QByteArray::number(source.id) + ", " + QByteArray::number(size) +
                     ", " + name + "},\n";
            ++count;
        }
    }
    const QByteArray text = "// Written by render-icons from resources/icons/*.svg; do not edit.\n"
                            "#include \"resources/icon_images.h\"\n\nnamespace {\n\n" +
                            arrays + "\n} // namespace\n\nconst IconImage kIconImages[] = {\n" +
                            table + "};\nconst int kIconImageCount = " + QByteArray::number(count) +
                            ";\n";
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "render-icons: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
