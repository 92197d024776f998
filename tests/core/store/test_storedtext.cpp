#include "store/StoredText.h"

#include <QtTest>

// The hand-written forms must give what Qt's formatting gives, since stored rows and bound values are
// compared as text.
class TestStoredText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsQtFormatting_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::newRow("ordinary") << QDate(2009, 3, 15) << QTime(14, 30, 5);
        QTest::newRow("single digits") << QDate(2024, 1, 2) << QTime(3, 4, 5);
        QTest::newRow("end of a year") << QDate(1999, 12, 31) << QTime(23, 59, 59);
        QTest::newRow("year 5") << QDate(5, 6, 7) << QTime(0, 0);
        QTest::newRow("year 0 is no year; 1 BC") << QDate(-1, 1, 1) << QTime(12, 0);
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << QTime(8, 9, 10);
        QTest::newRow("year 10000") << QDate(10000, 1, 1) << QTime(8, 9, 10);
        QTest::newRow("milliseconds dropped") << QDate(2009, 3, 15) << QTime(1, 2, 3, 999);
    }
    void sameTextAsQtFormatting() {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QCOMPARE(StoredDay(day), day.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(StoredMinute(time), time.toString(QStringLiteral("HH:mm")));
        QCOMPARE(StoredDayTime(day, time), day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                               time.toString(QStringLiteral("HH:mm:ss")));
    }

    void invalidPartsGiveTheEmptyText() {
        QCOMPARE(StoredDay(QDate()), QString());
        QCOMPARE(StoredMinute(QTime()), QString());
        QCOMPARE(StoredDayTime(QDate(), QTime(1, 0)), QString());
        QCOMPARE(StoredDayTime(QDate(2009, 1, 1), QTime()), QString());
    }
};

QTEST_APPLESS_MAIN(TestStoredText)
#include "test_storedtext.moc"
