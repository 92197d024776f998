/*
 * Hands command-line arguments to RunHandedOverJob() inside the test process and checks the
 * reply's code, output and error text, and how often the reload callback ran. Each test opens its
 * own database through TestServices, while today's list is the global gReminds and has to be
 * cleared between tests.
 */
#include "Fakes.h"
#include "TestData.h"

#include "CommandLine.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"

#include <QtTest>

#include <ctime>

class TestHandedOverJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        // Changing TZ alone need not reach the C library's stored zone; tzset() makes it read the
        // variable again.
        tzset();
    }
    // Runs after a failed test too, so reminders left in the global list cannot change the counts
    // of the next one.
    void cleanup() { ClearTodayReminds(); }

    // What an import handed over brings shows at once: today's list holds its reminder of today, and the
    // windows are told to reload their lists. An export changes nothing and reloads nothing.
    void anImportShowsInTodaysListAndTheWindows() {
        TestServices services;
        // Set before the list is loaded, because the clock decides which day counts as today. One
        // of the file's two reminders falls on this date.
        services.clock.now = QDateTime(QDate(2024, 1, 9), QTime(8, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(LoadTodayReminds());
        QCOMPARE(gReminds.Count(), 0);
        int reloaded = 0;
        const auto reload = [&reloaded] { ++reloaded; };

        const InstanceReply imported = RunHandedOverJob(
            {QStringLiteral("--import-ics=") + TestDataPath(QStringLiteral("DesktopThunderbird.ics"))},
            reload);
        QCOMPARE(imported.code, 0);
        QVERIFY2(imported.out.startsWith("导入提醒 2 个、任务 0 个，跳过 0 个\n"), imported.out.constData());
        QVERIFY(imported.err.isEmpty());
        QCOMPARE(reloaded, 1);
        QCOMPARE(gReminds.Count(), 1);
        // Item() counts from 1, so this is the only entry.
        QCOMPARE(gReminds.Item(1)->RemindText, QStringLiteral("Team meeting"));

        // The `-` sends the calendar into the reply's output instead of a file.
        const InstanceReply exported = RunHandedOverJob({QStringLiteral("--export-ics=-")}, reload);
        QCOMPARE(exported.code, 0);
        QVERIFY(exported.out.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(exported.out.contains("SUMMARY:Team meeting\r\n"));
        // This reminder is not in today's list, which holds one entry, so the export covers more
        // than today.
        QVERIFY(exported.out.contains("SUMMARY:Company holiday\r\n"));
        // The counter runs on through the whole test: it still shows the one call made by the
        // first import.
        QCOMPARE(reloaded, 1);

        // The same file again changes nothing: nothing to reload.
        const InstanceReply again = RunHandedOverJob(
            {QStringLiteral("--import-ics=") + TestDataPath(QStringLiteral("DesktopThunderbird.ics"))},
            reload);
        QCOMPARE(again.code, 0);
        QCOMPARE(reloaded, 1);
    }

    void aJobThatFailsAnswersOneLineAndCodeOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("bad file") << QStringList{"--import-ics=" +
                                                 TestDataPath(QStringLiteral("NoDtstart.ics"))}
                                  << "DTSTART";
        QTest::newRow("no job") << QStringList{} << "没有要做的事";
        QTest::newRow("two jobs") << QStringList{"--import-ics=/a.ics", "--export-ics=-"}
                                  << "一次只能做一件事";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "命令行有误";
    }
    void aJobThatFailsAnswersOneLineAndCodeOne() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        int reloaded = 0;
        const InstanceReply reply = RunHandedOverJob(arguments, [&reloaded] { ++reloaded; });
        QCOMPARE(reply.code, 1);
        QVERIFY(reply.out.isEmpty());
        const QString err = QString::fromUtf8(reply.err);
        // Exactly one line break: the answer is a single finished line, with no usage text after
        // it.
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.contains(says), qPrintable(err));
        QCOMPARE(reloaded, 0);
    }
};

QTEST_GUILESS_MAIN(TestHandedOverJob)
#include "test_handed_over_job.moc"
