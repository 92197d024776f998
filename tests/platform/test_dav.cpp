/*
 * Drives QtDavClient and SyncCollection() with real HTTP requests. initTestCase() picks a port,
 * starts the server there and waits until it answers; the tests then build their clients from that
 * port. The server's storage lives as long as the class, so tests that write use paths of their
 * own. The sync test plays two devices, with one client for the engine and a second one that
 * changes the same calendar behind its back.
 */
#include "Fakes.h"
#include "FakesSync.h"

#include "dav/QtDavClient.h"
#include "sync/SyncEngine.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// The sync client against a real Radicale on 127.0.0.1, started once for this program with an empty
// storage folder and no authentication, and stopped at the end.
class TestDav : public QObject {
    Q_OBJECT
    QTemporaryDir storage_;
    QProcess radicale_;
    // Zero until initTestCase() has picked a port, so Server() gives a usable address only after
    // that.
    quint16 port_ = 0;

    QUrl Server() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_)); }
    // The user name matters even without a password: the server runs with owner_only rights, so
    // this client works below /alice/.
    QtDavClient Client() const { return QtDavClient(Server(), QStringLiteral("alice"), QString()); }

    // A fresh calendar of its own for each test, so the tests do not see each other's items.
    QString NewCalendar(QtDavClient& client, const QString& name) {
        // Below the folder of the user that Client() logs in as, as the owner_only rights demand.
        const QString href = QStringLiteral("/alice/%1/").arg(name);
        QString error;
        // A failure only warns and the path is returned all the same, so this message gives the
        // cause when a later request of the test fails.
        if (!client.MakeCalendar(href, name, QStringLiteral("VEVENT"), &error))
            qWarning("MKCALENDAR failed: %s", qPrintable(error));
        return href;
    }

    // The time stamps are fixed, so equal arguments give equal bytes, and two versions of one item
    // differ only in their summary. iCalendar asks for CRLF line ends.
    static QByteArray Event(const QString& uid, const QString& summary) {
        return QStringLiteral(
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quillon//Test//EN\r\nBEGIN:VEVENT\r\n"
                   "UID:%1\r\nDTSTAMP:20090315T143000Z\r\nDTSTART:20090316T090000\r\nSUMMARY:%2\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n")
            .arg(uid, summary)
            .toUtf8();
    }

