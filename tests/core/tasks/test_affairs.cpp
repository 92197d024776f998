/*
 * Checks the rules behind the affairs view: how a show case number picks a day, week or month,
 * which reminders and tasks the two filter switches let through, how rows are worded, and which
 * source supplies them. The plain rules run on records built in place, two of them from data
 * tables. The tests on stored reminders first make a TestServices, set its clock and open the
 * database, and only then add reminders. The shared list gReminds outlives a single test, so the
 * test that fills it also clears it.
 */
#include "Fakes.h"

#include "app/mdMain.h"
#include "reminders/RemindCodes.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "tasks/Affairs.h"

#include <QtTest>

namespace {
// Its week runs from 15 to 21 March, so the Monday after it falls in the same week and the Sunday
// after it does not.
const QDate kToday(2009, 3, 15); // a Sunday

// Only type, day, time and text vary between the tests. The result is the new reminder's
// identifier, which the test of missed rows compares with RemindID.
QString AddRemind(const QString& type, const QDate& day, const QTime& time, const QString& text) {
    return clsRemind().Add(type, time, day, 1, 1, text, 0, QStringLiteral("File:"), QString(), 0,
                           QStringLiteral("0"), 0, QStringLiteral("工作"));
}

// Keeps the order of the list, so comparing the result checks order as well as content.
QStringList Texts(const cReminds& reminds) {
    QStringList texts;
    for (const cRemindRef& remind : reminds)
        texts.append(remind->RemindText);
    return texts;
}
} // namespace

