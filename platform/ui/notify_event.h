// A control's notification to its parent: the control's id and a code,
// delivered synchronously with QCoreApplication::sendEvent.
#pragma once

#include <QEvent>

class QWidget;

class CNotifyEvent : public QEvent {
public:
    CNotifyEvent(QWidget* from, int id, unsigned code);

    static QEvent::Type EventType();

    QWidget* From() const { return m_from; }
    int Id() const { return m_id; }
    unsigned Code() const { return m_code; }

private:
    QWidget* m_from;
    int m_id;
    unsigned m_code;
};

// Sends the notification to the control's parent widget; false when it has
// none or the parent did not handle it.
bool NotifyParent(QWidget* control, int id, unsigned code);
