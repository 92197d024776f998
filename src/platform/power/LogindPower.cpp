#include "power/LogindPower.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace {
// "yes" lets the user act now; "challenge" would ask for a password, which a countdown cannot wait for.
bool Can(const QString& method) {
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!manager.isValid())
        return false;
    const QDBusReply<QString> reply = manager.call(method);
    return reply.isValid() && reply.value() == QLatin1String("yes");
}

bool Ask(const QString& method) {
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"),
                           QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (!manager.isValid())
        return false;
    const QDBusMessage reply = manager.call(method, false /* interactive */);
    return reply.type() == QDBusMessage::ReplyMessage;
}
} // namespace

bool LogindPower::CanPowerOff() {
    return Can(QStringLiteral("CanPowerOff"));
}
bool LogindPower::CanReboot() {
    return Can(QStringLiteral("CanReboot"));
}
bool LogindPower::PowerOff() {
    return Ask(QStringLiteral("PowerOff"));
}
bool LogindPower::Reboot() {
    return Ask(QStringLiteral("Reboot"));
}
