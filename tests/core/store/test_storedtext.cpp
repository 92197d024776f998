/*
 * Checks the text forms of days and times, the two readers of 16-bit numbers and the trimming of
 * spaces, each by a direct call whose result is compared. The two _data slots fill the rows that
 * the slot of the same name fetches, so a new case is a new row and needs no new code. The date
 * and time rows carry no expected text: Qt's own toString on the same values supplies it.
 */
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
        // The first year that outgrows the four places of yyyy: whatever Qt prints for it must
        // come out of the hand-written form too.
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
        // One invalid half empties the whole text: a valid 01:00 without a day does not come out
        // alone.
        QCOMPARE(StoredDayTime(QDate(), QTime(1, 0)), QString());
        QCOMPARE(StoredDayTime(QDate(2009, 1, 1), QTime()), QString());
    }

    // The two rules for numbers in text: the lenient one reads the leading number as far as it goes, the
    // strict one the whole text or nothing. Both round half to even.
    void numbersByTheirRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lenient");
        QTest::addColumn<QVariant>("strict"); // null: none
        QTest::newRow("whole") << QStringLiteral("12") << 12 << QVariant(12);
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7 << QVariant(7);
        QTest::newRow("trailing letters") << QStringLiteral("12abc") << 12 << QVariant();
        QTest::newRow("fraction, negative") << QStringLiteral(" -3.6") << -4 << QVariant(-4);
        QTest::newRow("half to even") << QStringLiteral("2.5") << 2 << QVariant(2);
        QTest::newRow("empty") << QString() << 0 << QVariant();
        QTest::newRow("no number") << QStringLiteral("abc") << 0 << QVariant();
        // Out of range is where the two rules part: the lenient reader stops at 32767, the largest
        // qint16, while the strict one gives no number at all.
        QTest::newRow("beyond 16 bits") << QStringLiteral("40000") << 32767 << QVariant();
    }
    void numbersByTheirRule() {
        QFETCH(QString, text);
        QFETCH(int, lenient);
        QFETCH(QVariant, strict);
        QCOMPARE(int(LenientInt16(text)), lenient);
        const std::optional<qint16> read = StrictInt16(text);
        // A null QVariant in the strict column stands for an empty optional. Presence is compared
        // first, and the value only where there is one.
        QCOMPARE(read.has_value(), !strict.isNull());
        if (read)
            QCOMPARE(int(*read), strict.toInt());
    }

    void onlyOrdinarySpacesAreTrimmed() {
        QCOMPARE(TrimOrdinarySpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
        QCOMPARE(TrimOrdinarySpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
        QCOMPARE(TrimOrdinarySpaces(QStringLiteral("   ")), QString());
    }
};

QTEST_APPLESS_MAIN(TestStoredText)
#include "test_storedtext.moc"
