/*
 * Controls report an id and code to their parent with a CNotifyEvent, whose type is registered
 * once and sent synchronously.
 */
#include "platform/ui/notify_event.h"

#include <QCoreApplication>
#include <QWidget>

CNotifyEvent::CNotifyEvent(QWidget* from, int id, unsigned code)
    : QEvent(EventType()), m_from(from), m_id(id), m_code(code) {}

QEvent::Type CNotifyEvent::EventType() {
    // Registered on the first call; every later call returns the same value, so receivers can
    // compare against it.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool NotifyParent(QWidget* control, int id, unsigned code) {
    QWidget* parent = control != nullptr ? control->parentWidget() : nullptr;
    if (parent == nullptr)
        return false;
    // A stack event is enough because sendEvent delivers before returning.
    CNotifyEvent event(control, id, code);
    return QCoreApplication::sendEvent(parent, &event);
}
