/*
 * Paints a two-pixel groove through the middle of the control, with the darker colour on its top
 * and left edges. A wide control may also draw its text over the rule, aligned left, centred or
 * right according to the control's static styles. Every mouse event passes through the control to
 * whatever lies beneath it.
 */
#include "desktop/dialogs/etched_line.h"

#include "platform/ui/control_access.h"
#include "resources/dialog_templates.h"

#include <QPainter>

namespace {
// A rectangle whose top and left edges take one colour and whose bottom and
// right edges the other: a groove when the shadow is on top.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft,
                const QColor& bottomRight) {
    // The top and left strips stop one pixel short, so the bottom-right colour owns the corner
    // pixels. On a 2-pixel-high rule, row 0 is topLeft except its last pixel, and row 1 is all
    // bottomRight.
    painter.fillRect(r.x(), r.y(), r.width() - 1, 1, topLeft);
    painter.fillRect(r.x(), r.y(), 1, r.height() - 1, topLeft);
    painter.fillRect(r.x() + r.width() - 1, r.y(), 1, r.height(), bottomRight);
    painter.fillRect(r.x(), r.y() + r.height() - 1, r.width(), 1, bottomRight);
}
} // namespace

CEtchedLine::CEtchedLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CEtchedLine::setText(const QString& text) {
    m_text = text;
    update();
}

void CEtchedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor shadow = palette().color(QPalette::Dark);
    QColor highlight = palette().color(QPalette::Light);
    int w = width();
    int h = height();
    // A control taller than wide gets a vertical groove centred across its width: a 10-pixel-wide
    // control gets it at x = 5.
    if (w < h) {
        Draw3dRect(painter, QRect(w / 2, 0, 2, h), shadow, highlight);
        return;
    }
    Draw3dRect(painter, QRect(0, h / 2, w, 2), shadow, highlight);
    if (m_text.isEmpty())
        return;
    std::uint32_t styles = ControlStyles(this);
    int flags = Qt::AlignTop;
    if ((styles & StaticCenter) != 0)
        flags |= Qt::AlignHCenter;
    else if ((styles & StaticRight) != 0)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if ((styles & StaticNoPrefix) == 0)
        flags |= Qt::TextShowMnemonic;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // Opaque mode fills the text's cell with the window colour, so the rule is blanked behind the
    // words rather than struck through them.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(palette().color(QPalette::Window));
    painter.drawText(rect(), flags, m_text);
}
