#include "FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusServer>
#include <QPointer>
#include <QtTest>

namespace {
// The notification server's side of a private peer-to-peer connection: records what reaches it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Call> calls;
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        calls.append(Call{appName, summary, body, actions, hints});
        return uint(calls.size()) + 100;
    }
    void CloseNotification(uint id) { closed.append(id); }
};
} // namespace

class TestNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifiesAndWithdrawsOverDBus() {
        QDBusServer server;
        QVERIFY(server.isConnected());
        FakeNotificationServer fake;
        connect(&server, &QDBusServer::newConnection, &fake, [&fake](const QDBusConnection& connection) {
            QDBusConnection(connection)
                .registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                QDBusConnection::ExportAllSlots);
        });
        const QDBusConnection client =
            QDBusConnection::connectToPeer(server.address(), QStringLiteral("client"));
        QVERIFY(client.isConnected());
        {
            FreedesktopNotifier notifier(client);
            const quint32 handle =
                notifier.Notify(QStringLiteral("提醒 14:30"), QStringLiteral("开会"), true, {});
            QVERIFY(handle != 0);
            QTRY_COMPARE(fake.calls.size(), 1);
            QCOMPARE(fake.calls.first().appName, QStringLiteral("Quillon"));
            QCOMPARE(fake.calls.first().summary, QStringLiteral("提醒 14:30"));
            QCOMPARE(fake.calls.first().body, QStringLiteral("开会"));
            QCOMPARE(fake.calls.first().hints.value(QStringLiteral("urgency")).toInt(), 2);
            QVERIFY(fake.calls.first().actions.contains(QStringLiteral("default")));
            // Withdrawn at once, before the server's answer could have come: closed when it does.
            const quint32 quick = notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {});
            notifier.Withdraw(quick);
            QTRY_COMPARE(fake.closed, QList<uint>{102});
            notifier.Withdraw(handle);
            QTRY_COMPARE(fake.closed, (QList<uint>{102, 101}));
            QCOMPARE(fake.calls.at(1).hints.value(QStringLiteral("urgency")).toInt(), 1);
        }
        QDBusConnection::disconnectFromPeer(QStringLiteral("client"));
    }

    void withoutABusNothingIsSent() {
        FreedesktopNotifier notifier{QDBusConnection(QStringLiteral("never connected"))};
        QCOMPARE(notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}), quint32(0));
        notifier.Withdraw(0); // an unknown handle is ignored
    }
};

QTEST_GUILESS_MAIN(TestNotifier)
#include "test_notifier.moc"
