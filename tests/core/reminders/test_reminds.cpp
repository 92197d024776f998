/*
 * Checks the reminder core with Qt Test: parsing and ordering of moments, the keyed list of shared
 * records, and the codes packed into a reminder's type string. The moment tests feed text through
 * FromText and compare the parts, the stored form and the ordering. The list tests each build a
 * fresh cReminds, so no state passes between them and they can run in any order. The code tests
 * compare lookup results with fixed tables, including the fallbacks for malformed or unknown
 * input.
 */
#include "reminders/RemindCodes.h"
#include "reminders/cMoment.h"
#include "reminders/cReminds.h"

#include <QtTest>

#include <stdexcept>

namespace {
// Fills every Add argument except id and key with fixed values, so a test varies only what it is
// about. An empty key adds the record without one.
cRemindRef AddPlain(cReminds& list, const QString& id, const QString& key) {
    return list.Add(id, QStringLiteral("D030"), cMoment::TimeOfDay(QTime(9, 0)),
                    cMoment::Day(QDate(2009, 3, 15)), QStringLiteral("text ") + id, 1, 2, 0,
                    QStringLiteral("File:"), QString(), 0, 0, 1, QStringLiteral("工作"), QStringLiteral("G"),
                    key);
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies rows for the
// slot with the same base name, which then runs once per row, so such a pair must be renamed
// together.
class TestReminds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void momentForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasDay");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("stored");
        QTest::newRow("time of day") << "14:30" << false << true << "14:30";
        // Seconds are cut off, not rounded: 14:30:59 stays 14:30 and does not become 14:31.
        QTest::newRow("seconds dropped") << "14:30:59" << false << true << "14:30";
        QTest::newRow("day") << "2009-03-15" << true << false << "2009-03-15";
        QTest::newRow("date and time") << "2009-03-15 14:30" << true << true << "2009-03-15 14:30";
        QTest::newRow("ISO with T") << "2009-03-15T14:30:10" << true << true << "2009-03-15 14:30";
        // A wall-clock time that a clock change skips is still a time of that day.
        QTest::newRow("one-digit hour") << " 9:05 " << false << true << "09:05";
        // Short fields are accepted on input but stored zero-padded, so 2009-3-5 becomes
        // 2009-03-05.
        QTest::newRow("one-digit month and day") << "2009-3-5" << true << false << "2009-03-05";
        // Clocks in Central Europe jump from 02:00 to 03:00 on this date. The expected text is
        // unchanged, so the result must not depend on the time zone of the machine running the
        // test.
        QTest::newRow("skipped hour") << "2009-03-29 02:30" << true << true << "2009-03-29 02:30";
    }
    void momentForms() {
        QFETCH(QString, text);
        QFETCH(bool, hasDay);
        QFETCH(bool, hasTime);
        QFETCH(QString, stored);
        const std::optional<cMoment> m = cMoment::FromText(text);
        // QVERIFY leaves the slot on failure, so the dereferences below are reached only when m
        // holds a value.
        QVERIFY(m.has_value());
        QCOMPARE(m->HasDay(), hasDay);
        QCOMPARE(m->HasTime(), hasTime);
        QCOMPARE(m->ToString(), stored);
        // The stored form must parse back to an equal moment, otherwise saving and reloading would
        // change a reminder.
        QCOMPARE(cMoment::FromText(m->ToString()).value(), *m);
    }

