/*
 * Surrounds a client picture with a one-pixel border and a caption bar in the palette's highlight
 * colours, with the title in bold and an optional cross at the right.
 */
#include "window_frame.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>

namespace {
constexpr int kBorder = 1;
constexpr int kCaptionHeight = 22;
constexpr int kCaptionPadding = 6;
} // namespace

QImage FrameWindowPicture(const QImage& client, const QString& caption, bool closeBox) {
    // A 400 by 300 client gives a 402 by 324 picture: two border pixels across, and the caption
    // plus two border pixels down.
    QSize size(client.width() + 2 * kBorder, client.height() + kCaptionHeight + 2 * kBorder);
    QImage picture(size, QImage::Format_ARGB32);
    QPalette palette = QApplication::palette();
    picture.fill(palette.color(QPalette::Dark));

    QPainter painter(&picture);
    QRect bar(kBorder, kBorder, client.width(), kCaptionHeight);
    painter.fillRect(bar, palette.color(QPalette::Highlight));
    QFont font = QApplication::font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::HighlightedText));
    // The right end is pulled in by a caption height plus padding, so the title stops before the
    // close box.
    QRect textRect = bar.adjusted(kCaptionPadding, 0, -kCaptionHeight - kCaptionPadding, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    if (closeBox) {
        QRect box(bar.right() - kCaptionHeight + 4, bar.top() + 3, kCaptionHeight - 6,
                  kCaptionHeight - 6);
        painter.drawLine(box.topLeft() + QPoint(4, 4), box.bottomRight() - QPoint(4, 4));
        painter.drawLine(box.topRight() + QPoint(-4, 4), box.bottomLeft() + QPoint(4, -4));
    }
    painter.drawImage(kBorder, kBorder + kCaptionHeight, client);
    return picture;
}
