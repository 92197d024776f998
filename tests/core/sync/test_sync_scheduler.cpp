/*
 * Drives the sync scheduler with times passed in by hand, so intervals and delays are tested
 * without waiting. A fake runner records each run it is given and can fail, call back during a run
 * or return a prepared result; a fake secret store supplies the password. init renews both fakes
 * and the saved account before each test, and the test then opens its own database, creates a
 * scheduler and calls Tick or SyncNow.
 */
#include "Fakes.h"
#include "FakesSync.h"

#include "store/Database.h"
#include "sync/SyncScheduler.h"

#include <QtTest>

namespace {
// The expected tooltips contain clock times counted from here: 08:00 for the first run, 08:15
// after one interval.
const QDateTime kStart(QDate(2030, 5, 1), QTime(8, 0));

// The interval is in minutes: 15 makes the next run due 900 seconds after the last.
SyncConfig Account() {
    SyncConfig config;
    config.url = QStringLiteral("https://dav.example.org/");
    config.user = QStringLiteral("alice");
    config.interval = 15;
    return config;
}
} // namespace

class TestSyncScheduler : public QObject {
    Q_OBJECT
    FakeSyncRunner runner_;
    FakeSyncSecrets secrets_;
    // Optional so that a guard can be made in init and dropped in cleanup, once per test. The
    // guards point at the fakes, which are declared before them and so are destroyed after them.
    std::optional<ServiceGuard<ISyncRunner>> runnerGuard_;
    std::optional<ServiceGuard<ISyncSecrets>> secretsGuard_;

private Q_SLOTS:
    void init() {
        // A fresh fake also drops the during callback of an earlier test, which refers to local
        // variables that no longer exist.
        runner_ = FakeSyncRunner();
        secrets_ = FakeSyncSecrets();
        // The key under which the password is looked up is user, "@" and address, exactly as
        // Account() gives them.
        secrets_.passwords.insert(QStringLiteral("alice@https://dav.example.org/"), QStringLiteral("pw"));
        runnerGuard_.emplace(&runner_);
        secretsGuard_.emplace(&secrets_);
        SaveSyncConfig(Account());
    }
    void cleanup() {
        runnerGuard_.reset();
        secretsGuard_.reset();
    }

    void atStartUpThenEveryInterval() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        SyncScheduler scheduler;
        scheduler.Tick(kStart);
        QCOMPARE(runner_.runs.size(), 1);
        QCOMPARE(runner_.runs.first().password, QStringLiteral("pw"));
        QCOMPARE(runner_.runs.first().url, QUrl(QStringLiteral("https://dav.example.org/")));
        // 899 seconds, one short of the interval: no run yet. At 900 the second one starts.
        scheduler.Tick(kStart.addSecs(14 * 60 + 59));
        QCOMPARE(runner_.runs.size(), 1);
        scheduler.Tick(kStart.addSecs(15 * 60));
        QCOMPARE(runner_.runs.size(), 2);
        QCOMPARE(services.host.trayTip, QStringLiteral("上次同步：08:15（上传 0，下载 0，删除 0，冲突 0）"));
        // The password was read from the Secret Service once for the run.
        QCOMPARE(secrets_.reads, 1);
    }

    void aLocalChangeGoesAfterAQuietWhile() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        SyncScheduler scheduler;
        scheduler.Tick(kStart);
        QCOMPARE(runner_.runs.size(), 1);
        QVERIFY(Execute(QStringLiteral(
                    "insert into AutoRecord (RecordCode, RecordValue) values ('x', 'y')")) > 0);
        const QDateTime changed = kStart.addSecs(60);
        // This tick notices the insert and starts the quiet time, so the delay counts from here
        // and not from the insert itself.
        scheduler.Tick(changed);
        scheduler.Tick(changed.addSecs(SyncScheduler::kChangeDelaySeconds - 1));
        QCOMPARE(runner_.runs.size(), 1);
        scheduler.Tick(changed.addSecs(SyncScheduler::kChangeDelaySeconds));
        QCOMPARE(runner_.runs.size(), 2);
        // What the sync itself wrote is not a change to send again.
        scheduler.Tick(changed.addSecs(5 * 60));
        // Five minutes after the change is still within 15 minutes of the second run, so the
        // interval cannot be what starts a third; only a write mistaken for a local change could.
        QCOMPARE(runner_.runs.size(), 2);
    }

    void aFailureIsInTheTooltipAndTheNextIntervalTriesAgain() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        SyncScheduler scheduler;
        runner_.fail = true;
        scheduler.Tick(kStart);
        QCOMPARE(services.host.trayTip,
                 QStringLiteral("同步失败（08:00）：无法连接服务器 dav.example.org：Connection refused "
                                "改动留待下次同步。"));
        runner_.fail = false;
        scheduler.Tick(kStart.addSecs(15 * 60));
        // The failed run counts too, so two runs mean one failure and one new try.
        QCOMPARE(runner_.runs.size(), 2);
        QVERIFY(services.host.trayTip.startsWith(QStringLiteral("上次同步：08:15")));
    }

    void aTickDuringASyncStartsNoOther() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        SyncScheduler scheduler;
        QString during;
        runner_.during = [&] {
            // An hour later a run would be due by the interval, so only the running sync can hold
            // this one back. Tick gives way silently, SyncNow returns false with a message.
            scheduler.Tick(kStart.addSecs(3600));
            QVERIFY(!scheduler.SyncNow(kStart.addSecs(3600), &during));
        };
        scheduler.Tick(kStart);
        QCOMPARE(runner_.runs.size(), 1);
        QCOMPARE(during, QStringLiteral("正在同步。"));
    }

    void withoutASecretServiceThePasswordIsAskedOncePerRun() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        secrets_.available = false;
        SyncScheduler scheduler;
        int asked = 0;
        scheduler.askPassword = [&asked](const SyncConfig& config) -> std::optional<QString> {
            ++asked;
            return config.user == QLatin1String("alice") ? std::optional<QString>(QStringLiteral("typed"))
                                                         : std::nullopt;
        };
        QVERIFY(scheduler.SyncNow(kStart));
        QVERIFY(scheduler.SyncNow(kStart.addSecs(60)));
        // The scheduler keeps the typed password for its lifetime: the second run gets it without
        // a question.
        QCOMPARE(asked, 1);
        QCOMPARE(runner_.runs.at(1).password, QStringLiteral("typed"));
    }

    void withoutAnAccountNothingRuns() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Replaces the account that init saved; the next init saves it again.
        SaveSyncConfig(SyncConfig());
        SyncScheduler scheduler;
        scheduler.Tick(kStart);
        QString error;
        QVERIFY(!scheduler.SyncNow(kStart, &error));
        QVERIFY(runner_.runs.isEmpty());
        QVERIFY(error.contains(QStringLiteral("“同步”页")));
    }

    void conflictsAreHandedOn() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        runner_.result.summary.conflicts = 1;
        runner_.result.summary.conflictList.append({QStringLiteral("/a/cal/"), QStringLiteral("u1"),
                                                    QStringLiteral("u2"), false, false,
                                                    QStringLiteral("reminders")});
        SyncScheduler scheduler;
        int told = 0;
        scheduler.onConflicts = [&told](const SyncRunResult& result) {
            // Counts the entries handed over, not the conflicts number, so an empty list would
            // fail the test.
            told += int(result.summary.conflictList.size());
        };
        scheduler.Tick(kStart);
        QCOMPARE(told, 1);
    }
};

QTEST_GUILESS_MAIN(TestSyncScheduler)
#include "test_sync_scheduler.moc"
