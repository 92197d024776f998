/*
 * Runs the reminder scheduler against fakes for clock, sound, speaker, windows and shell, and
 * compares one ordered text log of what it did. RunTicks moves the fake clock in three-second
 * steps and calls OnRemindTimer, which sounds the hour chime, fires the due records in gReminds
 * and, on a new day, loads that day's list. A fired record is marked with IsNowShow -1, which
 * keeps later ticks from firing it again. The list, the chime settings and the last tick are
 * globals, so init resets them before every test, and the fakes must exist before anything ticks
 * or fires.
 */
#include "Fakes.h"
#include "FakesRemind.h"

#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "backup/Backup.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "services/ProgramFolder.h"
#include "services/Shell.h"

#include <QFile>
#include <QTimeZone>
#include <QtTest>

namespace {
// The backup file expected in theFirstTickOfANewDayLoadsItsList carries the date after this one,
// written out as text, so the two have to be changed together.
const QDate kDay(2009, 3, 15);

// The defaults describe a silent reminder with no pop-up and no action, so a test names only what
// it needs. The text is "text " plus the id, which the countdown entries in the log repeat. A type
// starting with A marks a start-up reminder. The returned pointer is the record in the list
// itself, and changes made through it reach the scheduler.
cRemindRef AddTo(cReminds& list, const QString& id, const QString& type, const QTime& time,
                 const QString& sound = QString(), qint16 pcSound = 0, qint16 isShowForm = 0,
                 qint16 formType = 1, qint16 workType = 0, const QString& workText = QString()) {
    return list.Add(id, type, cMoment::TimeOfDay(time), cMoment::Day(kDay), QStringLiteral("text ") + id,
                    isShowForm, formType, workType, workText, sound, 0, 0, pcSound, QString(), QString(),
                    RemindKey(id));
}

// Runs the 3-second tick from `from` until before `to`, moving the fake clock.
void RunTicks(FakeClock& clock, const QDateTime& from, const QDateTime& to) {
    // The end is exclusive, and the clock stays at the last tick, not at the end. From 14:28 to
    // 14:33 that makes 100 ticks, the last at 14:32:57.
    for (QDateTime t = from; t < to; t = t.addSecs(3)) {
        clock.now = t;
        OnRemindTimer();
    }
}

// Reduces the log to the sound files, in order, so that tests about timing need not list tones,
// pop-ups and actions. The prefix "sound:" is six characters long, hence mid(6).
QStringList Fired(const QStringList& log) {
    QStringList fired;
    for (const QString& entry : log)
        if (entry.startsWith(QLatin1String("sound:")))
            fired.append(entry.mid(6));
    return fired;
}

const QStringList kAlarm = {"beep:800/200", "beep:810/200", "beep:860/200"};
const QStringList kChime = {"beep:400/300", "beep:600/300", "beep:400/300"};
} // namespace

