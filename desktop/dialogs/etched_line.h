// A static control that paints an etched separator rule: vertical when it is
// taller than wide, else horizontal with its text (if any) over the rule.
#pragma once

#include <QString>
#include <QWidget>

class CEtchedLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit CEtchedLine(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    bool IsVertical() const { return width() < height(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
