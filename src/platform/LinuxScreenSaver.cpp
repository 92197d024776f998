#include "LinuxScreenSaver.h"

#include "PlatformLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>

namespace {
// A desktop that does not answer within this time is taken as having no screen saver service.
constexpr int kDBusTimeoutMs = 2000;

bool ActivateOverDBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Plain method calls with a short timeout: no introspection, which could wait much longer.
    for (const QString& path :
         {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), path,
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("SetActive"));
        call << true;
        const QDBusReply<bool> reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
        if (reply.isValid() && reply.value())
            return true;
        if (reply.error().type() == QDBusError::ServiceUnknown ||
            reply.error().type() == QDBusError::NoReply || reply.error().type() == QDBusError::Timeout)
            return false; // nothing there, or it does not answer: the other path will not do better
    }
    return false;
}
} // namespace

bool LinuxScreenSaver::Activate() {
    if (ActivateOverDBus())
        return true;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-screensaver"));
    if (program.isEmpty()) {
        qCWarning(lcPlatform) << "No screen saver answers on D-Bus and xdg-screensaver is not installed";
        return false;
    }
    if (!QProcess::startDetached(program, {QStringLiteral("activate")})) {
        qCWarning(lcPlatform) << "xdg-screensaver could not be started";
        return false;
    }
    return true;
}
