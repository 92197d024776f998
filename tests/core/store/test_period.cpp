/*
 * Checks PeriodOf against a table of days. For a day and a kind it must return a half-open range:
 * first is the opening day of the period and next is the day just after its last one. Qt Test runs
 * periods once for each row of periods_data, so another case needs only another row.
 */
#include "store/Period.h"

#include <QtTest>

class TestPeriod : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periods_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("next");
        const auto d = [](int y, int m, int day) { return QDate(y, m, day); };
        QTest::newRow("day") << d(2024, 2, 29) << int(PeriodKind::Day) << d(2024, 2, 29) << d(2024, 3, 1);
        QTest::newRow("week from a Sunday")
            << d(2024, 3, 3) << int(PeriodKind::Week) << d(2024, 3, 3) << d(2024, 3, 10);
        // Weeks begin on Sunday, so Saturday the 9th still belongs to the week that opened on the
        // 3rd, and next is the 10th.
        QTest::newRow("week from a Saturday")
            << d(2024, 3, 9) << int(PeriodKind::Week) << d(2024, 3, 3) << d(2024, 3, 10);
        QTest::newRow("week across the year")
            << d(2025, 1, 2) << int(PeriodKind::Week) << d(2024, 12, 29) << d(2025, 1, 5);
        QTest::newRow("leap February")
            << d(2024, 2, 10) << int(PeriodKind::Month) << d(2024, 2, 1) << d(2024, 3, 1);
        QTest::newRow("December") << d(2023, 12, 31) << int(PeriodKind::Month) << d(2023, 12, 1)
                                  << d(2024, 1, 1);
        QTest::newRow("year") << d(2023, 7, 4) << int(PeriodKind::Year) << d(2023, 1, 1) << d(2024, 1, 1);
        // An invalid day must yield two invalid dates rather than a range around some default.
        QTest::newRow("invalid day") << QDate() << int(PeriodKind::Month) << QDate() << QDate();
    }
    void periods() {
        QFETCH(QDate, day);
        QFETCH(int, kind);
        QFETCH(QDate, first);
        QFETCH(QDate, next);
        const DatePeriod period = PeriodOf(day, PeriodKind(kind));
        QCOMPARE(period.first, first);
        QCOMPARE(period.next, next);
    }
};

QTEST_GUILESS_MAIN(TestPeriod)
#include "test_period.moc"
