/*
 * Draws a client icon into a square image from its SVG drawing in the Qt resource system. For an
 * icon that carries the failure mark, a second drawing is laid over the first.
 */
#include "resources/icon_drawing.h"

#include "resources/icon_sources.h"

#include <QPainter>
#include <QSvgRenderer>

// The drawings sit in a static library: register them before first use, as
// nothing else pulls their initialiser into the program.
static void RegisterIconDrawings() {
    // Qt requires this macro to be called outside any namespace, which is why it sits in a static
    // function at file scope.
    Q_INIT_RESOURCE(icon_drawings);
}

namespace {

bool Draw(QPainter& painter, const char* drawing, int size) {
    // For example, "host.svg" opens ":/icon_drawings/host.svg". A missing or malformed drawing
    // makes the renderer invalid.
    QSvgRenderer renderer(QStringLiteral(":/icon_drawings/") + QLatin1String(drawing));
    if (!renderer.isValid())
        return false;
    renderer.render(&painter, QRectF(0, 0, size, size));
    return true;
}

} // namespace

QImage RenderResIcon(int id, int size) {
    // The comma expression registers the drawings once, on the first call.
    static const bool registered = (RegisterIconDrawings(), true);
    (void)registered;
    const IconSource* source = FindIconSource(id);
    if (source == nullptr || size <= 0)
        return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark is drawn only if the base drawing succeeded. Any failure gives a null image rather
    // than a partial one.
    const bool drawn = Draw(painter, source->drawing, size) &&
                       (!source->failedMark || Draw(painter, "failed_mark.svg", size));
    // Ends painting before the image is copied out.
    painter.end();
    return drawn ? image : QImage();
}
