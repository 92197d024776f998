#include "FreedesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServer>
#include <QPointer>
#include <QProcess>
#include <QtTest>

namespace {
// The notification server's side of a private peer-to-peer connection: records what reaches it.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One received notification, reduced to the arguments the tests compare; the replaced id, the
    // icon and the timeout are dropped.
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
    // QtDBus picks a slot by its argument types, so the unused parameters must stay: the call
    // carries eight arguments, and a slot without the uint or the final int would not match it.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        calls.append(Call{appName, summary, body, actions, hints});
        // Counted after the append, so the first notification gets 1 + 100 = 101 and the second
        // 102.
        return uint(calls.size()) + 100;
    }
    void CloseNotification(uint id) { closed.append(id); }
};

// A notification server of our own on a private session bus: it owns the name
// org.freedesktop.Notifications there, lists the capabilities it is given, and sends the signals a user's
// click makes.
class OwnNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The copy refers to the same underlying connection, so signals leave from the one that owns
    // the notification name.
    explicit OwnNotificationServer(const QDBusConnection& bus) : bus_(bus) {}
    // Set before the name is registered, as a client may ask from then on.
    QStringList capabilities;
    QList<QStringList> actions; // of each Notify, in order
    QList<uint> closed;

    // Sends the signal for whatever id it is given, without checking that Notify ever returned it;
    // this lets a test play a click on a notification that is not the notifier's.
    void Invoke(uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        bus_.send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList& sent,
                const QVariantMap&, int) {
        actions.append(sent);
        // The first notification gets 1 + 200 = 201, the id the test then clicks on.
        return uint(actions.size()) + 200;
    }
    void CloseNotification(uint id) { closed.append(id); }

private:
    QDBusConnection bus_;
};

