// A minimal tray host for bench/startup.sh: the StatusNotifierWatcher of the session bus with a host
// registered, as a desktop's panel provides it, so that Qt shows its tray icons through it. When an item
// registers, it asks the item for its properties (its picture among them), as a panel does to draw it, and
// prints "tray-shown N" with the CLOCK_MONOTONIC time in nanoseconds once the answer is there.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace {
long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
} // namespace

class Watcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    using QObject::QObject;
    QStringList Items() const { return items_; }
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath, const QDBusMessage& message) {
        // An item names its bus name, or only its object path on the caller's connection.
        const bool path = serviceOrPath.startsWith(QLatin1Char('/'));
        const QString service = path ? message.service() : serviceOrPath;
        const QString object = path ? serviceOrPath : QStringLiteral("/StatusNotifierItem");
        items_.append(service + object);
        Q_EMIT StatusNotifierItemRegistered(service + object);
        QDBusMessage ask = QDBusMessage::createMethodCall(
            service, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        ask << QStringLiteral("org.kde.StatusNotifierItem");
        auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
            if (!call->isError()) {
                std::printf("tray-shown %lld\n", MonotonicNanoseconds());
                std::fflush(stdout);
            }
            call->deleteLater();
        });
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Watcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "tray host: the session bus refused the watcher\n");
        return 1;
    }
    std::printf("tray-host ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "tray_host.moc"
