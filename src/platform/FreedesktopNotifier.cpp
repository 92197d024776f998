#include "FreedesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Long enough for a busy desktop, short enough that a dead server leaves no pile of pending calls.
constexpr int kCallTimeoutMs = 5000;
} // namespace

FreedesktopNotifier::FreedesktopNotifier(const QDBusConnection& bus) : bus_(bus) {
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
}

quint32 FreedesktopNotifier::Notify(const QString& summary, const QString& body, bool critical,
                                    std::function<void()> onActivated) {
    if (!bus_.isConnected())
        return 0;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(critical ? 2 : 1)));
    hints.insert(QStringLiteral("category"), QStringLiteral("reminder"));
    call << QStringLiteral("Quillon") << uint(0) << QStringLiteral("appointment-soon") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("显示")} << hints << int(-1);
    const quint32 handle = ++lastHandle_;
    entries_.insert(handle, Entry{0, false, std::move(onActivated)});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* finished) { OnNotified(handle, finished); });
    return handle;
}

void FreedesktopNotifier::OnNotified(quint32 handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const auto it = entries_.find(handle);
    if (it == entries_.end())
        return;
    if (reply.isError()) {
        entries_.erase(it);
        return;
    }
    it->serverId = reply.value();
    // Answered before the server did: take it away now.
    if (it->withdrawn) {
        Close(it->serverId);
        entries_.erase(it);
    }
}

void FreedesktopNotifier::Withdraw(quint32 handle) {
    const auto it = entries_.find(handle);
    if (it == entries_.end())
        return;
    if (it->serverId == 0) {
        it->withdrawn = true;
        it->onActivated = nullptr;
        return;
    }
    Close(it->serverId);
    entries_.erase(it);
}

void FreedesktopNotifier::Close(uint serverId) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << serverId;
    bus_.call(call, QDBus::NoBlock);
}

void FreedesktopNotifier::OnActionInvoked(uint id, const QString&) {
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.serverId == id && !entry.withdrawn && entry.onActivated) {
            const std::function<void()> activate = entry.onActivated;
            activate();
            return;
        }
    }
}

void FreedesktopNotifier::OnNotificationClosed(uint id, uint) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->serverId == id) {
            entries_.erase(it);
            return;
        }
    }
}
