/*
 * Asks logind whether the machine may be powered off or restarted, and asks it to do so. The
 * public methods only name the D-Bus method; Can and Ask send it through CallManager and turn
 * every unexpected reply into false, so callers cannot tell a refusal from a missing logind.
 */
#include "power/LogindPower.h"

#include "DBusCall.h"

namespace {
QDBusMessage CallManager(const QDBusConnection& bus, const QString& method, const QVariantList& arguments,
                         int timeoutMs) {
    return CallDBusMethod(bus, QStringLiteral("org.freedesktop.login1"),
                          QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), method, arguments, timeoutMs);
}
} // namespace

const QDBusConnection& LogindPower::Bus() {
    // A connection given to the constructor is already held here, so the system bus is then left
    // alone.
    if (!bus_)
        bus_ = QDBusConnection::systemBus();
    return *bus_;
}

// "yes" lets the user act now; "challenge" would ask for a password, which a countdown cannot wait for.
bool LogindPower::Can(const QString& method) {
    // The size is tested before constFirst(), which must not be called on an empty list.
    const QDBusMessage reply = CallManager(Bus(), method, {}, timeoutMs_);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
           reply.arguments().constFirst().toString() == QLatin1String("yes");
}

bool LogindPower::Ask(const QString& method) {
    // With interactive false, logind refuses instead of opening a password prompt. True means the
    // request was accepted, not that the machine has gone down.
    const QDBusMessage reply = CallManager(Bus(), method, {QVariant(false) /* interactive */}, timeoutMs_);
    return reply.type() == QDBusMessage::ReplyMessage;
}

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
