#include "resources/icons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources sit in a static library: register them before first use, as
// nothing else pulls their initialiser into the program.
static void RegisterIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace {

struct IconSource {
    int id;
    const char* drawing;
    bool failedMark; // the red mark of a host whose last update failed
};

const IconSource kIcons[] = {
    {IDI_APP, "app.svg", false},
    {IDI_ACCOUNT, "account.svg", false},
    {IDI_GROUP, "group.svg", false},
    {IDI_HOST, "host.svg", false},
    {IDI_HOST_FAILED, "host.svg", true},
    {IDI_MX_HOST, "mx_host.svg", false},
    {IDI_MX_HOST_FAILED, "mx_host.svg", true},
};

const int kSizes[] = {16, 32};

bool Draw(QPainter& painter, const char* drawing, int size) {
    QSvgRenderer renderer(QStringLiteral(":/icons/") + QLatin1String(drawing));
    if (!renderer.isValid())
        return false;
    renderer.render(&painter, QRectF(0, 0, size, size));
    return true;
}

QImage RenderImage(const IconSource& source, int size) {
    static const bool registered = (RegisterIconResources(), true);
    (void)registered;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    bool drawn = Draw(painter, source.drawing, size) &&
                 (!source.failedMark || Draw(painter, "failed_mark.svg", size));
    painter.end();
    return drawn ? image : QImage();
}

const IconSource* FindIcon(int id) {
    for (const auto& source : kIcons)
        if (source.id == id)
            return &source;
    return nullptr;
}

} // namespace

QImage RenderResIcon(int id, int size) {
    const IconSource* source = FindIcon(id);
    return source != nullptr ? RenderImage(*source, size) : QImage();
}

QIcon LoadResIcon(int id) {
    const IconSource* source = FindIcon(id);
    if (source == nullptr)
        return QIcon();
    QIcon icon;
    for (int size : kSizes) {
        const QImage image = RenderImage(*source, size);
        if (image.isNull())
            return QIcon();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
