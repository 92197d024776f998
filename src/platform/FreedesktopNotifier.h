#pragma once

#include "services/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

// org.freedesktop.Notifications over D-Bus. Calls are asynchronous, so a notification server that is slow
// or missing never holds up the firing of a reminder; the server's own identifier arrives later and is
// mapped to the handle handed out at once.
class FreedesktopNotifier final : public QObject, public INotifier {
    Q_OBJECT

public:
    // Gives the bus when the first notification needs it.
    using BusSource = std::function<QDBusConnection()>;

    // The session bus is connected to at the first notification, not when the program starts: a start
    // that hands over to the running Quillon and ends must not touch D-Bus, whose connection thread
    // leaves an allocation behind when the program ends right after connecting.
    explicit FreedesktopNotifier(BusSource bus = [] { return QDBusConnection::sessionBus(); });
    explicit FreedesktopNotifier(const QDBusConnection& bus);

    // Asks the server for its capabilities first, each time: a desktop may change its notification server
    // while Quillon runs, and only one that lists "actions" is sent the actions.
    quint32 Notify(const QString& summary, const QString& body, bool critical,
                   std::function<void()> onActivated, QList<NotificationAction> actions) override;
    void Withdraw(quint32 handle) override;

private Q_SLOTS:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    struct Entry {
        uint serverId = 0; // 0 until the server answered
        bool withdrawn = false;
        std::function<void()> onActivated;
        QList<NotificationAction> actions;
        QString summary;
        QString body;
        bool critical = false;
    };
    QDBusConnection& Bus();
    void ListenToServer();
    void Close(uint serverId);
    void OnCapabilities(quint32 handle, QDBusPendingCallWatcher* watcher);
    void OnNotified(quint32 handle, QDBusPendingCallWatcher* watcher);

    BusSource busSource_;
    std::optional<QDBusConnection> bus_;
    QHash<quint32, Entry> entries_;
    quint32 lastHandle_ = 0;
    bool listening_ = false;
};
