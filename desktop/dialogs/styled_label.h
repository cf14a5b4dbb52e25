// A static text control that paints itself: its own colours and font,
// blinking, a one-pixel shadow, rotated text, a hover cursor, and clicks that
// open its text or notify the parent.
#pragma once

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <optional>

class CStyledLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    // The notification code a click sends to the parent.
    static constexpr unsigned kClickedCode = 0x8200;
    static constexpr int kBlinkMilliseconds = 500;
    static constexpr int kFaceNameLimit = 31;

    enum class BlinkMode { None, Text, Background };

    explicit CStyledLabel(QWidget* parent = nullptr);
    ~CStyledLabel() override;

    // The window text; setting it repaints.
    QString text() const { return m_text; }
    void setText(const QString& text);

    // Every setter returns the control so that calls can be chained.
    virtual CStyledLabel& SetBackground(const QColor& colour); // no repaint of its own
    virtual CStyledLabel& SetForeground(const QColor& colour);
    virtual CStyledLabel& SetCaption(const QString& text);
    virtual CStyledLabel& SetBold(bool on);
    virtual CStyledLabel& SetFaceName(const QString& face); // at most 31 characters
    virtual CStyledLabel& SetUnderline(bool on);
    virtual CStyledLabel& SetItalic(bool on);
    virtual CStyledLabel& SetCharHeight(int pixels); // character height, leading excluded
    virtual CStyledLabel& SetStaticEdge(bool on);
    virtual CStyledLabel& SetBorder(bool on);
    virtual CStyledLabel& SetTransparent(bool on);
    virtual CStyledLabel& BlinkText(bool on);
    virtual CStyledLabel& BlinkBackground(bool on);
    // Clickable: the control takes mouse clicks (else they reach the parent).
    // Open: a click opens the text as a web page instead of notifying.
    virtual CStyledLabel& SetClickable(bool clickable, bool open);
    virtual CStyledLabel& SetHoverCursor(const std::optional<QCursor>& cursor);
    virtual CStyledLabel& SetShadow(bool on, bool downRight);
    virtual CStyledLabel& SetAngle(int degrees, bool rotate);

    QColor TextColour() const { return m_textColour; }
    // The background brush's colour, when one is set.
    std::optional<QColor> BackgroundColour() const;
    // What fills the control when no background colour is set.
    QColor DefaultColour() const { return m_defaultBrush.color(); }
    const QFont& LabelFont() const { return m_font; }
    BlinkMode Blinking() const { return m_blinkMode; }
    bool BlinkPhaseOn() const { return m_blinkPhase; }
    bool IsBlinkTimerActive() const { return m_blinkTimer != 0; }
    bool IsClickable() const;
    bool OpensOnClick() const { return m_openOnClick; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Repaint();
    void StopBlinkTimer();
    void StartBlinkTimer(BlinkMode mode);
    QRect ClientRect() const;
    QColor BlinkedTextColour() const;

    QString m_text;
    QColor m_textColour;
    QBrush m_defaultBrush;
    std::optional<QBrush> m_background;
    QFont m_font;
    BlinkMode m_blinkMode = BlinkMode::None;
    bool m_blinkPhase = false;
    int m_blinkTimer = 0;
    bool m_transparent = false;
    bool m_openOnClick = false;
    bool m_shadow = false;
    bool m_shadowDownRight = false;
    bool m_rotated = false;
    int m_escapement = 0; // tenths of a degree, counter-clockwise
    bool m_staticEdge = false;
    bool m_border = false;
};
