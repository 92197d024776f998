/*
 * Shows reminders through the desktop's notification server without waiting for it. Notify stores
 * an entry under its own handle and asks for the capabilities; that reply triggers the real
 * notification, whose reply fills in the server's id. Each later step looks the entry up again by
 * handle, because it may have gone in the meantime. Signals from the server come back with the
 * server's id and are matched against the same entries.
 */
#include "FreedesktopNotifier.h"
#include "PlatformLog.h"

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

FreedesktopNotifier::FreedesktopNotifier(BusSource bus) : busSource_(std::move(bus)) {}

FreedesktopNotifier::FreedesktopNotifier(const QDBusConnection& bus) : bus_(bus) {}

// An object constructed with a connection has bus_ filled already, so busSource_ is called just
// for the lazy form, and once.
QDBusConnection& FreedesktopNotifier::Bus() {
    if (!bus_)
        bus_ = busSource_();
    return *bus_;
}

void FreedesktopNotifier::ListenToServer() {
    // Only a notification of ours can be answered, so the server is listened to from the first one on.
    if (listening_)
        return;
    listening_ = true;
    // These are string-based connections: the SLOT signatures must keep matching the slots
    // declared in the header, or the connection fails at run time rather than at compile time.
    Bus().connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(OnActionInvoked(uint, QString)));
    Bus().connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(OnNotificationClosed(uint, uint)));
}

quint32 FreedesktopNotifier::Notify(const QString& summary, const QString& body, bool critical,
                                    std::function<void()> onActivated, QList<NotificationAction> actions) {
    if (!Bus().isConnected()) {
        qCWarning(lcPlatform) << "No session bus: the reminder shows without a desktop notification";
        return 0;
    }
    // Subscribing before anything is sent means that an early click or close is not missed.
    ListenToServer();
    // Counting up before use makes the first handle 1, which keeps 0 free to mean that nothing was
    // shown.
    const quint32 handle = ++lastHandle_;
    entries_.insert(handle,
                    Entry{0, false, std::move(onActivated), std::move(actions), summary, body, critical});
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(Bus().asyncCall(call, kCallTimeoutMs), this);
    // The handle is captured, not a reference to the entry: the hash may move or erase entries
    // before the reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* finished) { OnCapabilities(handle, finished); });
    return handle;
}

void FreedesktopNotifier::OnCapabilities(quint32 handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    const auto it = entries_.find(handle);
    if (it == entries_.end())
        return;
    // Withdrawn while the capabilities were being asked for: nothing is on the screen yet, so
    // dropping the entry is enough.
    if (it->withdrawn) {
        entries_.erase(it);
        return;
    }
    // A server that cannot say what it shows is sent the plain notification: it may still show that.
    const bool showsActions = !reply.isError() && reply.value().contains(QStringLiteral("actions"));
    // The list alternates key and caption. With two actions it becomes default, its caption,
    // answer-0, first caption, answer-1, second caption; OnActionInvoked reads the number back as
    // the index into the entry's actions.
    QStringList actions{QStringLiteral("default"), QStringLiteral("显示")};
    if (showsActions) {
        for (qsizetype i = 0; i < it->actions.size(); ++i)
            actions << QStringLiteral("answer-%1").arg(i) << it->actions.at(i).caption;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification wants urgency as a byte, so the cast to uchar matters: a
    // plain int would travel as another D-Bus type. 2 is critical, 1 normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(it->critical ? 2 : 1)));
    hints.insert(QStringLiteral("category"), QStringLiteral("reminder"));
    // The 0 asks for a new notification instead of replacing one; the -1 leaves the display time
    // to the server.
    call << QStringLiteral("Quillon") << uint(0) << QStringLiteral("appointment-soon") << it->summary
         << it->body << actions << hints << int(-1);
    auto* sent = new QDBusPendingCallWatcher(Bus().asyncCall(call, kCallTimeoutMs), this);
    connect(sent, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* finished) { OnNotified(handle, finished); });
}

void FreedesktopNotifier::OnNotified(quint32 handle, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const auto it = entries_.find(handle);
    if (it == entries_.end())
        return;
    if (reply.isError()) {
        // The pop-up stands on its own; only the notification beside it is missing.
        qCWarning(lcPlatform) << "The notification server refused a notification:" << reply.error().name();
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

// Without a server id there is nothing to close yet. The entry then stays, marked, until the
// pending reply finds it, while its callbacks are released at once so that they can't run any
// more.
void FreedesktopNotifier::Withdraw(quint32 handle) {
    const auto it = entries_.find(handle);
    if (it == entries_.end())
        return;
    if (it->serverId == 0) {
        it->withdrawn = true;
        it->onActivated = nullptr;
        it->actions.clear();
        return;
    }
    Close(it->serverId);
    entries_.erase(it);
}

void FreedesktopNotifier::Close(uint serverId) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << serverId;
    // Sent without waiting for an answer, so a slow server doesn't hold up the caller.
    Bus().call(call, QDBus::NoBlock);
}

void FreedesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    std::function<void()> run;
    for (const Entry& entry : std::as_const(entries_)) {
        if (entry.serverId != id || entry.withdrawn)
            continue;
        static const QString kAnswer = QStringLiteral("answer-");
        // For example, answer-1 runs the second action; a key with a bad or too large number runs
        // nothing. Keys without the prefix, such as default, count as activating the notification
        // itself.
        if (action.startsWith(kAnswer)) {
            bool number = false;
            const int index = QStringView(action).mid(kAnswer.size()).toInt(&number);
            if (number && index >= 0 && index < entry.actions.size())
                run = entry.actions.at(index).run;
        } else {
            run = entry.onActivated;
        }
        break;
    }
    // Run outside the loop: an answer withdraws the notification, and that takes its entry away.
    if (run)
        run();
}

// The server has already taken it down, so only the entry goes; a later Withdraw with its handle
// finds nothing and does nothing. Returning right after the erase avoids using the invalidated
// iterator.
void FreedesktopNotifier::OnNotificationClosed(uint id, uint) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->serverId == id) {
            entries_.erase(it);
            return;
        }
    }
}