class TestScheduler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test and every data row. The last tick must be forgotten,
    // since a test whose clock starts later than the previous one ended would otherwise look like
    // a long gap.
    void init() {
        ClearTodayReminds();
        gHourChimed = false;
        gBeepTime = 0;
        gBeepStartTime = 8;
        gBeepEndTime = 18;
        gLastTick = QDateTime();
    }
    void cleanup() { ClearTodayReminds(); }

    void tonePatterns() {
        TestServices services;
        RemindFakes fakes;
        BeepAlarm();
        QCOMPARE(fakes.log, kAlarm);
    }

    // The flag gHourChimed follows the minute, not the sound. In minute 0 it ends up set even when
    // the hour is outside the range and nothing sounds; in any other minute it ends up cleared.
    // Both ends of the range belong to it.
    void chimeTable_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("chimedBefore");
        QTest::addColumn<bool>("sounds");
        QTest::addColumn<bool>("chimedAfter");
        QTest::newRow("8:00 in 8-18, first end") << 8 << 18 << QTime(8, 0) << false << true << true;
        // Any second of minute 0 will do, so a tick that comes as late as 18:00:57 still chimes.
        QTest::newRow("18:00 in 8-18, last end") << 8 << 18 << QTime(18, 0, 57) << false << true << true;
        QTest::newRow("19:00 out of 8-18") << 8 << 18 << QTime(19, 0) << false << false << true;
        QTest::newRow("7:00 out of 8-18") << 8 << 18 << QTime(7, 0) << false << false << true;
        QTest::newRow("0:00 in 0-23") << 0 << 23 << QTime(0, 0, 30) << false << true << true;
        QTest::newRow("already chimed this hour") << 8 << 18 << QTime(10, 0, 3) << true << false << true;
        QTest::newRow("minute 1 clears the flag") << 8 << 18 << QTime(10, 1) << true << false << false;
        QTest::newRow("minute 59, not chimed") << 8 << 18 << QTime(10, 59) << false << false << false;
        // The range does not wrap past midnight: from 20 to 6 holds no hour at all, not even 20
        // itself.
        QTest::newRow("start above end: never") << 20 << 6 << QTime(22, 0) << false << false << true;
        QTest::newRow("start above end, at the start hour")
            << 20 << 6 << QTime(20, 0) << false << false << true;
        QTest::newRow("single hour range") << 12 << 12 << QTime(12, 0) << false << true << true;
    }
    void chimeTable() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QTime, time);
        QFETCH(bool, chimedBefore);
        QFETCH(bool, sounds);
        QFETCH(bool, chimedAfter);
        TestServices services;
        RemindFakes fakes;
        gBeepStartTime = qint16(start);
        gBeepEndTime = qint16(end);
        gHourChimed = chimedBefore;
        HourChime(QDateTime(kDay, time));
        QCOMPARE(fakes.log, sounds ? kChime : QStringList());
        QCOMPARE(gHourChimed, chimedAfter);
    }

    void chimeOncePerHourFromTheTick() {
        TestServices services;
        RemindFakes fakes;
        gBeepTime = 1;
        // Starting at 10:00:30 sounds the 10 o'clock chime at the first tick.
        RunTicks(services.clock, QDateTime(kDay, QTime(10, 0, 30)), QDateTime(kDay, QTime(11, 0, 10)));
        QCOMPARE(fakes.log, kChime + kChime);
        QVERIFY(gHourChimed);
    }

    void chimeOffLeavesTheFlag() {
        TestServices services;
        RemindFakes fakes;
        gBeepTime = 0;
        gHourChimed = true;
        // These ticks pass 10:00 and 10:01, where an active chime would sound and then clear the
        // flag. Switched off, it must leave the flag untouched.
        RunTicks(services.clock, QDateTime(kDay, QTime(9, 59)), QDateTime(kDay, QTime(10, 2)));
        QVERIFY(fakes.log.isEmpty());
        QVERIFY(gHourChimed);
        gBeepTime = 2; // only 1 is on
        gHourChimed = false;
        RunTicks(services.clock, QDateTime(kDay, QTime(11, 0)), QDateTime(kDay, QTime(11, 0, 10)));
        QVERIFY(fakes.log.isEmpty());
    }

    void firesOncePerMinute() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav");
        // Twenty ticks fall within 14:30, and only the first may fire the record. After that it
        // carries the mark -1.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 28)), QDateTime(kDay, QTime(14, 33)));
        QCOMPARE(Fired(fakes.log), QStringList{"a.wav"});
        // Item takes a position counted from 1 here; elsewhere the same method is given a key,
        // which is K followed by the id.
        QCOMPARE(gReminds.Item(1)->IsNowShow, qint16(-1));
    }

    void firesAtTheFirstTickOfItsMinute() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav");
        QDateTime firedAt;
        fakes.sound.onPlay = [&] { firedAt = services.clock.now; };
        // The ticks come at 14:29:58 and 14:30:01, so none hits the full minute. Firing depends on
        // the minute being the current one and not on an exact second.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 29, 58)), QDateTime(kDay, QTime(14, 31)));
        QCOMPARE(firedAt, QDateTime(kDay, QTime(14, 30, 1)));
    }

    void aMinuteNoTickSawFiresLateWithoutItsAction() {
        TestServices services;
        RemindFakes fakes;
        const cRemindRef a =
            AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav", 0, 1, 1, WorkType::CloseProgram);
        // The two runs leave a hole: the first ends with the tick at 14:29:57 and the second
        // begins at 14:31:00, so no tick sees 14:30. The reminder still sounds and pops up, but
        // its action, closing the program, is dropped and FiredLate is set.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 29)), QDateTime(kDay, QTime(14, 30)));
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 31)), QDateTime(kDay, QTime(15, 0)));
        QCOMPARE(fakes.log, (QStringList{"sound:a.wav", "popup:1:a"}));
        QVERIFY(a->FiredLate);
        QCOMPARE(a->IsNowShow, qint16(-1));
    }

    // The last tick before the gap is at 13:00:00 and the next at 14:30:00. Everything due in
    // between fires at that tick in list order, once each, except the record already answered and
    // the start-up one. The record due at 14:30 is on time.
    void aGapOf90MinutesFiresWhatFellInsideOnceEachLate() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "before", " 000", QTime(12, 59), "before.wav");
        AddTo(gReminds, "in1", " 000", QTime(13, 15), "in1.wav", 0, 0, 1, WorkType::ScreenSaver);
        // IsDoRemind 1 marks a reminder already answered, which must not be caught up on even
        // though its minute lies inside the gap.
        AddTo(gReminds, "answered", " 000", QTime(13, 20), "answered.wav")->IsDoRemind = 1;
        AddTo(gReminds, "startup", "A001", QTime(13, 40), "startup.wav");
        AddTo(gReminds, "in2", " 000", QTime(14, 20), "in2.wav", 0, 0, 1, WorkType::OpenTarget,
              QStringLiteral("Http:example.org"));
        AddTo(gReminds, "now", " 000", QTime(14, 30), "now.wav", 0, 0, 1, WorkType::ScreenSaver);
        AddTo(gReminds, "later", " 000", QTime(15, 0), "later.wav");
        // Ticks up to 13:00, then the machine sleeps until 14:30.
        RunTicks(services.clock, QDateTime(kDay, QTime(12, 58)), QDateTime(kDay, QTime(13, 0, 3)));
        fakes.log.clear();
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 30)), QDateTime(kDay, QTime(14, 35)));
        QCOMPARE(Fired(fakes.log), (QStringList{"in1.wav", "in2.wav", "now.wav"}));
        // Only the reminder of the present minute runs its action.
        QCOMPARE(fakes.log.count(QStringLiteral("screensaver")), 1);
        QVERIFY(fakes.shell.opened.isEmpty());
        QVERIFY(gReminds.Item(QStringLiteral("Kin1"))->FiredLate);
        QVERIFY(!gReminds.Item(QStringLiteral("Know"))->FiredLate);
    }

    void aClockGoingBackFiresNothingTwice() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav");
        AddTo(gReminds, "b", " 000", QTime(14, 10), "b.wav");
        // This run fires both, b at 14:10 and then a at 14:30, although a was added first. Order
        // across minutes comes from the time, not from the list.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 0)), QDateTime(kDay, QTime(14, 31)));
        // The clock jumps back to 13:00 and passes both minutes a second time. Nothing new may
        // sound, because both records still carry their mark.
        RunTicks(services.clock, QDateTime(kDay, QTime(13, 0)), QDateTime(kDay, QTime(14, 40)));
        QCOMPARE(Fired(fakes.log), (QStringList{"b.wav", "a.wav"}));
    }

    void theFirstTickOfANewDayLoadsItsList() {
        TestServices services;
        RemindFakes fakes;
        QVERIFY(services.OpenDatabase());
        const QDate tomorrow = kDay.addDays(1);
        // Stores a reminder in the database, unlike AddTo, which only fills the list in memory. A
        // non-empty result means it was stored. The database is needed because the new day's list
        // is loaded from there.
        const auto add = [](const QTime& time, const QDate& day, const QString& sound) {
            return clsRemind().Add(QStringLiteral(" "), time, day, 0, 1, sound, 0, QStringLiteral("File:"),
                                   sound, 0, QStringLiteral("0"), 0, QString());
        };
        QVERIFY(!add(QTime(9, 0), kDay, QStringLiteral("yesterday.wav")).isEmpty());
        QVERIFY(!add(QTime(23, 50), kDay, QStringLiteral("snoozed.wav")).isEmpty());
        QVERIFY(!add(QTime(8, 0), tomorrow, QStringLiteral("today.wav")).isEmpty());
        // The clock is set before loading, since the day to load comes from it. The 9:00 reminder
        // has then already passed, and being earlier than the start it does not sound late.
        services.clock.now = QDateTime(kDay, QTime(23, 49));
        QVERIFY(LoadTodayReminds());

        RunTicks(services.clock, QDateTime(kDay, QTime(23, 49)), QDateTime(kDay, QTime(23, 55)));
        // What the pop-up's snooze of ten minutes does at 23:55.
        for (const cRemindRef& remind : gReminds) {
            if (remind->SoundFile == QLatin1String("snoozed.wav")) {
                remind->IsNowShow = 0;
                remind->RemindTime = cMoment::At(QDateTime(kDay, QTime(23, 55)).addSecs(600));
            }
        }
        RunTicks(services.clock, QDateTime(kDay, QTime(23, 55)), QDateTime(tomorrow, QTime(9, 5)));
        QCOMPARE(Fired(fakes.log), (QStringList{"snoozed.wav", "snoozed.wav", "today.wav"}));
        QCOMPARE(TodayRemindsDay(), tomorrow);
        // The new day's backup was begun at the same tick and is finished beside it.
        QTRY_VERIFY(!DailyBackupRunning());
        QVERIFY(QFile::exists(DataFolder() + QStringLiteral("/backup/dat-2009-03-16.db")));
    }

    // The tick sleeps until the next moment of work: a due minute, a snooze, the chime, midnight, or a
    // minute.
    void nextWakeIsTheNextMomentOfWork_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("remind"); // "HH:mm", "+HH:mm" for a snooze into tomorrow, "shown HH:mm"
        QTest::addColumn<int>("chimeFrom");  // -1: no chime
        QTest::addColumn<QDateTime>("wake");
        const QDate tomorrow = kDay.addDays(1);
        // With nothing due the sleep is capped at one minute, counted from now and not from the
        // full minute.
        QTest::newRow("nothing due: a minute")
            << QTime(10, 15, 20) << "" << -1 << QDateTime(kDay, QTime(10, 16, 20));
        QTest::newRow("due in 40 s") << QTime(10, 15, 20) << "10:16" << -1 << QDateTime(kDay, QTime(10, 16));
        QTest::newRow("due in an hour: a minute")
            << QTime(10, 15, 20) << "11:16" << -1 << QDateTime(kDay, QTime(10, 16, 20));
        // A record whose minute has begun but which has not been shown calls for no sleep at all:
        // the wake time is now itself, even at second 59.
        QTest::newRow("due this minute, not shown: now")
            << QTime(10, 16, 59) << "10:16" << -1 << QDateTime(kDay, QTime(10, 16, 59));
        QTest::newRow("shown this minute")
            << QTime(10, 16, 5) << "shown 10:16" << -1 << QDateTime(kDay, QTime(10, 17, 5));
        // A minute already gone by does not count as work, or the scheduler would wake without
        // pause for something it will not fire.
        QTest::newRow("missed earlier today")
            << QTime(10, 16, 5) << "09:00" << -1 << QDateTime(kDay, QTime(10, 17, 5));
        // Start-up reminders are left out, so 10:16 does not shorten the sleep although it is only
        // 40 seconds away.
        QTest::newRow("at every start")
            << QTime(10, 15, 20) << "A 10:16" << -1 << QDateTime(kDay, QTime(10, 16, 20));
        // Midnight comes before the one-minute limit of 00:00:30, so the new day's list is loaded
        // on time.
        QTest::newRow("midnight") << QTime(23, 59, 30) << "" << -1 << QDateTime(tomorrow, QTime(0, 0));
        QTest::newRow("snoozed into tomorrow: midnight first")
            << QTime(23, 59, 30) << "+00:00" << -1 << QDateTime(tomorrow, QTime(0, 0));
        QTest::newRow("the chime's hour") << QTime(10, 59, 30) << "" << 8 << QDateTime(kDay, QTime(11, 0));
        // The chime starts at 12 here, so 11:00 is no moment of work and the ordinary minute
        // applies.
        QTest::newRow("an hour the chime is silent")
            << QTime(10, 59, 30) << "" << 12 << QDateTime(kDay, QTime(11, 0, 30));
    }
    void nextWakeIsTheNextMomentOfWork() {
        QFETCH(QTime, now);
        QFETCH(QString, remind);
        QFETCH(int, chimeFrom);
        QFETCH(QDateTime, wake);
        TestServices services;
        services.clock.now = QDateTime(kDay, now);
        QVERIFY(services.OpenDatabase());
        gBeepTime = chimeFrom < 0 ? 0 : 1;
        gBeepStartTime = qint16(chimeFrom < 0 ? 0 : chimeFrom);
        gBeepEndTime = 22;
        // Loading first gives the list the day kDay with nothing in it, so the record built from
        // the row is the only one that can set the wake time.
        QVERIFY(LoadTodayReminds());
        if (!remind.isEmpty()) {
            // Takes the row's text apart: "A " makes a start-up type, "shown " sets the mark, and
            // a plus sign makes a full moment on the next day. What is left is read as HH:mm. For
            // "shown 10:16" six characters are cut, and 10:16 stays as a time of day.
            auto record = std::make_shared<cRemind>();
            QString time = remind;
            record->RemindType =
                time.startsWith(QLatin1String("A ")) ? QStringLiteral("A") : QStringLiteral(" ");
            if (time.startsWith(QLatin1String("shown "))) {
                record->IsNowShow = -1;
                time = time.mid(6);
            }
            if (time.startsWith(QLatin1String("A ")))
                time = time.mid(2);
            // A snooze needs the date as well. A bare 00:00 would mean the beginning of the
            // current day, which is long past.
            if (time.startsWith(QLatin1Char('+')))
                record->RemindTime = cMoment::At(
                    QDateTime(kDay.addDays(1), QTime::fromString(time.mid(1), QStringLiteral("HH:mm"))));
            else
                record->RemindTime = cMoment::TimeOfDay(QTime::fromString(time, QStringLiteral("HH:mm")));
            AddUnstoredRemind(record);
        }
        QCOMPARE(NextSchedulerWake(services.clock.now), wake);
        ClearTodayReminds();
        gBeepTime = 0;
    }

    // The clock goes back across midnight and forward again, by a little or by a day: the 23:59 reminder
    // opens its file once on each day it is due, never twice.
    void clockGoingBackNeverRepeatsAnAction_data() {
        QTest::addColumn<QDateTime>("backTo");
        // Each row is followed by 150 seconds of ticks. The first starts at 23:59:30 and so sees
        // the reminder's minute again, the second reaches 23:59 of the day before, and the third
        // never leaves the new day.
        QTest::newRow("a minute back across midnight") << QDateTime(kDay, QTime(23, 59, 30));
        QTest::newRow("a day back") << QDateTime(kDay.addDays(-1), QTime(23, 58));
        QTest::newRow("within the new day") << QDateTime(kDay.addDays(1), QTime(0, 0, 1));
    }
    void clockGoingBackNeverRepeatsAnAction() {
        QFETCH(QDateTime, backTo);
        TestServices services;
        RemindFakes fakes;
        QVERIFY(services.OpenDatabase());
        const QDate nextDay = kDay.addDays(1);
        // A database record is used because the list has to be loaded again at midnight. That
        // reload brings a fresh record for the next day, without the mark of the one that fired.
        QVERIFY(!clsRemind()
                     .Add(QStringLiteral("D002"), QTime(23, 59), kDay, 0, 1, QStringLiteral("daily"),
                          WorkType::OpenTarget, QStringLiteral("Http:example.org"), QString(), 0,
                          QStringLiteral("0"), 0, QString())
                     .isEmpty());
        services.clock.now = QDateTime(kDay, QTime(23, 58));
        QVERIFY(LoadTodayReminds());
        RunTicks(services.clock, QDateTime(kDay, QTime(23, 58)), QDateTime(nextDay, QTime(0, 1)));
        QCOMPARE(fakes.shell.opened.size(), 1);
        RunTicks(services.clock, backTo, backTo.addSecs(150));
        QCOMPARE(fakes.shell.opened.size(), 1);
        // The loaded day does not follow the clock backwards, even in the row that goes back a
        // whole day.
        QCOMPARE(TodayRemindsDay(), nextDay);
        // The next day's occurrence still comes at its own minute.
        RunTicks(services.clock, QDateTime(nextDay, QTime(23, 58)), QDateTime(nextDay, QTime(23, 59, 30)));
        QCOMPARE(fakes.shell.opened.size(), 2);
    }

    void skipsStartupAndShownRows() {
        TestServices services;
        RemindFakes fakes;
        // The type's first letter counts in either case, so both start-up records are left to
        // FireStartupReminds even though their minute is the current one.
        AddTo(gReminds, "startup", "A001", QTime(14, 30), "startup.wav");
        AddTo(gReminds, "startup-lower", "a001", QTime(14, 30), "startup-lower.wav");
        AddTo(gReminds, "shown", " 000", QTime(14, 30), "shown.wav")->IsNowShow = -1;
        AddTo(gReminds, "due", " 000", QTime(14, 30), "due.wav");
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 30)), QDateTime(kDay, QTime(14, 31)));
        QCOMPARE(Fired(fakes.log), QStringList{"due.wav"});
    }

    void snoozedRowFiresAgain() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav");
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 30)), QDateTime(kDay, QTime(14, 31)));
        // What a pop-up's snooze of 10 minutes does to the shared record at 14:31.
        const cRemindRef r = gReminds.Item(QStringLiteral("Ka"));
        // Clearing the mark and moving the time is all a snooze does. Both are needed: with the
        // mark still set, the tick would skip the record when 14:41 comes.
        r->IsNowShow = 0;
        r->RemindTime = cMoment::At(QDateTime(kDay, QTime(14, 31, 10)).addSecs(600));
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 31)), QDateTime(kDay, QTime(14, 45)));
        QCOMPARE(Fired(fakes.log), (QStringList{"a.wav", "a.wav"}));
        QCOMPARE(r->IsNowShow, qint16(-1));

        // A snooze of 0 minutes (or a text that is not a number) fires again at the next tick.
        fakes.log.clear();
        r->IsNowShow = 0;
        r->RemindTime = cMoment::At(QDateTime(kDay, QTime(14, 45)));
        // The moment 14:45:00 is already past at the first tick, 14:45:01, but its minute is still
        // running. The second tick at 14:45:04 adds nothing, since the record is marked again.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 45, 1)), QDateTime(kDay, QTime(14, 45, 5)));
        QCOMPARE(Fired(fakes.log), QStringList{"a.wav"});
    }

    void twoRowsInOneMinuteFireInListOrder() {
        TestServices services;
        RemindFakes fakes;
        // The tones are switched on for this one only. That makes the log show where its firing
        // ends, and the record between the two, due a minute later, must be passed over.
        AddTo(gReminds, "second-added-first", " 000", QTime(14, 30), "1.wav", 1);
        AddTo(gReminds, "other", " 000", QTime(14, 31), "other.wav");
        AddTo(gReminds, "third", " 000", QTime(14, 30), "2.wav", 0);
        services.clock.now = QDateTime(kDay, QTime(14, 30, 2));
        OnRemindTimer();
        // The first plays its sound and tones to the end before the second starts.
        QCOMPARE(fakes.log, QStringList{"sound:1.wav"} + kAlarm + QStringList{"sound:2.wav"});
    }

    void nothingFiresAfterAReminderQuitTheProgram() {
        TestServices services;
        RemindFakes fakes;
        // Action 3 closes the program. The record after it is due in the same minute and would
        // fire next, so the scan has to stop once the quit has run.
        AddTo(gReminds, "quit", " 000", QTime(14, 30), "quit.wav", 0, 0, 1, 3);
        AddTo(gReminds, "next", " 000", QTime(14, 30), "next.wav");
        services.clock.now = QDateTime(kDay, QTime(14, 30, 2));
        OnRemindTimer();
        QCOMPARE(fakes.log, (QStringList{"sound:quit.wav", "stop-sound", "RemoveTrayIcon", "CloseAllWindows",
                                         "ExitProcess(0)"}));

        ClearTodayReminds();
        fakes.log.clear();
        AddTo(gReminds, "s-quit", "A001", QTime(8, 0), "s-quit.wav", 0, 0, 1, 3);
        AddTo(gReminds, "s-next", "A001", QTime(9, 0), "s-next.wav");
        // The loop over start-up reminders is a separate path and must stop after a quit in the
        // same way.
        FireStartupReminds();
        QCOMPARE(Fired(fakes.log), QStringList{"s-quit.wav"});
    }

    void aQuitDuringStartupEndsIt() {
        TestServices services;
        RemindFakes fakes;
        services.clock.now = QDateTime(kDay, QTime(14, 30, 2));
        // The host window fires the start-up reminders as it loads, as the real one does.
        fakes.host.onLoadHostWindow = [] {
            AddTo(gReminds, "s-quit", "A001", QTime(8, 0), "s-quit.wav", 0, 0, 1, 3);
            AddTo(gReminds, "due", " 000", QTime(14, 30), "due.wav");
            FireStartupReminds();
        };
        gIsUpForm = 7; // loading the setup flags, a later step, would overwrite it
        // RunStartup returns true even though a reminder quit the program on the way. That the
        // later steps were skipped shows only in gIsUpForm, which still holds 7.
        QVERIFY(RunStartup());
        // The record due at 14:30 is missing from the log although the clock stands at 14:30:02:
        // once the program is ending, ticks fire nothing.
        QCOMPARE(fakes.log, (QStringList{"LoadHostWindow", "sound:s-quit.wav", "stop-sound", "RemoveTrayIcon",
                                         "CloseAllWindows", "ExitProcess(0)"}));
        QCOMPARE(gIsUpForm, qint16(7));
        // The tick of the ending process fires nothing, and a second quit closes nothing again.
        OnRemindTimer();
        QuitApp();
        QCOMPARE(fakes.log.size(), 6);
    }

    void anErrorWhileFiringIsReportedAndTheTickGoesOn() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "bad", " 000", QTime(14, 30), "bad.wav");
        // Asking the list for an unknown key raises an error in the middle of firing. The fake
        // logs the sound before it calls this hook, which is why bad.wav still appears in the
        // final list.
        fakes.sound.onPlay = [] { gReminds.Item(QStringLiteral("no such key")); };
        services.clock.now = QDateTime(kDay, QTime(14, 30, 2));
        OnRemindTimer();
        // One message box, carrying the text of the error, and the timer call returns normally. An
        // error that escaped would end the test here.
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QStringLiteral("no such key")));
        // The next minute's reminder still fires.
        fakes.sound.onPlay = nullptr;
        AddTo(gReminds, "next", " 000", QTime(14, 31), "next.wav");
        services.clock.now = QDateTime(kDay, QTime(14, 31, 0));
        OnRemindTimer();
        QCOMPARE(Fired(fakes.log), (QStringList{"bad.wav", "next.wav"}));
    }

    void removingARecordNotInTodaysListIsNoError() {
        AddTo(gReminds, "kept", " 000", QTime(14, 30));
        // The record was never in today's list. That is an ordinary case, because a reminder can
        // be deleted on a day it is not due, so the call must leave the list as it is. Unlike
        // Item, this function takes the bare id.
        RemoveTodayRemind(QStringLiteral("gone"));
        RemoveTodayRemind(QStringLiteral("kept"));
        QCOMPARE(gReminds.Count(), qsizetype(0));
    }

    void timeIsReadForEachRow() {
        TestServices services;
        RemindFakes fakes;
        AddTo(gReminds, "a", " 000", QTime(14, 30), "a.wav");
        AddTo(gReminds, "b", " 000", QTime(14, 30), "b.wav");
        // Firing the first lasts past the minute: the second row's minute has gone when it is looked at.
        fakes.sound.onPlay = [&] { services.clock.now = QDateTime(kDay, QTime(14, 31, 5)); };
        services.clock.now = QDateTime(kDay, QTime(14, 30, 58));
        OnRemindTimer();
        QCOMPARE(Fired(fakes.log), QStringList{"a.wav"});
    }

    void emptyListIsNotScanned() {
        TestServices services;
        RemindFakes fakes;
        // The chime is off after init, so the empty log speaks for the reminders alone.
        RunTicks(services.clock, QDateTime(kDay, QTime(14, 30)), QDateTime(kDay, QTime(14, 31)));
        QVERIFY(fakes.log.isEmpty());
    }

    void fireOrder_data() {
        QTest::addColumn<int>("isShowForm");
        QTest::addColumn<int>("formType");
        QTest::addColumn<int>("workType");
        QTest::addColumn<QString>("workText");
        QTest::addColumn<QStringList>("after");
        // The %1 stands for the form type that reaches the pop-up. Types 1 to 3 pass through
        // unchanged, while the rows with 0 and 9 expect 1. The R is the record's id.
        const QString popup = QStringLiteral("popup:%1:R");
        QTest::newRow("no action") << 1 << 1 << 0 << "File:/x" << QStringList{popup.arg(1)};
        QTest::newRow("screen saver") << 1 << 2 << 1 << "" << QStringList{popup.arg(2), "screensaver"};
        QTest::newRow("open a file") << 1 << 3 << 2 << "File:/home/u/plan.txt"
                                     << QStringList{popup.arg(3), "open:file:///home/u/plan.txt"};
        QTest::newRow("open a web page") << 1 << 0 << 2 << "Http:https://example.org/a?b=c"
                                         << QStringList{popup.arg(1), "open:https://example.org/a?b=c"};
        QTest::newRow("mail") << 1 << 9 << 2 << "Mail:someone@example.org"
                              << QStringList{popup.arg(1), "open:mailto:someone@example.org"};
        QTest::newRow("close the program")
            << 1 << 1 << 3 << ""
            << QStringList{popup.arg(1), "stop-sound", "RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"};
        // Restart and shutdown do not act at once but hand over to a countdown, numbered 2 for
        // restart and 1 for shutdown, which shows the reminder's text.
        QTest::newRow("restart") << 1 << 1 << 4 << "" << QStringList{popup.arg(1), "countdown:2:text R"};
        QTest::newRow("shut down") << 1 << 1 << 5 << "" << QStringList{popup.arg(1), "countdown:1:text R"};
        // A number outside the known actions does nothing, even with a target filled in, and the
        // pop-up before it is not affected.
        QTest::newRow("unknown action") << 1 << 1 << 6 << "File:/x" << QStringList{popup.arg(1)};
        QTest::newRow("no pop-up, no action") << 0 << 1 << 0 << "" << QStringList{};
        // Only 1 asks for the pop-up. The action does not depend on it and runs without one.
        QTest::newRow("IsShowForm 2 shows none") << 2 << 1 << 1 << "" << QStringList{"screensaver"};
        QTest::newRow("WorkText shorter than its prefix")
            << 1 << 1 << 2 << "Fil" << QStringList{popup.arg(1)};
        QTest::newRow("Mail with nothing behind it") << 0 << 1 << 2 << "Mail" << QStringList{"open:mailto:"};
        // Every prefix, Mail:, Http: or File:, is five characters long, so the target begins at
        // the sixth.
        QTest::newRow("target from the sixth character")
            << 0 << 1 << 2 << "Http:www.example.org" << QStringList{"open:http://www.example.org"};
    }
    void fireOrder() {
        QFETCH(int, isShowForm);
        QFETCH(int, formType);
        QFETCH(int, workType);
        QFETCH(QString, workText);
        QFETCH(QStringList, after);
        TestServices services;
        RemindFakes fakes;
        cReminds list;
        const cRemindRef r = AddTo(list, "R", " 000", QTime(14, 30), "/media/ding.wav", 1, qint16(isShowForm),
                                   qint16(formType), qint16(workType), workText);
        qint16 shownWhenSounding = 0;
        // Looks at the mark from inside the sound, the first thing the reminder does that can be
        // observed. It has to be set by then, because a tick arriving while the sound plays would
        // otherwise see an unshown record.
        fakes.sound.onPlay = [&] { shownWhenSounding = r->IsNowShow; };
        FireRemind(r);
        QCOMPARE(shownWhenSounding, qint16(-1)); // marked first
        // The order is fixed: sound file, the three tones, pop-up, action. The action comes last
        // because it may end the program.
        QCOMPARE(fakes.log, QStringList{"sound:/media/ding.wav"} + kAlarm + after);
    }

    // An empty sound name plays nothing at all, not even a default, and pcSound 0 leaves out the
    // tones.
    void silentReminderFiresWithoutSoundOrTone() {
        TestServices services;
        RemindFakes fakes;
        cReminds list;
        const cRemindRef r = AddTo(list, "R", " 000", QTime(14, 30), QString(), 0, 1, 3, 0);
        FireRemind(r);
        QCOMPARE(fakes.log, QStringList{"popup:3:R"});
        QCOMPARE(fakes.ui.shown.first(), r); // the shared record itself
    }

    void actionUsesTheRecordThePopupHandsBack() {
        TestServices services;
        RemindFakes fakes;
        cReminds list;
        const cRemindRef r = AddTo(list, "R", " 000", QTime(14, 30), QString(), 0, 1, 1, 5);
        // The fake pop-up returns S in place of R. R asks for shutdown (5, countdown 1) and S for
        // restart (4, countdown 2), so the logged "countdown:2:text S" shows that both action and
        // text come from the returned record.
        fakes.ui.replaceWith = AddTo(list, "S", " 000", QTime(14, 30), QString(), 0, 1, 1, 4);
        FireRemind(r);
        QCOMPARE(fakes.log, (QStringList{"popup:1:R", "countdown:2:text S"}));
    }

    void firingWithoutWindowsDoesEverythingElse() {
        TestServices services;
        QStringList log;
        FakeSoundPlayer sound(log);
        FakeSpeaker speaker(log);
        FakeScreenSaver screenSaver(log);
        // The guards are declared after the fakes they point to and so are destroyed first; no
        // service is left pointing at a dead object. RemindFakes is not used here because the
        // window and shell services have to be null.
        const ServiceGuard<ISoundPlayer> g1(&sound);
        const ServiceGuard<ISpeaker> g2(&speaker);
        const ServiceGuard<IScreenSaver> g3(&screenSaver);
        const ServiceGuard<IRemindUi> noUi(nullptr);
        const ServiceGuard<IShell> noShell(nullptr);
        cReminds list;
        FireRemind(AddTo(list, "R", " 000", QTime(14, 30), "s.wav", 1, 1, 1, 1));
        QCOMPARE(log, QStringList{"sound:s.wav"} + kAlarm + QStringList{"screensaver"});
        log.clear();
        // Shutdown needs the window service for its countdown and opening a file needs the shell.
        // With both null each reminder stops after its sound, without an error.
        FireRemind(AddTo(list, "P", " 000", QTime(14, 30), "s.wav", 0, 1, 1, 5));
        FireRemind(AddTo(list, "F", " 000", QTime(14, 30), "s.wav", 0, 1, 1, 2, "File:/x"));
        QCOMPARE(log, (QStringList{"sound:s.wav", "sound:s.wav"}));
    }

    void startupRemindsFireInListOrder() {
        TestServices services;
        RemindFakes fakes;
        // The first is set for 23:00 and the second for 1:00, so the expected order can only come
        // from the list. The time of a start-up reminder plays no part.
        AddTo(gReminds, "s1", "A001", QTime(23, 0), "s1.wav");
        AddTo(gReminds, "plain", " 000", QTime(14, 30), "plain.wav");
        AddTo(gReminds, "s2", "a001", QTime(1, 0), "s2.wav")->IsNowShow = -1; // state is not looked at
        services.clock.now = QDateTime(kDay, QTime(14, 30));
        FireStartupReminds();
        QCOMPARE(Fired(fakes.log), (QStringList{"s1.wav", "s2.wav"}));
        // The tick then fires only the plain one.
        fakes.log.clear();
        OnRemindTimer();
        QCOMPARE(Fired(fakes.log), QStringList{"plain.wav"});
    }

    void clocksGoingForwardFireTheSkippedMinuteLate() {
        TestServices services;
        RemindFakes fakes;
        const QTimeZone berlin("Europe/Berlin");
        QVERIFY(berlin.isValid());
        // The record belongs to 15 March while the ticks run on the 29th. For a time of day only
        // the hour and minute are compared.
        AddTo(gReminds, "a", " 000", QTime(2, 30), "a.wav");
        // 29 March 2009: 02:00 becomes 03:00 in Berlin.
        const QDateTime from = QDateTime(QDate(2009, 3, 29), QTime(1, 50), berlin);
        const QDateTime to = QDateTime(QDate(2009, 3, 29), QTime(3, 40), berlin);
        // Confirms that the zone data knows the change: ten minutes before it and forty after it
        // make 50, where the wall clock suggests 110. The minute 02:30 never occurs, so the
        // reminder is caught up on like one missed in a gap.
        QCOMPARE(from.secsTo(to), qint64(50 * 60));
        RunTicks(services.clock, from, to);
        QCOMPARE(Fired(fakes.log), QStringList{"a.wav"});
        QVERIFY(gReminds.Item(1)->FiredLate);
    }

    void clocksGoingBackFireOnce() {
        TestServices services;
        RemindFakes fakes;
        const QTimeZone berlin("Europe/Berlin");
        QVERIFY(berlin.isValid());
        AddTo(gReminds, "a", " 000", QTime(2, 30), "a.wav");
        // 25 October 2009: 03:00 becomes 02:00 again in Berlin, so 02:30 comes twice.
        const QDateTime from = QDateTime(QDate(2009, 10, 25), QTime(0, 0), Qt::UTC); // 02:00 summer time
        const QDateTime to = from.addSecs(2 * 3600); // 02:00 winter time + 1 h
        // Counts how often the wall clock shows 02:30, at 00:30 and again at 01:30 UTC. Without
        // two hits the test would prove nothing about the repeated hour.
        int twoThirties = 0;
        for (QDateTime t = from; t < to; t = t.addSecs(60))
            twoThirties += t.toTimeZone(berlin).time() == QTime(2, 30);
        QCOMPARE(twoThirties, 2);
        // Ticks are stepped in real seconds and shown in Berlin time, so the local clock goes from
        // 02:59:57 back to 02:00:00. The mark from the first 02:30 keeps the second one silent.
        RunTicks(services.clock, from.toTimeZone(berlin), to.toTimeZone(berlin));
        QCOMPARE(Fired(fakes.log), QStringList{"a.wav"});
    }

    void workTargetUrls_data() {
        QTest::addColumn<QString>("workText");
        QTest::addColumn<QString>("url");
        QTest::newRow("mail") << "Mail:a.b@example.org"
                              << "mailto:a.b@example.org";
        // The question mark is encoded as %3F, so everything behind it stays part of the address
        // and starts no list of mail headers.
        QTest::newRow("mail cannot add headers") << "Mail:a@example.org?bcc=x@evil.org&body=hi"
                                                 << "mailto:a@example.org%3Fbcc=x@evil.org&body=hi";
        QTest::newRow("mail with a space and a hash") << "Mail:a b#c@example.org"
                                                      << "mailto:a%20b%23c@example.org";
        // Only "Mail" with a capital is the mail prefix. Any other prefix leads to the file
        // branch: five characters are cut, and the rest is taken as a path below the home folder.
        QTest::newRow("Mail is case-sensitive") << "mail:a@example.org"
                                                << "file://" + QDir::homePath() + "/a@example.org";
        QTest::newRow("web address with scheme") << "Http:https://example.org/x y"
                                                 << "https://example.org/x%20y";
        QTest::newRow("web address without scheme") << "Http:www.example.org"
                                                    << "http://www.example.org";
        QTest::newRow("absolute file") << "File:/tmp/a b.txt"
                                       << "file:///tmp/a%20b.txt";
        QTest::newRow("file in the home folder") << "File:~/doc.txt"
                                                 << "file://" + QDir::homePath() + "/doc.txt";
        QTest::newRow("relative file") << "File:doc.txt"
                                       << "file://" + QDir::homePath() + "/doc.txt";
        // A path is not read as a URL, so its percent sign is a plain character and becomes %25.
        // Only a target that begins with file: is taken as a URL already.
        QTest::newRow("file with a URL-like name") << "File:/tmp/50%.txt"
                                                   << "file:///tmp/50%25.txt";
        QTest::newRow("file URL") << "File:file:///tmp/x"
                                  << "file:///tmp/x";
        QTest::newRow("empty target") << "File:"
                                      << "";
        // A target of blanks counts as empty. Opening it as an address or as the home folder would
        // surprise the user.
        QTest::newRow("blank target") << "Http:   "
                                      << "";
        QTest::newRow("shorter than the prefix") << "Ht"
                                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void workTargetUrls() {
        QFETCH(QString, workText);
        QFETCH(QString, url);
        const QUrl got = WorkTargetUrl(workText);
        // An invalid URL stands for "nothing to open" and is compared as an empty string. The
        // fully encoded form is used so that a space appears as %20 and not as a blank.
        QCOMPARE(got.isValid() ? got.toString(QUrl::FullyEncoded) : QString(), url);
    }
};

// Needs no display: the program's windows are all replaced by fakes, and a core application is
// enough for the clock, the database and the waiting in QTRY_VERIFY.
QTEST_GUILESS_MAIN(TestScheduler)
#include "test_scheduler.moc"
