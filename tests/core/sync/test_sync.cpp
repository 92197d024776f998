/*
 * Runs the sync engine between a fake server and a fake set of local items and compares what both
 * hold afterwards. Several tests first bring the two sides in step, then change one or both and
 * sync again, because the outcome rests on what the previous run recorded for the collection.
 * Hooks and switches of the fake server put a competing write, a lost answer or a refused
 * connection inside a run. Tests that sync open their database first. The last test calls the
 * decision function alone, with neither fake.
 */
#include "Fakes.h"
#include "FakesSync.h"

#include "store/Database.h"
#include "sync/SyncEngine.h"
#include "sync/SyncState.h"

#include <QtTest>

namespace {
const QString kCollection = QStringLiteral("/user/calendar/");

// This must be the address the engine itself gives an uploaded item. The tests use it to change on
// the server what a sync put there; with another name, ServerPut would add a second item instead
// of replacing the first.
QString HrefOf(const QString& uid) {
    return kCollection + uid + QStringLiteral(".ics");
}

// The summaries of a side, sorted and joined by "|".
QString Summaries(const QList<QByteArray>& items) {
    QStringList summaries;
    for (const QByteArray& data : items)
        summaries.append(FakeSyncItems::SummaryOf(data));
    // Sorting makes the text independent of the order in which a container gives its items. The
    // order is by character code, so the Chinese prefix of a conflict copy puts it after the Latin
    // summaries: "there|冲突副本 here".
    summaries.sort();
    return summaries.join(QLatin1Char('|'));
}
QString Here(const FakeSyncItems& local) {
    return Summaries(local.items.values());
}
QString There(const FakeDavClient& server) {
    QList<QByteArray> data;
    for (const FakeDavClient::Item& item : server.items)
        data.append(item.data);
    return Summaries(data);
}

SyncSummary Sync(FakeDavClient& server, FakeSyncItems& local, bool* ok = nullptr) {
    SyncSummary summary;
    QString error;
    // With no ok pointer a failed sync is only a warning in the log, and the caller sees it just
    // through the summary it compares. Pass ok where success itself has to be checked.
    const bool done = SyncCollection(server, local, kCollection, &summary, &error);
    if (ok)
        *ok = done;
    else if (!done)
        qWarning("sync failed: %s", qPrintable(error));
    return summary;
}

// "a" held by both sides after one sync.
void StartInStep(FakeDavClient& server, FakeSyncItems& local) {
    local.items.insert(QStringLiteral("a"), FakeSyncItems::Item(QStringLiteral("a"), QStringLiteral("one")));
    // A QCOMPARE that fails here leaves this helper only; the calling test is marked as failed but
    // runs on.
    QCOMPARE(Sync(server, local).uploaded, 1);
    QCOMPARE(There(server), QStringLiteral("one"));
}

// Add works on a new item "b"; the other changes work on "a", which both sides already hold. So
// Add on both sides gives two different items with the one UID "b".
enum class Change { None, Add, Edit, EditSame, Delete };
} // namespace

// Lets Change travel through QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Change)

class TestSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a change here with a change there and names the counts expected in order:
    // uploaded, downloaded, deleted, conflicts. The last column serves for both sides, since a
    // finished sync must leave them equal.
    void decisions_data() {
        QTest::addColumn<Change>("here");
        QTest::addColumn<Change>("there");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("both"); // what each side holds afterwards

        QTest::newRow("nothing changed") << Change::None << Change::None << "上传 0，下载 0，删除 0，冲突 0"
                                         << "one";
        QTest::newRow("new here") << Change::Add << Change::None << "上传 1，下载 0，删除 0，冲突 0"
                                  << "new here|one";
        QTest::newRow("new there") << Change::None << Change::Add << "上传 0，下载 1，删除 0，冲突 0"
                                   << "new there|one";
        // The server's "b" keeps the UID and the local one lives on as a copy. The one upload is
        // that copy; taking over the server's version counts as the conflict, not as a download.
        // With "one" from the start, each side ends with three items.
        QTest::newRow("new on both, same UID")
            << Change::Add << Change::Add << "上传 1，下载 0，删除 0，冲突 1"
            << "new there|one|冲突副本 new here";
        QTest::newRow("changed here") << Change::Edit << Change::None << "上传 1，下载 0，删除 0，冲突 0"
                                      << "here";
        QTest::newRow("changed there") << Change::None << Change::Edit << "上传 0，下载 1，删除 0，冲突 0"
                                       << "there";
        QTest::newRow("both changed") << Change::Edit << Change::Edit << "上传 1，下载 0，删除 0，冲突 1"
                                      << "there|冲突副本 here";
        // Both sides differ from the last recorded state but equal each other, so there is nothing
        // to transfer and no conflict to report.
        QTest::newRow("both changed alike")
            << Change::EditSame << Change::EditSame << "上传 0，下载 0，删除 0，冲突 0"
            << "same";
        QTest::newRow("deleted here") << Change::Delete << Change::None << "上传 0，下载 0，删除 1，冲突 0"
                                      << "";
        QTest::newRow("deleted there") << Change::None << Change::Delete << "上传 0，下载 0，删除 1，冲突 0"
                                       << "";
        // The edit outlives the deletion and the item returns here. That counts as a conflict and
        // not as a download, so the user hears that the deletion did not hold.
        QTest::newRow("deleted here, changed there")
            << Change::Delete << Change::Edit << "上传 0，下载 0，删除 0，冲突 1"
            << "there";
        // The mirror case: the item is put back on the server, yet the upload count stays 0
        // because the event is counted as a conflict.
        QTest::newRow("changed here, deleted there")
            << Change::Edit << Change::Delete << "上传 0，下载 0，删除 0，冲突 1"
            << "here";
        QTest::newRow("deleted on both")
            << Change::Delete << Change::Delete << "上传 0，下载 0，删除 0，冲突 0"
            << "";
    }

    void decisions() {
        QFETCH(Change, here);
        QFETCH(Change, there);
        QFETCH(QString, summary);
        QFETCH(QString, both);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        StartInStep(server, local);
        const QString a = QStringLiteral("a");
        const QString b = QStringLiteral("b");

        // Both switches run after the first sync and before the next, so the engine meets the two
        // changes together, as if neither side had heard of the other's.
        switch (here) {
        case Change::Add:
            local.items.insert(b, FakeSyncItems::Item(b, QStringLiteral("new here")));
            break;
        case Change::Edit:
            local.items.insert(a, FakeSyncItems::Item(a, QStringLiteral("here")));
            break;
        case Change::EditSame:
            local.items.insert(a, FakeSyncItems::Item(a, QStringLiteral("same")));
            break;
        case Change::Delete:
            local.items.remove(a);
            break;
        case Change::None:
            break;
        }
        switch (there) {
        case Change::Add:
            server.ServerPut(HrefOf(b), FakeSyncItems::Item(b, QStringLiteral("new there")));
            break;
        case Change::Edit:
            server.ServerPut(HrefOf(a), FakeSyncItems::Item(a, QStringLiteral("there")));
            break;
        case Change::EditSame:
            server.ServerPut(HrefOf(a), FakeSyncItems::Item(a, QStringLiteral("same")));
            break;
        case Change::Delete:
            server.ServerDelete(HrefOf(a));
            break;
        case Change::None:
            break;
        }

        bool ok = false;
        QCOMPARE(Sync(server, local, &ok).Line(), summary);
        QVERIFY(ok);
        QCOMPARE(Here(local), both);
        QCOMPARE(There(server), both);
        // In step now: a second sync finds nothing to do and writes nothing.
        const int writes = server.puts + server.deletes;
        QCOMPARE(Sync(server, local).Line(), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        QCOMPARE(server.puts + server.deletes, writes);
        // One record is left for each item held. A record that outlived a deletion would show
        // here: after "deleted on both" the two sizes must be 0.
        QCOMPARE(LoadSyncStates(kCollection, nullptr)->size(), local.items.size());
    }

    // Another device writes between our listing and our PUT: the 412 fetches its version, which wins, and
    // ours is kept as a copy.
    void aRaceOnPutKeepsBothVersions() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        StartInStep(server, local);
        const QString a = QStringLiteral("a");
        local.items.insert(a, FakeSyncItems::Item(a, QStringLiteral("here")));
        server.beforeWrite = [&server, a](const QString& href) {
            server.beforeWrite = nullptr;
            server.ServerPut(href, FakeSyncItems::Item(a, QStringLiteral("racer")));
        };
        const SyncSummary summary = Sync(server, local);
        QCOMPARE(summary.conflicts, 1);
        // The losing text gets a UID of its own, listed in the summary, so that it can stand
        // beside the winner instead of replacing it.
        QCOMPARE(summary.conflictCopies, QStringList{QStringLiteral("copy-1")});
        QCOMPARE(Here(local), QStringLiteral("racer|冲突副本 here"));
        QCOMPARE(There(server), QStringLiteral("racer|冲突副本 here"));
    }

    // A change arrives between our listing and our DELETE: the change is kept, not deleted.
    void aRaceOnDeleteKeepsTheChange() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        StartInStep(server, local);
        const QString a = QStringLiteral("a");
        // The deletion is made here only, so the sync will try a DELETE on the server. The
        // beforeWrite hook fires ahead of that request just as it does ahead of a PUT.
        local.items.remove(a);
        server.beforeWrite = [&server, a](const QString& href) {
            server.beforeWrite = nullptr;
            server.ServerPut(href, FakeSyncItems::Item(a, QStringLiteral("racer")));
        };
        // A deletion against a change: the change comes back here and the user is told of it.
        QCOMPARE(Sync(server, local).Line(), QStringLiteral("上传 0，下载 0，删除 0，冲突 1"));
        QCOMPARE(Here(local), QStringLiteral("racer"));
        QCOMPARE(There(server), QStringLiteral("racer"));
    }

    // The server stored our PUT but the answer was lost: the next sync finds both sides equal and records
    // them, with no conflict copy and no second upload.
    void aLostAnswerIsCompletedByTheNextSync() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        for (const QString& uid : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            local.items.insert(uid, FakeSyncItems::Item(uid, uid));
        // Only the PUT of "b" is hit: the fake keeps the item but reports a failure, so the engine
        // cannot know that it arrived.
        server.loseAnswer = [](const QString& href) { return href.endsWith(QStringLiteral("b.ics")); };
        bool ok = true;
        QString error;
        SyncSummary first;
        QVERIFY(!SyncCollection(server, local, kCollection, &first, &error));
        QCOMPARE(error, QStringLiteral("connection closed"));
        // The summary is filled even when the run fails. "a" was confirmed and counted, "b" ended
        // the run uncounted, and "c" was not sent.
        QCOMPARE(first.uploaded, 1);
        server.loseAnswer = nullptr;
        const SyncSummary second = Sync(server, local, &ok);
        QVERIFY(ok);
        // The one upload is "c". "b" is found equal on both sides and gets its record without
        // being counted, which is why three records exist below.
        QCOMPARE(second.Line(), QStringLiteral("上传 1，下载 0，删除 0，冲突 0"));
        QCOMPARE(Here(local), QStringLiteral("a|b|c"));
        QCOMPARE(There(server), QStringLiteral("a|b|c"));
        QCOMPARE(LoadSyncStates(kCollection, nullptr)->size(), 3);
    }

    // A server that is down changes nothing here; the change goes at the next success.
    void aServerDownLosesNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        StartInStep(server, local);
        local.items.insert(QStringLiteral("a"),
                           FakeSyncItems::Item(QStringLiteral("a"), QStringLiteral("here")));
        server.failWith = QStringLiteral("Connection refused");
        bool ok = true;
        QString error;
        // The summary pointer may be null, and the error text of the client comes through
        // unchanged.
        QVERIFY(!SyncCollection(server, local, kCollection, nullptr, &error));
        QCOMPARE(error, QStringLiteral("Connection refused"));
        QCOMPARE(Here(local), QStringLiteral("here"));
        server.failWith.clear();
        // The failed run must not have recorded "here" as synced; otherwise this run would see no
        // local change and upload nothing.
        QCOMPARE(Sync(server, local, &ok).uploaded, 1);
        QVERIFY(ok);
        QCOMPARE(There(server), QStringLiteral("here"));
    }

    // With a sync token only the changes are fetched; an expired token falls back to a full comparison.
    void syncTokenFetchesOnlyChangesAndFallsBack() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        for (int i = 0; i < 5; ++i) {
            const QString uid = QStringLiteral("u%1").arg(i);
            local.items.insert(uid, FakeSyncItems::Item(uid, uid));
        }
        Sync(server, local);
        QVERIFY(!LoadSyncToken(kCollection, nullptr)->isEmpty());
        const int multigets = server.multigets;
        QCOMPARE(Sync(server, local).Line(), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        // An unchanged multiget count shows that no item data was fetched, which the line of zeros
        // alone would not prove.
        QCOMPARE(server.multigets, multigets);

        server.ServerPut(HrefOf(QStringLiteral("u1")),
                         FakeSyncItems::Item(QStringLiteral("u1"), QStringLiteral("x")));
        server.ServerDelete(HrefOf(QStringLiteral("u2")));
        // Expired after the two changes, so the stored token can no longer report them and the
        // full comparison has to find both the edit of u1 and the missing u2.
        server.ExpireTokens();
        const int lists = server.lists;
        QCOMPARE(Sync(server, local).Line(), QStringLiteral("上传 0，下载 1，删除 1，冲突 0"));
        // Two listings in one sync: the attempt with the expired token, then the full one.
        QCOMPARE(server.lists, lists + 2);
        QCOMPARE(Here(local), QStringLiteral("u0|u3|u4|x"));
    }

    // Two server items with one UID: which one is meant cannot be told, so both are left and reported.
    void theSameUidTwiceOnTheServerIsReported() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        FakeDavClient server;
        FakeSyncItems local;
        server.ServerPut(kCollection + QStringLiteral("one.ics"),
                         FakeSyncItems::Item(QStringLiteral("d"), QStringLiteral("first")));
        server.ServerPut(kCollection + QStringLiteral("two.ics"),
                         FakeSyncItems::Item(QStringLiteral("d"), QStringLiteral("second")));
        server.ServerPut(kCollection + QStringLiteral("bad.ics"), "SUMMARY:no uid\n");
        const SyncSummary summary = Sync(server, local);
        QCOMPARE(summary.downloaded, 0);
        // Three items on the server give two problems. They are joined before the search, so their
        // order does not matter.
        QCOMPARE(summary.problems.size(), 2);
        QVERIFY2(summary.problems.join(QLatin1Char('\n')).contains(QStringLiteral("UID 相同（d）")),
                 qPrintable(summary.problems.join(QLatin1Char('\n'))));
        QVERIFY(local.items.isEmpty());
        QCOMPARE(server.items.size(), 3);
    }

    // Covers items gone from one side. The action is kept as an int, so SyncAction needs no
    // metatype declaration. The deletion is carried over only where the other side is unchanged.
    void decideSyncNeverLetsADeletionWin_data() {
        QTest::addColumn<bool>("changedHere");
        QTest::addColumn<bool>("here");
        QTest::addColumn<bool>("changedThere");
        QTest::addColumn<bool>("there");
        QTest::addColumn<int>("action");
        QTest::newRow("gone here, changed there")
            << false << false << true << true << int(SyncAction::Download);
        QTest::newRow("changed here, gone there")
            << true << true << false << false << int(SyncAction::UploadNew);
        QTest::newRow("gone here only") << false << false << false << true << int(SyncAction::DeleteThere);
        QTest::newRow("gone there only") << false << true << false << false << int(SyncAction::DeleteHere);
    }
    void decideSyncNeverLetsADeletionWin() {
        QFETCH(bool, changedHere);
        QFETCH(bool, here);
        QFETCH(bool, changedThere);
        QFETCH(bool, there);
        QFETCH(int, action);
        // The braces follow the field order of the argument, which is not the column order:
        // presence comes before change here, while the columns have change first. All are bool, so
        // a swap would still compile.
        QCOMPARE(int(DecideSync({true, here, changedHere, there, changedThere})), action);
    }
};

QTEST_GUILESS_MAIN(TestSync)
#include "test_sync.moc"
