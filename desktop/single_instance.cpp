#include "desktop/single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

constexpr int kActivateTimeoutMs = 5000;

QString BusName() {
    return QStringLiteral(TESSARY_APP_ID);
}

// The application id as an object path: org.example.Tessary gives
// /org/example/Tessary.
QString ObjectPath() {
    return QLatin1Char('/') + BusName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

} // namespace

bool CSingleInstance::Claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return true;
    bus.registerObject(ObjectPath(), this, QDBusConnection::ExportScriptableSlots);
    // The bus gives the name to one caller only, so two clients started at
    // the same moment cannot both take it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(BusName(), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(ObjectPath());
    return false;
}

bool CSingleInstance::ActivateRunning() {
    const QDBusMessage call = QDBusMessage::createMethodCall(
        BusName(), ObjectPath(), QStringLiteral(TESSARY_APP_ID), QStringLiteral("Activate"));
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, kActivateTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void CSingleInstance::Activate() {
    if (m_onActivate)
        m_onActivate();
}
