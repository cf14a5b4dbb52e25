/*
 * Builds a QIcon from the pixel tables the build generated, adding one pixmap for each stored size
 * of the requested id.
 */
#include "resources/icons.h"

#include "resources/icon_images.h"

#include <QImage>
#include <QPixmap>

QIcon LoadResIcon(int id) {
    QIcon icon;
    for (int i = 0; i < kIconImageCount; ++i) {
        const IconImage& image = kIconImages[i];
        if (image.id != id)
            continue;
        // Wraps the table's memory without copying, with size * 4 bytes per row for the 32-bit
        // pixels; fromImage then makes the pixmap.
        const QImage pixels(reinterpret_cast<const uchar*>(image.argb), image.size, image.size,
                            image.size * 4, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(pixels));
    }
    return icon;
}
