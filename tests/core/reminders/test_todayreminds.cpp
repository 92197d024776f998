#include "Fakes.h"
#include "FakesRemind.h"

#include "app/Scheduler.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"

#include <QtTest>

namespace {
const QDate kDay(2009, 3, 15);
const QDate kNextDay = kDay.addDays(1);

QString AddOnce(const QDate& day, const QTime& time, const QString& text = QStringLiteral("once")) {
    return clsRemind().Add(QStringLiteral(" 000"), time, day, 1, 1, text, 0, QStringLiteral("File:"),
                           QString(), 0, QStringLiteral("0"), 0, QString());
}

// What a test does to the reminder before the list is read again.
enum class Before { Nothing, Snooze, SnoozeIntoNextDay, Fire, Acknowledge, Delete, Reschedule };
// How the list is read again: a save or delete on the same day, or the first tick of the next day.
enum class Reload { SameDay, NextDay };
} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Reload)

class TestTodayReminds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ClearTodayReminds(); }
    void cleanup() { ClearTodayReminds(); }

    // One once reminder of kDay at 10:00, loaded at 10:00; something is done to it; the list is read again.
    void reloadKeepsWhatTheUserDid_data() {
        QTest::addColumn<Before>("before");
        QTest::addColumn<Reload>("reload");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("sameRecord");
        QTest::addColumn<qint16>("isNowShow");
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint16>("isDoRemind");

        QTest::newRow("untouched") << Before::Nothing << Reload::SameDay << true << true << qint16(0)
                                   << "10:00" << qint16(0);
        QTest::newRow("snooze kept") << Before::Snooze << Reload::SameDay << true << true << qint16(0)
                                     << "2009-03-15 10:15" << qint16(0);
        QTest::newRow("shown mark kept")
            << Before::Fire << Reload::SameDay << true << true << qint16(-1) << "10:00" << qint16(0);
        QTest::newRow("answer kept") << Before::Acknowledge << Reload::SameDay << true << true << qint16(-1)
                                     << "10:00" << qint16(1);
        QTest::newRow("deleted row leaves")
            << Before::Delete << Reload::SameDay << false << false << qint16(0) << "" << qint16(0);
        QTest::newRow("rescheduled by the user")
            << Before::Reschedule << Reload::SameDay << true << true << qint16(0) << "11:00" << qint16(0);
        QTest::newRow("snooze across midnight carried")
            << Before::SnoozeIntoNextDay << Reload::NextDay << true << true << qint16(0) << "2009-03-16 00:05"
            << qint16(0);
        QTest::newRow("snooze within the old day leaves with it")
            << Before::Snooze << Reload::NextDay << false << false << qint16(0) << "" << qint16(0);
        QTest::newRow("shown reminder of the old day leaves")
            << Before::Fire << Reload::NextDay << false << false << qint16(0) << "" << qint16(0);
    }
    void reloadKeepsWhatTheUserDid() {
        QFETCH(Before, before);
        QFETCH(Reload, reload);
        QFETCH(bool, listed);
        QFETCH(bool, sameRecord);
        QFETCH(qint16, isNowShow);
        QFETCH(QString, time);
        QFETCH(qint16, isDoRemind);

        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(10, 0, 5));
        QVERIFY(services.OpenDatabase());
        const QString id = AddOnce(kDay, QTime(10, 0));
        QVERIFY(LoadTodayReminds());
        // What an open pop-up holds.
        const cRemindRef held = gReminds.Item(RemindKey(id));

        switch (before) {
        case Before::Nothing:
            break;
        case Before::Snooze:
            held->IsNowShow = -1;
            SnoozeTodayRemind(held, QDateTime(kDay, QTime(10, 15)));
            break;
        case Before::SnoozeIntoNextDay:
            held->IsNowShow = -1;
            SnoozeTodayRemind(held, QDateTime(kNextDay, QTime(0, 5)));
            break;
        case Before::Fire:
            held->IsNowShow = -1;
            break;
        case Before::Acknowledge:
            held->IsNowShow = -1;
            held->IsDoRemind = 1;
            break;
        case Before::Delete:
            QVERIFY(clsRemind().Del(id));
            break;
        case Before::Reschedule:
            held->IsNowShow = -1;
            SnoozeTodayRemind(held, QDateTime(kDay, QTime(10, 15)));
            QVERIFY(clsRemind().Update(id, held->RemindType, QTime(11, 0), kDay, 1, 1, held->RemindText, 0,
                                       held->WorkText, QString(), 0, QStringLiteral("0"), 0, QString(),
                                       QString(), false));
            break;
        }

        // Another reminder is saved in the meantime, as the editor does before it reloads.
        AddOnce(reload == Reload::SameDay ? kDay : kNextDay, QTime(12, 0), QStringLiteral("other"));
        if (reload == Reload::SameDay) {
            QVERIFY(LoadTodayReminds());
        } else {
            services.clock.now = QDateTime(kNextDay, QTime(0, 0, 2));
            QVERIFY(StartTodayRemindsDay(kNextDay));
        }

        QCOMPARE(gReminds.Contains(RemindKey(id)), listed);
        if (!listed)
            return;
        const cRemindRef now = gReminds.Item(RemindKey(id));
        QCOMPARE(now == held, sameRecord);
        QCOMPARE(now->IsNowShow, isNowShow);
        QCOMPARE(now->RemindTime.ToString(), time);
        QCOMPARE(now->IsDoRemind, isDoRemind);
    }

    // The whole road through the tick: a snooze survives a save, fires at its minute, once.
    void snoozeFiresOnceAfterASave() {
        TestServices services;
        RemindFakes fakes;
        services.clock.now = QDateTime(kDay, QTime(10, 0, 1));
        QVERIFY(services.OpenDatabase());
        const QString id = AddOnce(kDay, QTime(10, 0));
        QVERIFY(LoadTodayReminds());
        OnRemindTimer();
        QCOMPARE(fakes.ui.shown.size(), 1);
        SnoozeTodayRemind(fakes.ui.shown.first(), QDateTime(kDay, QTime(10, 2)));

        // A save in the same minute it fired, then another save before the snooze is due.
        AddOnce(kDay, QTime(15, 0), QStringLiteral("saved"));
        QVERIFY(LoadTodayReminds());
        services.clock.now = QDateTime(kDay, QTime(10, 0, 4));
        OnRemindTimer();
        QCOMPARE(fakes.ui.shown.size(), 1);
        services.clock.now = QDateTime(kDay, QTime(10, 1, 30));
        QVERIFY(LoadTodayReminds());
        for (QTime t(10, 1, 33); t < QTime(10, 4); t = t.addSecs(3)) {
            services.clock.now = QDateTime(kDay, t);
            OnRemindTimer();
        }
        QCOMPARE(fakes.ui.shown.size(), 2);
        QCOMPARE(fakes.ui.shown.last(), gReminds.Item(RemindKey(id)));
    }

    // A pop-up answered after its row was deleted changes no list and brings nothing back.
    void snoozeOfADeletedReminderStaysOut() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(10, 0));
        QVERIFY(services.OpenDatabase());
        const QString id = AddOnce(kDay, QTime(10, 0));
        QVERIFY(LoadTodayReminds());
        const cRemindRef held = gReminds.Item(RemindKey(id));
        QVERIFY(clsRemind().Del(id));
        RemoveTodayRemind(id);
        SnoozeTodayRemind(held, QDateTime(kDay, QTime(10, 10)));
        QVERIFY(!gReminds.Contains(RemindKey(id)));
        QCOMPARE(gReminds.Count(), qsizetype(0));
    }

    // A pop-up of yesterday snoozed after midnight brings its record into the new day's list.
    void snoozeAfterTheDayChangeComesBack() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(23, 59));
        QVERIFY(services.OpenDatabase());
        const QString id = AddOnce(kDay, QTime(23, 59));
        QVERIFY(LoadTodayReminds());
        const cRemindRef held = gReminds.Item(RemindKey(id));
        held->IsNowShow = -1;
        services.clock.now = QDateTime(kNextDay, QTime(0, 0, 1));
        QVERIFY(StartTodayRemindsDay(kNextDay));
        QVERIFY(!gReminds.Contains(RemindKey(id)));
        SnoozeTodayRemind(held, QDateTime(kNextDay, QTime(0, 10)));
        QCOMPARE(gReminds.Item(RemindKey(id)), held);
    }

    // A reminder that no row stands for (a holiday's announcement) stays through a save and leaves with its
    // day unless it is snoozed into the next.
    void unstoredReminderLivesItsDay() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(LoadTodayReminds());
        auto holiday = std::make_shared<cRemind>();
        holiday->RemindText = QStringLiteral("今天是春节");
        holiday->RemindTime = cMoment::TimeOfDay(QTime(9, 0));
        holiday->IsNowShow = -1;
        AddUnstoredRemind(holiday);
        QVERIFY(LoadTodayReminds());
        QCOMPARE(gReminds.Count(), qsizetype(1));
        QCOMPARE(gReminds.Item(1), holiday);
        QVERIFY(StartTodayRemindsDay(kNextDay));
        QCOMPARE(gReminds.Count(), qsizetype(0));
    }

    // "知道了" reaches the row; a store that refuses says so, and the record is answered all the same.
    void answerIsStoredOrSaysItWasNot() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(10, 0));
        QVERIFY(services.OpenDatabase());
        const QString id = AddOnce(kDay, QTime(9, 0));
        const QString refused = AddOnce(kDay, QTime(9, 30));
        QVERIFY(LoadTodayReminds());
        QVERIFY(AnswerTodayRemind(gReminds.Item(RemindKey(id))));
        const std::optional<cReminds> missed = GetMissedReminds(QDateTime(kDay, QTime(11, 0)));
        QVERIFY(missed.has_value());
        QVERIFY(!missed->Contains(RemindKey(id)));
        QVERIFY(missed->Contains(RemindKey(refused)));

        QVERIFY(Execute(QStringLiteral("create trigger refuse before update on tRemind begin "
                                       "select raise(abort, 'refused'); end")) >= 0);
        QString error;
        QVERIFY(!AnswerTodayRemind(gReminds.Item(RemindKey(refused)), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(gReminds.Item(RemindKey(refused))->IsDoRemind, qint16(1));
    }

    // The day only moves forward; a save while the clock stands in the day before keeps the held day.
    void dayNeverMovesBack() {
        TestServices services;
        services.clock.now = QDateTime(kNextDay, QTime(0, 1));
        QVERIFY(services.OpenDatabase());
        const QString today = AddOnce(kNextDay, QTime(8, 0));
        AddOnce(kDay, QTime(23, 59), QStringLiteral("yesterday"));
        QVERIFY(LoadTodayReminds());
        gReminds.Item(RemindKey(today))->IsNowShow = -1;
        QVERIFY(StartTodayRemindsDay(kDay));
        services.clock.now = QDateTime(kDay, QTime(23, 58));
        QVERIFY(LoadTodayReminds());
        QCOMPARE(TodayRemindsDay(), kNextDay);
        QCOMPARE(gReminds.Count(), qsizetype(1));
        QCOMPARE(gReminds.Item(RemindKey(today))->IsNowShow, qint16(-1));
    }
};

QTEST_GUILESS_MAIN(TestTodayReminds)
#include "test_todayreminds.moc"
