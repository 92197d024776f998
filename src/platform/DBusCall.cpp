/*
 * Builds the method call from its parts, blocks for the reply and returns that message, error or
 * not, for the caller to check.
 */
#include "DBusCall.h"

QDBusMessage CallDBusMethod(const QDBusConnection& bus, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& arguments,
                            int timeoutMs) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::BlockWithGui, timeoutMs);
}
