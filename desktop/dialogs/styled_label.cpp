/*
 * A custom-painted static label whose font, colours, frame, shadow, angle and blinking are set
 * through setters that each return the label, so calls chain. Each setter stores its state and
 * most of them repaint at once. paintEvent draws the frame, the background and the text from that
 * state. One timer flips a blink phase, which paint reads to hide the text during a text blink. A
 * left click opens the text as a URL or notifies the parent, but only after SetClickable has let
 * mouse events in.
 */
#include "desktop/dialogs/styled_label.h"

#include "platform/ui/control_access.h"
#include "platform/ui/notify_event.h"
#include "platform/ui/url_opener.h"
#include "resources/dialog_templates.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

// The colours and the font come from the palette and the application font at construction; later,
// changeEvent refreshes only the default brush.
CStyledLabel::CStyledLabel(QWidget* parent)
    : QWidget(parent), m_textColour(palette().color(QPalette::WindowText)),
      m_defaultBrush(palette().color(QPalette::Window)), m_font(QGuiApplication::font()) {
    // A static without the notify style lets clicks through to its parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A blink timer that is still running is killed along with the label.
CStyledLabel::~CStyledLabel() {
    StopBlinkTimer();
}

void CStyledLabel::setText(const QString& text) {
    m_text = text;
    Repaint();
}

std::optional<QColor> CStyledLabel::BackgroundColour() const {
    // Empty until SetBackground is called; until then the label paints with its default brush.
    if (!m_background)
        return std::nullopt;
    return m_background->color();
}

// Clickability lives in the control's style bits, which SetClickable sets, not in a member.
bool CStyledLabel::IsClickable() const {
    return (ControlStyles(this) & StaticNotify) != 0;
}

// repaint paints immediately, where update would merge the request into a later paint event.
void CStyledLabel::Repaint() {
    repaint();
}

CStyledLabel& CStyledLabel::SetBackground(const QColor& colour) {
    m_background = QBrush(colour);
    return *this;
}

CStyledLabel& CStyledLabel::SetForeground(const QColor& colour) {
    m_textColour = colour;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetCaption(const QString& text) {
    setText(text);
    return *this;
}

CStyledLabel& CStyledLabel::SetBold(bool on) {
    m_font.setWeight(on ? QFont::Bold : QFont::Normal);
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetFaceName(const QString& face) {
    m_font.setFamily(face.left(kFaceNameLimit));
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetUnderline(bool on) {
    m_font.setUnderline(on);
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetItalic(bool on) {
    m_font.setItalic(on);
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetCharHeight(int pixels) {
    // A positive height sets a pixel size, as in SetCharHeight(16) for the header title. Zero or a
    // negative value goes back to the application font's point size.
    if (pixels > 0)
        m_font.setPixelSize(pixels);
    else
        m_font.setPointSizeF(QGuiApplication::font().pointSizeF()); // the default size
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetStaticEdge(bool on) {
    m_staticEdge = on;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetBorder(bool on) {
    m_border = on;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetTransparent(bool on) {
    m_transparent = on;
    Repaint();
    return *this;
}

void CStyledLabel::StopBlinkTimer() {
    // Zeroing the id marks that no timer is running, so a second stop does nothing and timerEvent
    // ignores the old id.
    if (m_blinkTimer != 0)
        killTimer(m_blinkTimer);
    m_blinkTimer = 0;
}

void CStyledLabel::StartBlinkTimer(BlinkMode mode) {
    // The blink starts in the phase that hides blinking text, so the first tick shows the text
    // again.
    m_blinkPhase = false;
    m_blinkMode = mode;
    m_blinkTimer = startTimer(kBlinkMilliseconds);
}

CStyledLabel& CStyledLabel::BlinkText(bool on) {
    // Only one blink runs at a time: starting either kind first stops the timer of the one before.
    StopBlinkTimer();
    if (on)
        StartBlinkTimer(BlinkMode::Text);
    else
        m_blinkMode = BlinkMode::None;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::BlinkBackground(bool on) {
    StopBlinkTimer();
    // Stopping must not leave a text blink frozen in its hidden phase.
    if (on)
        StartBlinkTimer(BlinkMode::Background);
    else
        m_blinkMode = BlinkMode::None;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetClickable(bool clickable, bool open) {
    m_openOnClick = open;
    // The notify style and the mouse-transparency attribute move together, so a label that is not
    // clickable lets clicks fall through to its parent. open chooses between opening the text and
    // notifying the parent.
    std::uint32_t styles = ControlStyles(this);
    SetControlStyles(this, clickable ? styles | StaticNotify : styles & ~StaticNotify);
    setAttribute(Qt::WA_TransparentForMouseEvents, !clickable);
    return *this;
}

CStyledLabel& CStyledLabel::SetHoverCursor(const std::optional<QCursor>& cursor) {
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
    return *this;
}

CStyledLabel& CStyledLabel::SetShadow(bool on, bool downRight) {
    m_shadow = on;
    m_shadowDownRight = downRight;
    Repaint();
    return *this;
}

CStyledLabel& CStyledLabel::SetAngle(int degrees, bool rotate) {
    // The angle is stored in tenths of a degree, and paint rotates by minus a tenth of it.
    // SetAngle(90, true) stores 900 and turns the text 90 degrees counter-clockwise on screen.
    m_escapement = degrees * 10;
    m_rotated = rotate;
    Repaint();
    return *this;
}

QRect CStyledLabel::ClientRect() const {
    // Each frame takes one pixel from every side, so a 100×20 label with a border and a static
    // edge paints into 96×16.
    int frame = (m_border ? 1 : 0) + (m_staticEdge ? 1 : 0);
    return rect().adjusted(frame, frame, -frame, -frame);
}

// While a text blink is in its off phase the text takes the background's
// colour and so vanishes.
QColor CStyledLabel::BlinkedTextColour() const {
    if (m_blinkMode == BlinkMode::Text && !m_blinkPhase)
        return m_background ? m_background->color() : QColor(Qt::black);
    return m_textColour;
}

void CStyledLabel::paintEvent(QPaintEvent*) {
    // Qt composes the whole window off screen before it shows it, so the
    // background never appears without its text.
    QPainter painter(this);
    QRect client = ClientRect();
    if (m_border) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The width and height are one less because drawRect with a one-pixel pen covers one pixel
        // more than the rectangle's size.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (m_staticEdge) {
        // The edge sits inside the border when both are on, so a 100×20 label's edge runs from
        // (1,1) to (98,18). It is dark on the top and left and light on the bottom and right, a
        // sunken look.
        QRect edge = rect().adjusted(m_border ? 1 : 0, m_border ? 1 : 0, 0, 0);
        edge.adjust(0, 0, m_border ? -1 : 0, m_border ? -1 : 0);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
    // A transparent label skips the fill, so the parent's painting shows under the text.
    if (!m_transparent)
        painter.fillRect(client, m_background ? *m_background : m_defaultBrush);

    painter.setFont(m_font);
    painter.setPen(BlinkedTextColour());
    painter.setBackgroundMode(Qt::TransparentMode);
    // Rotated text starts its baseline at the client centre, with no alignment, clipping or
    // shadow; restore undoes the transform.
    if (m_rotated) {
        painter.save();
        painter.translate(client.center());
        painter.rotate(-m_escapement / 10.0);
        painter.drawText(QPoint(0, 0), m_text);
        painter.restore();
        return;
    }
    int flags = Qt::AlignTop | Qt::TextShowMnemonic;
    flags |= (ControlStyles(this) & StaticRight) != 0 ? Qt::AlignRight : Qt::AlignLeft;
    // The single-line flag is set only when the text has no newline, so a multi-line caption
    // breaks at its newlines.
    if (!m_text.contains('\n'))
        flags |= Qt::TextSingleLine;
    // The clip keeps the text, and the shadow drawn after it, off the border and the edge.
    painter.setClipRect(client);
    painter.drawText(client, flags, m_text);
    if (m_shadow) {
        // The white copy is drawn after the text, offset one pixel down-right or up-left, so it
        // lies over the text where they overlap.
        int offset = m_shadowDownRight ? 1 : -1;
        painter.setPen(Qt::white);
        painter.drawText(client.translated(offset, offset), flags, m_text);
    }
}

void CStyledLabel::timerEvent(QTimerEvent* event) {
    // Other timers go to the base class; only the blink timer flips the phase.
    if (event->timerId() != m_blinkTimer) {
        QWidget::timerEvent(event);
        return;
    }
    m_blinkPhase = !m_blinkPhase;
    Repaint();
}

void CStyledLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Clicks reach this point only when the widget takes mouse events, that is, after
    // SetClickable(true).
    if (m_openOnClick)
        OpenUrl(m_text);
    else
        NotifyParent(this, ControlId(this), kClickedCode);
    // Handled here: the click does not travel on to the parent as well.
    event->accept();
}

void CStyledLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The default brush follows a palette change, such as a switch of colour scheme, while a
        // colour set through SetBackground and the text colour stay as they were set.
        m_defaultBrush = QBrush(palette().color(QPalette::Window));
        Repaint();
    }
    QWidget::changeEvent(event);
}