// dbus-daemon on a private session bus, for this test alone; ended with the test.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        // Without forking the daemon stays this process's child, so terminate() in the destructor
        // reaches it; its address is printed on standard output, where the constructor reads it.
        daemon_.setArguments(
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        daemon_.start();
        if (!daemon_.waitForStarted())
            return;
        // Waits for a whole line, since the address could arrive in pieces. The loop also ends
        // when the daemon exits or the wait times out, which leaves the address empty or
        // incomplete.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead()) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        // Connection names are process-wide, and connecting under a name in use hands back the
        // existing connection. Both must go here, or the next data row would get a connection to a
        // bus that has ended. They must match the names given to connectToBus.
        QDBusConnection::disconnectFromBus(QStringLiteral("notification server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("quillon"));
        daemon_.terminate();
        daemon_.waitForFinished();
    }
    // Empty when the daemon did not start; the test checks this before connecting.
    QString Address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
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
            // registerObject is not const, so it is called on a copy, which shares the same
            // connection.
            QDBusConnection(connection)
                .registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                QDBusConnection::ExportAllSlots);
        });
        const QDBusConnection client =
            QDBusConnection::connectToPeer(server.address(), QStringLiteral("client"));
        QVERIFY(client.isConnected());
        {
            // The inner scope destroys the notifier before its connection is closed by name below.
            FreedesktopNotifier notifier(client);
            const quint32 handle =
                notifier.Notify(QStringLiteral("提醒 14:30"), QStringLiteral("开会"), true, {}, {});
            QVERIFY(handle != 0);
            QTRY_COMPARE(fake.calls.size(), 1);
            QCOMPARE(fake.calls.first().appName, QStringLiteral("Quillon"));
            QCOMPARE(fake.calls.first().summary, QStringLiteral("提醒 14:30"));
            QCOMPARE(fake.calls.first().body, QStringLiteral("开会"));
            // Urgency 2 is critical in the notification specification and goes with the true
            // passed above; the later call passes false and gives 1, normal.
            QCOMPARE(fake.calls.first().hints.value(QStringLiteral("urgency")).toInt(), 2);
            QVERIFY(fake.calls.first().actions.contains(QStringLiteral("default")));
            // Withdrawn at once, before the server could say what it shows: never sent at all. The one
            // after it is the next the server gets.
            const quint32 quick = notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}, {});
            notifier.Withdraw(quick);
            notifier.Notify(QStringLiteral("提醒 15:00"), QStringLiteral("b"), false, {}, {});
            QTRY_COMPARE(fake.calls.size(), 2);
            QCOMPARE(fake.calls.at(1).summary, QStringLiteral("提醒 15:00"));
            QVERIFY(fake.closed.isEmpty());
            notifier.Withdraw(handle);
            // The server is told its own id, 101, and not the handle, so the notifier must have
            // kept the id from the reply to Notify.
            QTRY_COMPARE(fake.closed, QList<uint>{101});
            QCOMPARE(fake.calls.at(1).hints.value(QStringLiteral("urgency")).toInt(), 1);
        }
        QDBusConnection::disconnectFromPeer(QStringLiteral("client"));
    }

    // A server that shows actions gets "知道了" and "稍后提醒"; choosing one runs its answer, and the
    // default action still brings the window up. A server without them gets the plain notification.
    void answersFromTheNotification_data() {
        // Actions are a flat list of key and label pairs: "answer-0" is followed by the label of
        // the first answer, "answer-1" by that of the second.
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QStringList>("expectedActions");
        QTest::newRow("a server with actions")
            << QStringList{QStringLiteral("body"), QStringLiteral("actions")}
            << QStringList{QStringLiteral("default"), QStringLiteral("显示"),     QStringLiteral("answer-0"),
                           QStringLiteral("知道了"),  QStringLiteral("answer-1"), QStringLiteral("稍后提醒")};
        QTest::newRow("a server without actions")
            << QStringList{QStringLiteral("body")}
            << QStringList{QStringLiteral("default"), QStringLiteral("显示")};
    }
    void answersFromTheNotification() {
        QFETCH(QStringList, capabilities);
        QFETCH(QStringList, expectedActions);
        // Declared first and so destroyed last, after the notifier and the server that use its
        // connections.
        PrivateSessionBus bus;
        QVERIFY2(!bus.Address().isEmpty(), "dbus-daemon did not start");
        QDBusConnection serverBus =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("notification server"));
        QVERIFY(serverBus.isConnected());
        OwnNotificationServer server(serverBus);
        server.capabilities = capabilities;
        // The object is registered before the name, so a client that finds the name also finds the
        // object behind it.
        QVERIFY(serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        const QDBusConnection client =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("quillon"));
        QVERIFY(client.isConnected());

        FreedesktopNotifier notifier(client);
        QStringList answers;
        const quint32 handle = notifier.Notify(
            QStringLiteral("提醒 14:30"), QStringLiteral("开会"), false,
            [&answers] { answers << QStringLiteral("shown"); },
            {{QStringLiteral("知道了"), [&answers] { answers << QStringLiteral("acknowledged"); }},
             {QStringLiteral("稍后提醒"), [&answers] { answers << QStringLiteral("snoozed"); }}});
        QVERIFY(handle != 0);
        QTRY_COMPARE(server.actions.size(), 1);
        QCOMPARE(server.actions.first(), expectedActions);

        // From here on both data rows run the same steps, so an answer's key must work even where
        // the server was offered only the default action.
        server.Invoke(201, QStringLiteral("default"));
        QTRY_COMPARE(answers, QStringList{QStringLiteral("shown")});
        // The number in the key is the answer's place in the list: "answer-1" is the second, which
        // adds "snoozed".
        server.Invoke(201, QStringLiteral("answer-1"));
        server.Invoke(202, QStringLiteral("answer-0")); // another program's notification: not ours
        server.Invoke(201, QStringLiteral("answer-0"));
        // The 201 click sent after the 202 one has arrived, and the list holds exactly three
        // entries, so the foreign id added nothing.
        QTRY_COMPARE(answers, (QStringList{QStringLiteral("shown"), QStringLiteral("snoozed"),
                                           QStringLiteral("acknowledged")}));
        // Once withdrawn (the pop-up was answered), a late click on it answers nothing.
        notifier.Withdraw(handle);
        QTRY_COMPARE(server.closed, QList<uint>{201});
        server.Invoke(201, QStringLiteral("answer-1"));
        const quint32 probe = notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}, {});
        QTRY_COMPARE(server.actions.size(), 2); // the signal before it has been delivered by now
        notifier.Withdraw(probe);
        QCOMPARE(answers.size(), 3);
    }

    // Made at every start, the notifier asks for its bus only when it first has something to send, and then
    // keeps it.
    void connectsAtTheFirstNotification() {
        int asked = 0;
        FreedesktopNotifier notifier([&asked] {
            ++asked;
            // No connection of that name exists, so this one is not connected and Notify returns
            // 0.
            return QDBusConnection(QStringLiteral("never connected"));
        });
        QCOMPARE(asked, 0);
        // Withdrawing a handle that was never given out must not fetch the bus either.
        notifier.Withdraw(1);
        QCOMPARE(asked, 0);
        QCOMPARE(notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}, {}), quint32(0));
        // The second call shows that even an unconnected result is kept: the function is not asked
        // again.
        QCOMPARE(notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}, {}), quint32(0));
        QCOMPARE(asked, 1);
    }

    void withoutABusNothingIsSent() {
        FreedesktopNotifier notifier{QDBusConnection(QStringLiteral("never connected"))};
        QCOMPARE(notifier.Notify(QStringLiteral("s"), QStringLiteral("b"), false, {}, {}), quint32(0));
        // 0 is also what a failed Notify returns, so a caller may pass its result straight back.
        notifier.Withdraw(0); // an unknown handle is ignored
    }
};

// Needs no display, but still creates the application object whose event loop QtDBus relies on.
QTEST_GUILESS_MAIN(TestNotifier)
#include "test_notifier.moc"