    void momentRejectsNonsense_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("words") << "tomorrow";
        QTest::newRow("25 o'clock") << "25:00";
        QTest::newRow("30 February") << "2009-02-30";
        // A valid date does not rescue a bad time: the whole text is refused instead of being cut
        // down to a plain day.
        QTest::newRow("date with bad time") << "2009-03-15 14:77";
        // Only the hour may have one digit in a time: 9:05 parses, 14:3 does not.
        QTest::newRow("one-digit minute") << "14:3";
        // Seconds are range-checked even though they are dropped afterwards.
        QTest::newRow("second 60") << "14:30:60";
        QTest::newRow("trailing text") << "14:30x";
        QTest::newRow("date with trailing text") << "2009-03-15x";
        QTest::newRow("five-digit year") << "20090-03-15";
        QTest::newRow("hour only") << "14";
    }
    void momentRejectsNonsense() {
        QFETCH(QString, text);
        QVERIFY(!cMoment::FromText(text).has_value());
    }

    void momentComparesToTheMinute() {
        const cMoment a = cMoment::TimeOfDay(QTime(14, 30, 1));
        const cMoment b = cMoment::TimeOfDay(QTime(14, 30, 59));
        QCOMPARE(a, b);
        QVERIFY(a < cMoment::TimeOfDay(QTime(14, 31)));
        QCOMPARE(a.HourMinute(), QStringLiteral("14:30"));

        // A day without a time is its midnight; a full date-time orders after it.
        const cMoment day = cMoment::Day(QDate(2009, 3, 15));
        // Thirty seconds past midnight is cut to 00:00, which equals the bare day. Equality
        // therefore cannot tell whether a time was given; HasTime is there for that.
        QCOMPARE(day, cMoment::At(QDate(2009, 3, 15), QTime(0, 0, 30)));
        QVERIFY(day < cMoment::At(QDate(2009, 3, 15), QTime(0, 1)));
        QVERIFY(cMoment::At(QDate(2009, 3, 14), QTime(23, 59)) < day);
        QCOMPARE(day.HourMinute(), QStringLiteral("00:00"));

        // A time of day without a day lies before every real day.
        QVERIFY(cMoment::TimeOfDay(QTime(23, 59)) < cMoment::Day(QDate(1900, 1, 1)));
        // A snoozed time keeps the hour and minute the scheduler compares.
        const cMoment snoozed = cMoment::At(QDateTime(QDate(2009, 3, 15), QTime(14, 41, 20)));
        QCOMPARE(snoozed.HourMinute(), QStringLiteral("14:41"));
        QVERIFY(snoozed.HasDay());
        QVERIFY(cMoment().IsNull());
        // Together with the check on 1900 above, this fixes three tiers: null first, then times
        // without a day, then real days. Even 00:00 sorts after null.
        QVERIFY(cMoment() < cMoment::TimeOfDay(QTime(0, 0)));
    }

    void addKeepsOrderAndKeys() {
        cReminds list;
        AddPlain(list, "1", "K1");
        // The unkeyed record sits between two keyed ones, to show that it takes position 2 and
        // does not disturb the lookup of K3.
        AddPlain(list, "2", QString());
        AddPlain(list, "3", "K3");
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(1)->RemindID, QStringLiteral("1"));
        QCOMPARE(list.Item(2)->RemindID, QStringLiteral("2"));
        QCOMPARE(list.Item(3)->RemindID, QStringLiteral("3"));
        QCOMPARE(list.Item(QStringLiteral("K3"))->RemindID, QStringLiteral("3"));
        // The unkeyed record is there by position but under no key.
        QVERIFY(!list.Contains(QString()));
        // Looking up an empty key raises instead of returning the unkeyed record.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Item(QString()));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Item(QStringLiteral("K2")));

        QStringList ids;
        for (const cRemindRef& r : list)
            ids.append(r->RemindID);
        QCOMPARE(ids, (QStringList{"1", "2", "3"}));
    }

    void addSetsEveryProperty() {
        cReminds list;
        // Neighbouring arguments of the same type, such as FormType 3 and WorkType 2, get
        // different values here, so swapping them would show up.
        const cRemindRef r =
            list.Add(QStringLiteral("ID"), QStringLiteral("W003"), cMoment::TimeOfDay(QTime(7, 5)),
                     cMoment::Day(QDate(2010, 1, 2)), QStringLiteral("text"), 1, 3, 2,
                     QStringLiteral("Mail:a@b.c"), QStringLiteral("/s.wav"), -1, 1, 1, QStringLiteral("家庭"),
                     QStringLiteral("GID"), QStringLiteral("KID"));
        QCOMPARE(r->RemindID, QStringLiteral("ID"));
        QCOMPARE(r->RemindType, QStringLiteral("W003"));
        QCOMPARE(r->RemindTime.ToString(), QStringLiteral("07:05"));
        QCOMPARE(r->RemindDate.ToString(), QStringLiteral("2010-01-02"));
        QCOMPARE(r->RemindText, QStringLiteral("text"));
        // QCOMPARE needs both sides to have the same type, hence the qint16 around the literals.
        QCOMPARE(r->IsShowForm, qint16(1));
        QCOMPARE(r->FormType, qint16(3));
        QCOMPARE(r->WorkType, qint16(2));
        QCOMPARE(r->WorkText, QStringLiteral("Mail:a@b.c"));
        QCOMPARE(r->SoundFile, QStringLiteral("/s.wav"));
        QCOMPARE(r->IsDoRemind, qint16(-1));
        QCOMPARE(r->IsTask, qint16(1));
        QCOMPARE(r->pcSound, qint16(1));
        QCOMPARE(r->RemindAssort, QStringLiteral("家庭"));
        QCOMPARE(r->GroupID, QStringLiteral("GID"));
        // IsNowShow is not passed to Add; a new record starts with it at 0.
        QCOMPARE(r->IsNowShow, qint16(0));
    }

    void duplicateKeyAddsNothing() {
        cReminds list;
        AddPlain(list, "1", "K1");
        // The refused Add must leave the list untouched, so the count stays 1.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AddPlain(list, "1", "K1"));
        QCOMPARE(list.Count(), 1);
    }

    void badPositionsRaise_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        // Positions start at 1 and the test adds two records, so 3 is the first one past the end.
        QTest::newRow("Count + 1") << 3;
    }
    void badPositionsRaise() {
        QFETCH(int, position);
        cReminds list;
        AddPlain(list, "1", "K1");
        AddPlain(list, "2", "K2");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Item(position));
    }

    void removeKeepsTheOthersInOrder() {
        cReminds list;
        // The removals below use the literal K2, so this also relies on RemindKey turning "2" into
        // "K2".
        for (const char* id : {"1", "2", "3", "4"})
            AddPlain(list, id, RemindKey(QString::fromLatin1(id)));
        list.Remove(QStringLiteral("K2"));
        QCOMPARE(list.Count(), 3);
        // Later records move down to close the gap: "3" goes from position 3 to 2, while its key
        // stays the same.
        QCOMPARE(list.Item(1)->RemindID, QStringLiteral("1"));
        QCOMPARE(list.Item(2)->RemindID, QStringLiteral("3"));
        QCOMPARE(list.Item(3)->RemindID, QStringLiteral("4"));
        QVERIFY(!list.Contains(QStringLiteral("K2")));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Remove(QStringLiteral("K2")));
        QCOMPARE(list.Count(), 3);
        // The key can be used again once it is free.
        AddPlain(list, "2", "K2");
        // A re-added record goes to the end, at position 4, not back to its old place at 2.
        QCOMPARE(list.Item(4)->RemindID, QStringLiteral("2"));
    }

    void recordsAreSharedNotCopied() {
        cReminds list;
        AddPlain(list, "1", "K1");
        list.Item(1)->IsNowShow = -1;
        list.Item(QStringLiteral("K1"))->RemindText = QStringLiteral("changed");
        QCOMPARE(list.Item(QStringLiteral("K1"))->IsNowShow, qint16(-1));
        QCOMPARE(list.Item(1)->RemindText, QStringLiteral("changed"));
        // A copy of the list holds the same records; a held record outlives a replaced list.
        const cReminds copy = list;
        // The const on the list covers the list itself, not its records, so this write compiles
        // and is seen through the original list too.
        copy.Item(1)->IsDoRemind = 1;
        QCOMPARE(list.Item(1)->IsDoRemind, qint16(1));
        // The reference shares ownership, which keeps the record alive after the list that held it
        // is replaced.
        cRemindRef held = list.Item(1);
        list = cReminds();
        QCOMPARE(held->RemindText, QStringLiteral("changed"));
    }

    void typeCodes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        // The leading space is itself the kind letter, so trimming a type string would destroy it.
        QTest::newRow("once") << " 000"
                              << " " << 0 << "只当天提醒";
        QTest::newRow("daily") << "D030"
                               << "D" << 30 << "每天提醒";
        QTest::newRow("weekly lower case") << "w007"
                                           << "W" << 7 << "每周提醒";
        QTest::newRow("monthly") << "M012"
                                 << "M" << 12 << "每月提醒";
        QTest::newRow("yearly") << "Y010"
                                << "Y" << 10 << "每年提醒";
        QTest::newRow("start-up") << "A001"
                                  << "A" << 1 << "软件启动时";
        QTest::newRow("blank stored as X") << "X"
                                           << "X" << 0 << "只当天提醒";
        // An unknown letter is returned as it stands with its count; only the label falls back to
        // the one-time text.
        QTest::newRow("unknown letter") << "Q005"
                                        << "Q" << 5 << "只当天提醒";
        QTest::newRow("until-dated D") << "D"
                                       << "D" << 0 << "每天提醒";
        QTest::newRow("count not a number") << "Dabc"
                                            << "D" << 0 << "每天提醒";
        // The count is all or nothing: "1a2" gives 0, not the leading 1.
        QTest::newRow("count partly a number") << "D1a2"
                                               << "D" << 0 << "每天提醒";
        QTest::newRow("two digits") << "D30"
                                    << "D" << 30 << "每天提醒";
        // At most three characters after the letter are read, so "0301" counts as 030, giving 30
        // and not 301.
        QTest::newRow("longer than four") << "D0301"
                                          << "D" << 30 << "每天提醒";
        QTest::newRow("empty") << ""
                               << "" << 0 << "只当天提醒";
    }
    void typeCodes() {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, label);
        // An empty type has no first character to take, so the expected kind is then the null
        // QChar.
        QCOMPARE(kind.isEmpty() ? QChar() : kind.at(0), RemindKindOf(type));
        QCOMPARE(RemindCountOf(type), count);
        QCOMPARE(RemindKindLabel(type), label);
    }

    void codeTables() {
        QCOMPARE(NormalizedRemindType(QString()), QStringLiteral("X"));
        QCOMPARE(NormalizedRemindType(QStringLiteral("   ")), QStringLiteral("X"));
        // Only wholly blank types become X. Here the space is followed by digits and must survive
        // as the kind.
        QCOMPARE(NormalizedRemindType(QStringLiteral(" 001")), QStringLiteral(" 001"));
        // The count is padded to three digits, the width that RemindCountOf reads back.
        QCOMPARE(MakeRemindType(QLatin1Char('D'), 30), QStringLiteral("D030"));
        QCOMPARE(MakeRemindType(QLatin1Char(' '), 1), QStringLiteral(" 001"));
        QVERIFY(IsStartupRemind(QStringLiteral("a001")));
        // Case is ignored but position is not: here the kind is the space, and the A belongs to
        // the count.
        QVERIFY(!IsStartupRemind(QStringLiteral(" A01")));

        QCOMPARE(PopupStyleOf(1), PopupStyle::Plain);
        QCOMPARE(PopupStyleOf(2), PopupStyle::Picture);
        QCOMPARE(PopupStyleOf(3), PopupStyle::Drawn);
        // Values on either side of the range 1 to 3 fall back to Plain.
        QCOMPARE(PopupStyleOf(0), PopupStyle::Plain);
        QCOMPARE(PopupStyleOf(4), PopupStyle::Plain);

        const QList<WorkTypeEntry>& work = WorkTypeEntries();
        // Checking the size first stops the test before the loop could index past the six expected
        // keys and captions.
        QCOMPARE(work.size(), 6);
        const QStringList keys = {"None", "ScreenCare", "File", "Closeme", "Reset", "Close"};
        const QStringList captions = {"无操作",     "屏幕保护",       "打开文件",
                                      "关闭本程序", "重新启动计算机", "关机"};
        for (int i = 0; i < work.size(); ++i) {
            // Each entry's value must equal its index, so reordering the table would change what a
            // WorkType number means.
            QCOMPARE(work[i].value, qint16(i));
            QCOMPARE(work[i].key, keys[i]);
            QCOMPARE(work[i].caption, captions[i]);
        }
        // Captions are separate from the labels checked in typeCodes: kind A has a different text
        // in each.
        QCOMPARE(RemindKindCaption(QLatin1Char('A')), QStringLiteral("启动时执行"));
        QCOMPARE(RemindKindCaption(QLatin1Char(' ')), QStringLiteral("执行一次"));
        QCOMPARE(RemindKindDefaultCount(QLatin1Char('M')), 12);
        QCOMPARE(RemindKindDefaultCount(QLatin1Char('Y')), 10);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReminds)
#include "test_reminds.moc"
