/*
 * Checks how reminders are laid out: on a day's rows, four to the hour, and on a month's 42 cells,
 * seven to the week. MonthDays gives the dates of the cells and MonthTexts takes that list back
 * together with the reminders, so both share the same cell numbers. The lists of reminders are
 * built by hand, and no database is opened.
 */
#include "calendar/DayGrid.h"

#include <QtTest>

namespace {
// Ids count up from "1" in list order. The result of FromText is dereferenced at once, so the
// times must be ones it can read.
cReminds Reminds(const QList<QPair<QString, QString>>& timesAndTexts, const QDate& day = QDate(2009, 3, 15)) {
    cReminds list;
    int id = 0;
    for (const auto& [time, text] : timesAndTexts) {
        list.Add(QString::number(++id), QStringLiteral("X"), *cMoment::FromText(time), cMoment::Day(day),
                 text, 1, 0, 0, QString(), QString(), 0, 0, 0, QString(), QString(), QString());
    }
    return list;
}
} // namespace

class TestDayGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hourLabels() {
        // An hour has four rows, so the hour is the row divided by 4: 35 / 4 is 8 and 36 / 4 is 9.
        // The 96 rows of a day end at 95.
        QCOMPARE(DayGrid::HourLabel(0), QStringLiteral("00:00"));
        QCOMPARE(DayGrid::HourLabel(32), QStringLiteral("08:00"));
        QCOMPARE(DayGrid::HourLabel(35), QStringLiteral("08:00"));
        QCOMPARE(DayGrid::HourLabel(36), QStringLiteral("09:00"));
        QCOMPARE(DayGrid::HourLabel(95), QStringLiteral("23:00"));
    }

    void reminderText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString forty(40, QLatin1Char('x'));
        QTest::newRow("40 whole") << forty << QStringLiteral("08:20 ") + forty;
        // Up to 40 characters are shown whole; a longer text keeps 37 and gets three dots, which
        // makes 40 again. The time in front is not counted.
        QTest::newRow("41 cut to 37")
            << forty + QLatin1Char('y')
            << QStringLiteral("08:20 ") + QString(37, QLatin1Char('x')) + QStringLiteral("...");
        QTest::newRow("empty") << QString() << QStringLiteral("08:20 ");
        const QString chinese = QString(41, QChar(0x4F1A));
        QTest::newRow("chinese 41") << chinese
                                    << QStringLiteral("08:20 ") + QString(37, QChar(0x4F1A)) +
                                           QStringLiteral("...");
        // 40 emoji are 80 UTF-16 units but 40 characters: shown whole; 41 are cut between two of them.
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("emoji 40") << smile.repeated(40) << QStringLiteral("08:20 ") + smile.repeated(40);
        QTest::newRow("emoji 41") << smile.repeated(41)
                                  << QStringLiteral("08:20 ") + smile.repeated(37) + QStringLiteral("...");
    }
    void reminderText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        cRemind remind;
        remind.RemindTime = cMoment::TimeOfDay(QTime(8, 20));
        remind.RemindText = text;
        QCOMPARE(DayGrid::ReminderText(remind), shown);
    }

    void placeDay() {
        const cReminds list = Reminds({{QStringLiteral("08:00"), QStringLiteral("a")},
                                       {QStringLiteral("08:20"), QStringLiteral("b")},
                                       {QStringLiteral("08:30"), QStringLiteral("c")},
                                       {QStringLiteral("08:40"), QStringLiteral("d")},
                                       {QStringLiteral("08:50"), QStringLiteral("fifth")},
                                       {QStringLiteral("09:10"), QStringLiteral("e")},
                                       {QStringLiteral("23:30"), QStringLiteral("late")}});
        const QList<DayGrid::Placed> placed = DayGrid::PlaceDay(list);
        QStringList cells;
        for (const DayGrid::Placed& cell : placed)
            cells.append(QStringLiteral("%1=%2").arg(cell.row).arg(cell.text));
        // The rows of an hour are filled in turn and do not stand for quarters: 08:20 takes row 33
        // as the second of its hour, and 23:30 takes 92 = 23 * 4 as the first. The fifth reminder
        // from 08:00 on finds no row left in its hour and is not placed, while 09:10 starts again
        // at 36.
        QCOMPARE(cells, QStringList({QStringLiteral("32=08:00 a"), QStringLiteral("33=08:20 b"),
                                     QStringLiteral("34=08:30 c"), QStringLiteral("35=08:40 d"),
                                     QStringLiteral("36=09:10 e"), QStringLiteral("92=23:30 late")}));
        QCOMPARE(placed.first().remind->RemindID, QStringLiteral("1"));
    }

    void placeDaySnoozedTimeUsesItsTimeOfDay() {
        cReminds list;
        list.Add(QStringLiteral("1"), QStringLiteral("X"), cMoment::At(QDate(2009, 3, 15), QTime(14, 40)),
                 cMoment::Day(QDate(2009, 3, 15)), QStringLiteral("snoozed"), 1, 0, 0, QString(), QString(),
                 0, 0, 0, QString(), QString(), QString());
        const QList<DayGrid::Placed> placed = DayGrid::PlaceDay(list);
        QCOMPARE(placed.size(), 1);
        // Only the time of day counts, though the moment also holds a date: 14 * 4 = 56.
        QCOMPARE(placed.first().row, 56);
        QCOMPARE(placed.first().text, QStringLiteral("14:40 snoozed"));
    }

    void monthDays_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("lastCell");
        // August 2009 begins on a Saturday and has 31 days: its last two days lie in the sixth week.
        QTest::newRow("Saturday, 31 days") << QDate(2009, 8, 20) << 6 << 36;
        QTest::newRow("Sunday, 28 days") << QDate(2009, 2, 1) << 0 << 27;
        QTest::newRow("leap February") << QDate(2008, 2, 29) << 5 << 33;
    }
    void monthDays() {
        QFETCH(QDate, month);
        QFETCH(int, firstCell);
        QFETCH(int, lastCell);
        const QList<QDate> days = DayGrid::MonthDays(month);
        QCOMPARE(days.size(), 42);
        for (int cell = 0; cell < 42; ++cell) {
            // Cells before the first and after the last day hold invalid dates, not the days of
            // the neighbouring months.
            if (cell < firstCell || cell > lastCell)
                QVERIFY2(!days.at(cell).isValid(), qPrintable(QString::number(cell)));
            else
                QCOMPARE(days.at(cell), QDate(month.year(), month.month(), 1).addDays(cell - firstCell));
        }
    }

    void monthTextsLatestFirstOnTheirOwnDay() {
        const QList<QDate> days = DayGrid::MonthDays(QDate(2009, 8, 1));
        cReminds list = Reminds({{QStringLiteral("08:00"), QStringLiteral("early")},
                                 {QStringLiteral("20:00"), QStringLiteral("late")}},
                                QDate(2009, 8, 31));
        // A daily reminder dated in another year has the same month and day, but is not this day's.
        list.Add(QStringLiteral("9"), QStringLiteral("D"), cMoment::TimeOfDay(QTime(9, 0)),
                 cMoment::Day(QDate(2010, 8, 30)), QStringLiteral("next year"), 1, 0, 0, QString(), QString(),
                 0, 0, 0, QString(), QString(), QStringLiteral("K9"));
        QList<bool> marked;
        const QList<QString> texts = DayGrid::MonthTexts(days, list, &marked);
        // 31 August is cell 6 + 30 = 36. The text begins with the date, followed by one line for
        // each reminder, the latest time first although the list holds the earlier one first.
        QCOMPARE(texts.at(36), QStringLiteral("08月31日\nlate\nearly"));
        QVERIFY(marked.at(36));
        QCOMPARE(texts.at(35), QStringLiteral("08月30日"));
        QVERIFY(!marked.at(35));
        QCOMPARE(texts.at(6), QStringLiteral("08月01日"));
        // Cells without a day get no heading either.
        QCOMPARE(texts.at(0), QString());
        QCOMPARE(texts.at(41), QString());
    }
};

QTEST_GUILESS_MAIN(TestDayGrid)
#include "test_daygrid.moc"
