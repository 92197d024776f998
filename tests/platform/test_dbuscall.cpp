// Direct D-Bus method calls with a bounded wait, against a service of this test's own on a private
// peer-to-peer connection: no bus, no system service is reached.
#include "DBusCall.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
const QString kInterface = QStringLiteral("org.quillon.Test");

class TestService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quillon.Test")
public:
    int calls = 0;

public Q_SLOTS:
    QString Echo(const QString& text) {
        ++calls;
        return text;
    }
    // Takes the call and never answers, as a hanging service would.
    QString Hang() {
        ++calls;
        setDelayedReply(true);
        return QString();
    }
};
} // namespace

class TestDBusCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        server_ = std::make_unique<QDBusServer>(QStringLiteral("unix:tmpdir=") + dir_.path());
        QVERIFY2(server_->isConnected(), qPrintable(server_->lastError().message()));
        bool connected = false;
        connect(server_.get(), &QDBusServer::newConnection, this,
                [this, &connected](const QDBusConnection& c) {
                    QDBusConnection peer(c);
                    peer.registerObject(QStringLiteral("/test"), &service_, QDBusConnection::ExportAllSlots);
                    connected = true;
                });
        client_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToPeer(server_->address(), QStringLiteral("client")));
        QVERIFY2(client_->isConnected(), qPrintable(client_->lastError().message()));
        while (!connected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void cleanup() {
        client_.reset();
        QDBusConnection::disconnectFromPeer(QStringLiteral("client"));
        server_.reset();
        service_.calls = 0;
    }

    // The service lives on this very thread: it can only answer because the wait keeps the loop running.
    void theAnswerArrivesWhileTheLoopRuns() {
        const QDBusMessage reply =
            CallDBusMethod(*client_, QStringLiteral("org.quillon.Test"), QStringLiteral("/test"), kInterface,
                           QStringLiteral("Echo"), {QStringLiteral("关机 yes")}, 60000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments(), QVariantList{QStringLiteral("关机 yes")});
        QCOMPARE(service_.calls, 1);
    }

    // A service that never answers ends the wait with an error, and the window's timers fire meanwhile.
    void aSilentServiceGivesAnErrorWithoutFreezingTheWindow() {
        bool timerFired = false;
        QTimer::singleShot(0, this, [&timerFired] { timerFired = true; });
        const QDBusMessage reply =
            CallDBusMethod(*client_, QStringLiteral("org.quillon.Test"), QStringLiteral("/test"), kInterface,
                           QStringLiteral("Hang"), {}, 200);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(QDBusError(reply).type(), QDBusError::NoReply);
        QCOMPARE(service_.calls, 1);
        QVERIFY(timerFired);
    }

    void anUnknownMethodIsAnError() {
        const QDBusMessage reply =
            CallDBusMethod(*client_, QStringLiteral("org.quillon.Test"), QStringLiteral("/test"), kInterface,
                           QStringLiteral("Nope"), {}, 60000);
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(service_.calls, 0);
    }

private:
    QTemporaryDir dir_;
    TestService service_;
    std::unique_ptr<QDBusServer> server_;
    std::unique_ptr<QDBusConnection> client_;
};

QTEST_GUILESS_MAIN(TestDBusCall)
#include "test_dbuscall.moc"