class TestAffairs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The numbers 5 and -1 name no period: they fall back to the day, and turning that period back
    // into a show case gives 0, not the odd number that came in.
    void showCaseChoosesThePeriod_data() {
        QTest::addColumn<int>("showCase");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("stored");
        QTest::newRow("0 day") << 0 << 1 << 0;
        QTest::newRow("1 week") << 1 << 2 << 1;
        QTest::newRow("2 month") << 2 << 3 << 2;
        QTest::newRow("5 day") << 5 << 1 << 0;
        QTest::newRow("-1 day") << -1 << 1 << 0;
    }
    void showCaseChoosesThePeriod() {
        QFETCH(int, showCase);
        QFETCH(int, period);
        QFETCH(int, stored);
        const PeriodKind chosen = PeriodFromShowCase(showCase);
        QCOMPARE(static_cast<int>(chosen), period);
        QCOMPARE(ShowCaseOf(chosen), stored);
    }

    void filterDecidesTheRows_data() {
        QTest::addColumn<int>("isDoRemind");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("showSeries");
        QTest::addColumn<bool>("showDone");
        QTest::addColumn<bool>("listed");
        QTest::newRow("open once") << 0 << "" << false << false << true;
        QTest::newRow("done hidden") << 1 << "" << false << false << false;
        QTest::newRow("done shown") << 1 << "" << false << true << true;
        QTest::newRow("acknowledged is not done") << -1 << "" << false << false << true;
        // Done reminders are shown here, yet the row stays hidden: showing done ones does not
        // bring in a series.
        QTest::newRow("series hidden") << 0 << "20090315143000001" << false << true << false;
        QTest::newRow("series shown") << 0 << "20090315143000001" << true << false << true;
        QTest::newRow("blank series id is none") << 0 << "   " << false << false << true;
        // Both switches must let a row pass. The series is allowed here, but the done state alone
        // is enough to hide it.
        QTest::newRow("done series, series shown, done hidden")
            << 1 << "20090315143000001" << true << false << false;
    }
    void filterDecidesTheRows() {
        QFETCH(int, isDoRemind);
        QFETCH(QString, groupId);
        QFETCH(bool, showSeries);
        QFETCH(bool, showDone);
        QFETCH(bool, listed);
        cRemind remind;
        remind.IsDoRemind = qint16(isDoRemind);
        remind.GroupID = groupId;
        QCOMPARE(ListsRemind(remind, AffairsFilter{showSeries, showDone}), listed);
    }

    void doneTasksOnlyWithDoneShown() {
        cTask open;
        cTask done;
        done.DoState = 1;
        QVERIFY(ListsTask(open, AffairsFilter{}));
        QVERIFY(!ListsTask(done, AffairsFilter{}));
        QVERIFY(ListsTask(done, AffairsFilter{false, true}));
    }

    void rowTexts() {
        cRemind remind;
        remind.RemindDate = cMoment::Day(QDate(2009, 3, 5));
        remind.RemindTime = cMoment::TimeOfDay(QTime(8, 7));
        remind.RemindText = QStringLiteral("it's 50% \t😀");
        // The list row gives month and day, the missed row only the day of the month followed by
        // the text. The percent sign, tab and emoji must come through unchanged.
        QCOMPARE(RemindListTime(remind), QStringLiteral("03月05 08:07"));
        QCOMPARE(MissedListText(remind), QStringLiteral("05日 08:07 it's 50% \t😀"));
        // A snoozed reminder carries the day in its time; the row shows the time of day.
        remind.RemindTime = cMoment::At(QDate(2009, 3, 5), QTime(9, 15));
        QCOMPARE(RemindListTime(remind), QStringLiteral("03月05 09:15"));
    }

    void newItemsStartAtThePresentMinuteOfTheChosenDay() {
        // The day comes from the first argument and the time from the second. Seconds are cut off,
        // not rounded: 14:31:59 becomes 14:31.
        const QDateTime start = NewAffairStart(QDate(2009, 4, 1), QDateTime(kToday, QTime(14, 31, 59)));
        QCOMPARE(start, QDateTime(QDate(2009, 4, 1), QTime(14, 31)));
    }

    void todayIsTheSharedListAndOtherDaysTheStore() {
        TestServices services;
        services.clock.now = QDateTime(kToday, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        AddRemind(QStringLiteral(" 000"), kToday, QTime(10, 0), QStringLiteral("today"));
        AddRemind(QStringLiteral(" 000"), kToday.addDays(1), QTime(10, 0), QStringLiteral("monday"));
        AddRemind(QStringLiteral(" 000"), kToday.addDays(7), QTime(10, 0), QStringLiteral("next week"));
        // The load comes before the extra record is added, so that record stands second, after the
        // stored one of today.
        QVERIFY(LoadTodayReminds());
        // A record only in memory proves the day of today is read from the shared list.
        gReminds.Add(QStringLiteral("X1"), QStringLiteral(" "), cMoment::TimeOfDay(QTime(11, 0)),
                     cMoment::Day(kToday), QStringLiteral("memory only"), 1, 1, 0, QString(), QString(), 0, 0,
                     0, QString(), QString(), RemindKey(QStringLiteral("X1")));

        std::optional<cReminds> day = RemindsForAffairs(kToday, PeriodKind::Day, kToday);
        QVERIFY(day);
        QCOMPARE(Texts(*day), (QStringList{"today", "memory only"}));
        QCOMPARE(day->Item(1).get(), gReminds.Item(1).get()); // the same record, not a copy

        day = RemindsForAffairs(kToday.addDays(1), PeriodKind::Day, kToday);
        QVERIFY(day);
        QCOMPARE(Texts(*day), QStringList{"monday"});
        // The week is read from the store even though it contains today, so the record that exists
        // only in memory is missing from it.
        const std::optional<cReminds> week = RemindsForAffairs(kToday, PeriodKind::Week, kToday);
        QVERIFY(week);
        QCOMPARE(Texts(*week), (QStringList{"today", "monday"}));
        const std::optional<cReminds> month = RemindsForAffairs(kToday, PeriodKind::Month, kToday);
        QVERIFY(month);
        // The three are the stored reminders of 15, 16 and 22 March; the record in memory is not
        // counted.
        QCOMPARE(Texts(*month).size(), 3);
        ClearTodayReminds();
    }

    void missedRowsAreTheOnesNotDealtWith() {
        TestServices services;
        services.clock.now = QDateTime(kToday, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        const QString open =
            AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(8, 0), QStringLiteral("open"));
        const QString seen =
            AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(8, 1), QStringLiteral("seen"));
        const QString done = AddRemind(QStringLiteral(" 000"), kToday, QTime(8, 59), QStringLiteral("done"));
        // With the clock at 9:00 a reminder for 9:00 is not missed yet, while the one for 8:59 is
        // already past and drops out only because it is done.
        AddRemind(QStringLiteral(" 000"), kToday, QTime(9, 0), QStringLiteral("this minute"));
        QVERIFY(!open.isEmpty() && !seen.isEmpty() && !done.isEmpty());
        // An acknowledged reminder leaves the missed list, although the filter above still treats
        // it as not done.
        QVERIFY(clsRemind().SetIsDoRemind(seen, DoRemind::Acknowledged));
        QVERIFY(clsRemind().SetIsDoRemind(done, DoRemind::Done));
        const QList<cRemindRef> rows = MissedRemindsForList(services.clock.now);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->RemindID, open);
    }
};

QTEST_GUILESS_MAIN(TestAffairs)
#include "test_affairs.moc"