private Q_SLOTS:
    void initTestCase() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("radicale"));
        // A missing server fails the run instead of skipping it, so the tests cannot drop out
        // unnoticed.
        if (program.isEmpty())
            QFAIL("radicale is not installed (scripts/packages.txt)");
        QVERIFY(storage_.isValid());
        // A free port: the system picks one, we let it go and Radicale takes it.
        {
            // The inner block matters: `probe` closes its socket at the end of it, before the
            // server tries to bind the same port.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port_ = probe.serverPort();
        }
        radicale_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        radicale_.start(program, {QStringLiteral("--config"), QString(), QStringLiteral("--server-hosts"),
                                  QStringLiteral("127.0.0.1:%1").arg(port_),
                                  QStringLiteral("--storage-filesystem-folder"), storage_.path(),
                                  QStringLiteral("--auth-type"), QStringLiteral("none"),
                                  QStringLiteral("--rights-type"), QStringLiteral("owner_only"),
                                  QStringLiteral("--logging-level"), QStringLiteral("warning")});
        // This only tells that the process was launched; it may not be listening yet, hence the
        // loop below.
        QVERIFY(radicale_.waitForStarted());
        // Ready when it accepts a connection.
        bool ready = false;
        // Each attempt waits up to 100 ms for a connection and then up to 50 ms more, so 200
        // attempts take about 30 seconds at most. The second wait is a pause that ends early if
        // the server exits, and the loop then stops because the process is no longer running.
        for (int attempt = 0; attempt < 200 && !ready && radicale_.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port_);
            ready = socket.waitForConnected(100);
            if (!ready)
                radicale_.waitForFinished(50);
        }
        QVERIFY2(ready, "radicale did not start");
    }

    void cleanupTestCase() {
        // Qt Test calls this even when initTestCase() failed, so the server may never have
        // started.
        if (radicale_.state() == QProcess::NotRunning)
            return;
        // Asks the server to end and gives it 10 seconds before killing it. The last wait collects
        // the killed process, so that `radicale_` is not destroyed while it still runs; after a
        // normal end it returns at once.
        radicale_.terminate();
        if (!radicale_.waitForFinished(10000))
            radicale_.kill();
        radicale_.waitForFinished();
    }

    void plainHttpOnlyToThisMachine_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://dav.example.org/" << true;
        QTest::newRow("loopback") << "http://127.0.0.1:5232/" << true;
        QTest::newRow("loopback v6") << "http://[::1]:5232/" << true;
        QTest::newRow("localhost") << "http://localhost:5232/" << true;
        QTest::newRow("plain http elsewhere") << "http://dav.example.org/" << false;
        // A private network address is still another machine, so it is refused like a public one.
        QTest::newRow("plain http on the network") << "http://192.168.1.5:5232/" << false;
        QTest::newRow("ftp") << "ftp://dav.example.org/" << false;
    }
    void plainHttpOnlyToThisMachine() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QString error;
        QCOMPARE(QtDavClient::CheckAddress(QUrl(url), &error), allowed);
        // The error text is filled exactly when the address is refused.
        QCOMPARE(error.isEmpty(), allowed);
    }

    void discoveryFindsTheHomesAndTheCollections() {
        QtDavClient client = Client();
        QString error;
        QVERIFY2(client.MakeCalendar(QStringLiteral("/alice/reminders/"), QStringLiteral("提醒"),
                                     QStringLiteral("VEVENT"), &error),
                 qPrintable(error));
        QVERIFY2(client.MakeCalendar(QStringLiteral("/alice/tasks/"), QStringLiteral("任务"),
                                     QStringLiteral("VTODO"), &error),
                 qPrintable(error));
        QVERIFY2(client.MakeAddressBook(QStringLiteral("/alice/contacts/"), QStringLiteral("联系人"), &error),
                 qPrintable(error));
        const std::optional<DavDiscovery> found = client.Discover(&error);
        QVERIFY2(found, qPrintable(error));
        // The principal and both homes are the same path on this server, though the client reports
        // them separately.
        QCOMPARE(found->principal, QStringLiteral("/alice/"));
        QCOMPARE(found->calendarHome, QStringLiteral("/alice/"));
        QCOMPARE(found->addressBookHome, QStringLiteral("/alice/"));
        // Looked up by path, because the order of the listing is not fixed and calendars of other
        // tests may be in it. A missing path gives a default DavCollection, which then fails the
        // checks for a name or a set flag.
        QHash<QString, DavCollection> byHref;
        for (const DavCollection& collection : found->collections)
            byHref.insert(collection.href, collection);
        QCOMPARE(byHref.value(QStringLiteral("/alice/reminders/")).name, QStringLiteral("提醒"));
        QVERIFY(byHref.value(QStringLiteral("/alice/reminders/")).events);
        // The calendar was made for VEVENT alone, so it must not be offered for tasks.
        QVERIFY(!byHref.value(QStringLiteral("/alice/reminders/")).todos);
        QVERIFY(byHref.value(QStringLiteral("/alice/tasks/")).todos);
        QVERIFY(byHref.value(QStringLiteral("/alice/contacts/")).addressBook);
    }

    // Conditional writes as the server answers them: a new item only where none is, a change only at the
    // ETag it was read at.
    void writesAreConditional() {
        QtDavClient client = Client();
        const QString calendar = NewCalendar(client, QStringLiteral("conditional"));
        const QString href = calendar + QStringLiteral("x.ics");
        // An empty last argument means that the item must not exist yet; an ETag there means that
        // the item must still be at that version.
        const DavWrite created = client.Put(href, Event(QStringLiteral("x"), QStringLiteral("one")),
                                            QStringLiteral("text/calendar; charset=utf-8"), QString());
        QCOMPARE(int(created.status), int(DavStatus::Ok));
        QVERIFY(!created.etag.isEmpty());
        // The same call as the one that just succeeded: now the item exists, so the server refuses
        // it and the text stays "one".
        QCOMPARE(int(client
                         .Put(href, Event(QStringLiteral("x"), QStringLiteral("again")),
                              QStringLiteral("text/calendar; charset=utf-8"), QString())
                         .status),
                 int(DavStatus::PreconditionFailed));
        const DavWrite changed = client.Put(href, Event(QStringLiteral("x"), QStringLiteral("two")),
                                            QStringLiteral("text/calendar; charset=utf-8"), created.etag);
        QCOMPARE(int(changed.status), int(DavStatus::Ok));
        // The change gave the item a new ETag, so a delete with the first one is refused. The next
        // line succeeds with the ETag that the change returned.
        QCOMPARE(int(client.Delete(href, created.etag).status), int(DavStatus::PreconditionFailed));
        QCOMPARE(int(client.Delete(href, changed.etag).status), int(DavStatus::Ok));
    }

    // The engine against the server, with another device writing to the same calendar.
    void twoWaySyncWithARealServer() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QtDavClient client = Client();
        // A client of its own for the second device, so its requests do not count in the
        // RequestCount() of `client` checked at the end.
        QtDavClient other = Client();
        const QString calendar = NewCalendar(client, QStringLiteral("twoway"));
        FakeSyncItems local;
        for (const QString& uid : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            local.items.insert(uid, Event(uid, uid));

        SyncSummary summary;
        QString error;
        QVERIFY2(SyncCollection(client, local, calendar, &summary, &error), qPrintable(error));
        QCOMPARE(summary.Line(), QStringLiteral("上传 3，下载 0，删除 0，冲突 0"));

        // The other device: changes a, deletes b, adds d; here: c changed, a changed too.
        bool invalid = false;
        const std::optional<DavListing> listing = other.List(calendar, QString(), &invalid, &error);
        QVERIFY2(listing, qPrintable(error));
        QCOMPARE(listing->items.size(), 3);
        QHash<QString, QString> etags;
        for (const DavEntry& entry : listing->items)
            etags.insert(entry.href, entry.etag);
        const QString type = QStringLiteral("text/calendar; charset=utf-8");
        // The engine stored each item under its uid plus `.ics`, which is how the ETags are found
        // here. Passing the listed ETag lets this write replace the version just read.
        QCOMPARE(int(other
                         .Put(calendar + QStringLiteral("a.ics"),
                              Event(QStringLiteral("a"), QStringLiteral("a there")), type,
                              etags.value(calendar + QStringLiteral("a.ics")))
                         .status),
                 int(DavStatus::Ok));
        QCOMPARE(int(other
                         .Delete(calendar + QStringLiteral("b.ics"),
                                 etags.value(calendar + QStringLiteral("b.ics")))
                         .status),
                 int(DavStatus::Ok));
        QCOMPARE(int(other
                         .Put(calendar + QStringLiteral("d.ics"),
                              Event(QStringLiteral("d"), QStringLiteral("新的 d")), type, QString())
                         .status),
                 int(DavStatus::Ok));
        // Item a now differs on both sides since the last sync, which makes it a conflict, while c
        // has changed only here.
        local.items.insert(QStringLiteral("a"), Event(QStringLiteral("a"), QStringLiteral("a here")));
        local.items.insert(QStringLiteral("c"), Event(QStringLiteral("c"), QStringLiteral("c here")));

        // Cleared so that the line checked below can hold only the counts of this run.
        summary = {};
        QVERIFY2(SyncCollection(client, local, calendar, &summary, &error), qPrintable(error));
        // The two uploads are c and the copy that keeps the local text of a; the download is d,
        // the deletion is b and the conflict is a. The server's version of a counts as the
        // conflict, not as a second download.
        QCOMPARE(summary.Line(), QStringLiteral("上传 2，下载 1，删除 1，冲突 1"));
        QStringList here;
        for (const QByteArray& data : local.items)
            here.append(FakeSyncItems::SummaryOf(data).trimmed());
        // Sorted so that the comparison does not depend on the order of the container. QString
        // sorts by code unit, which puts the Latin summaries before the Chinese ones.
        here.sort();
        QCOMPARE(here, (QStringList{QStringLiteral("a there"), QStringLiteral("c here"),
                                    QStringLiteral("冲突副本 a here"), QStringLiteral("新的 d")}));

        // In step: the next sync only asks for the changes and gets none.
        const int before = client.RequestCount();
        summary = {};
        QVERIFY2(SyncCollection(client, local, calendar, &summary, &error), qPrintable(error));
        QCOMPARE(summary.Line(), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        QCOMPARE(client.RequestCount() - before, 1);
    }

    void aServerThatIsDownIsNamed() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Read before close(), after which QTcpServer no longer reports the port. The system has
        // just given it out and nobody listens on it any more, so a connection is refused.
        const quint16 closed = probe.serverPort();
        probe.close();
        QtDavClient client(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed)), QString(), QString());
        bool invalid = false;
        QString error;
        QVERIFY(!client.List(QStringLiteral("/alice/x/"), QString(), &invalid, &error));
        // The message has to name the host, so the user can tell which server did not answer.
        QVERIFY2(error.startsWith(QStringLiteral("无法连接服务器 127.0.0.1")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDav)
#include "test_dav.moc"
