/*
 * Covers how a memo is kept in the database: its text on one line with bars for line breaks, and
 * its window placement as one string of four six-character fields. Most tests convert in one
 * direction and back, or compare with a fixed table row. Two rules run through the file: a memo of
 * one character or less counts as empty, and damaged placement strings yield numbers and never
 * fail. The functions are called directly, without a database or window.
 */
#include "memo/MemoStore.h"

#include <QtTest>

class TestMemoStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textRoundTrip_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("back");
        QTest::newRow("two lines") << "买牛奶\n交电费"
                                   << "买牛奶|交电费"
                                   << "买牛奶\n交电费";
        // All three kinds of line break become one bar, and a bar typed by the user looks the
        // same. On the way back b|c is therefore two lines; that loss is part of the format.
        QTest::newRow("CR LF and a typed bar") << "a\r\nb|c\rd\n"
                                               << "a|b|c|d|"
                                               << "a\nb\nc\nd\n";
        // Leading and trailing line breaks are content and must not be trimmed away.
        QTest::newRow("blank lines kept") << "\n\nx\n\n"
                                          << "||x||"
                                          << "\n\nx\n\n";
    }
    void textRoundTrip() {
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(QString, back);
        QCOMPARE(MemoTextToStore(shown), stored);
        QCOMPARE(MemoTextFromStore(stored), back);
    }

    void opensOnlyWithMoreThanOneCharacter_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one character in blanks") << "   x  " << false;
        // Four bytes in UTF-8 and two UTF-16 units, yet one character. A plain length check on the
        // string would get 2 and open the memo.
        QTest::newRow("one emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << false;
        QTest::newRow("one line break") << "|" << false;
        QTest::newRow("two characters") << "ab" << true;
        QTest::newRow("two characters in blanks") << " a b " << true;
    }
    void opensOnlyWithMoreThanOneCharacter() {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        QCOMPARE(MemoOpensAtLoad(stored), opens);
        // Both functions must follow the same rule: whatever does not open at load also reads back
        // as empty text, so a lone x in blanks is not shown.
        QCOMPARE(MemoTextFromStore(stored).isEmpty(), !opens);
    }

    void megabyteOfTextIsKeptWhole() {
        QString text;
        // Each line takes about 22 bytes in UTF-8, so 60000 of them pass one million bytes.
        for (int i = 0; i < 60000; ++i)
            text += QStringLiteral("第%1行 some text\n").arg(i);
        QVERIFY(text.toUtf8().size() > 1000000);
        const QString stored = MemoTextToStore(text);
        // One real line break left in the stored form would mean that the replacement stopped
        // part-way.
        QVERIFY(!stored.contains(QLatin1Char('\n')));
        QCOMPARE(MemoTextFromStore(stored), text);
    }

    void placement_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::addColumn<bool>("tooSmall");
        QTest::newRow("usual") << "001500003000006000004500" << 1500LL << 3000LL << 6000LL << 4500LL << false;
        QTest::newRow("empty") << "" << 0LL << 0LL << 0LL << 0LL << true;
        QTest::newRow("abc") << "abc" << 0LL << 0LL << 0LL << 0LL << true;
        // Ten characters split into 001500 and 0030, giving 1500 and 30. Fields past the end count
        // as 0.
        QTest::newRow("short") << "0015000030" << 1500LL << 30LL << 0LL << 0LL << true;
        // As written for a window at left -300: every field after the sign slides one place.
        QTest::newRow("negative left")
            << "-000300003000006000004500" << -30LL << 300LL << 600LL << 450LL << true;
        // The first field is 0015x0. Reading stops at the x and keeps 15, and the later fields are
        // not shifted, since they are cut by position.
        QTest::newRow("trailing junk in a field")
            << "0015x0003000006000004500" << 15LL << 3000LL << 6000LL << 4500LL << false;
        QTest::newRow("side below 200")
            << "001500003000000199004500" << 1500LL << 3000LL << 199LL << 4500LL << true;
    }
    void placement() {
        QFETCH(QString, stored);
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        QFETCH(bool, tooSmall);
        const MemoPlacement placement = ParseMemoPlacement(stored);
        QCOMPARE(placement, (MemoPlacement{left, top, width, height}));
        QCOMPARE(MemoPlacementTooSmall(placement), tooSmall);
    }

    void placementFormat() {
        QCOMPARE(FormatMemoPlacement({1500, 3000, 7500, 4500}), QStringLiteral("001500003000007500004500"));
        // Six is a minimum width. The sign adds a seventh character to -300, and 1234567 needs
        // seven digits, so this string of 26 characters no longer splits into the same four
        // values.
        QCOMPARE(FormatMemoPlacement({-300, 15, 1234567, 4500}),
                 QStringLiteral("-0003000000151234567004500"));
        QCOMPARE(ParseMemoPlacement(FormatMemoPlacement(FallbackMemoPlacement())), FallbackMemoPlacement());
        QCOMPARE(FallbackMemoPlacement(), (MemoPlacement{200, 200, 500, 500}));
    }

    void twips() {
        // There are 1440 twips to an inch: 100 pixels at 96 dpi are 100 * 1440 / 96 = 1500, and at
        // 192 dpi half of that. 500 twips are 33.3 pixels, which gives 33.
        QCOMPARE(PixelsToTwips(100, 96), 1500LL);
        QCOMPARE(TwipsToPixels(1500, 96), 100LL);
        QCOMPARE(PixelsToTwips(100, 192), 750LL);
        QCOMPARE(TwipsToPixels(500, 96), 33LL);
    }
};

QTEST_GUILESS_MAIN(TestMemoStore)
#include "test_memostore.moc"
