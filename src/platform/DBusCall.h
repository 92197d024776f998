#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

// One method of a D-Bus object called directly, without asking the service to describe itself first (that
// is one more round trip, with the default 25 s timeout, before the call even starts). The caller waits at
// most `timeoutMs`; meanwhile the thread's event loop runs on for everything but user input, so windows keep
// painting and their timers keep firing. A service that does not answer in time gives an error reply.
QDBusMessage CallDBusMethod(const QDBusConnection& bus, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& arguments,
                            int timeoutMs);
