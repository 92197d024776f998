/*
 * Checks the property bag's handling of names, order and defaults, and the conversions that turn
 * stored values into numbers, booleans and fonts. The conversions return an empty optional for a
 * value they refuse, so a caller can tell a refusal from a real 0 or false. The number and boolean
 * checks run once for each row of their tables.
 */
#include "OrvPropertyBag.h"

#include <QtTest>

class TestPropertyBag : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesIgnoreCaseAndKeepWritingOrder() {
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("确定"));
        bag.WriteProperty(QStringLiteral("Font"), QStringLiteral("Serif,12,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"));
        bag.WriteProperty(QStringLiteral("CAPTION"), QStringLiteral("取消")); // replaces in place
        // The third write finds the first entry despite its capitals: the entry keeps its place
        // and first spelling, and takes the new value.
        QCOMPARE(bag.Names(), (QStringList{"Caption", "Font"}));
        QCOMPARE(bag.ReadProperty(QStringLiteral("caption")).toString(), QStringLiteral("取消"));
        QVERIFY(bag.Contains(QStringLiteral("fOnT")));
        // A name that was not written gives back the default passed in.
        QCOMPARE(bag.ReadProperty(QStringLiteral("State"), 7).toInt(), 7);
    }

    void defaultsAreNotStored() {
        PropertyBag bag;
        // The third argument is the default. False differs from it, so the entry is stored.
        bag.WriteProperty(QStringLiteral("Enabled"), false, true);
        QVERIFY(bag.Contains(QStringLiteral("Enabled")));
        bag.WriteProperty(QStringLiteral("enabled"), true, true); // back to the default: the entry goes
        QCOMPARE(bag.Count(), 0);
        QCOMPARE(bag.ReadProperty(QStringLiteral("Enabled"), true).toBool(), true);
    }

    void int32Readings_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("expected");
        QTest::newRow("int") << QVariant(1) << true << 1;
        QTest::newRow("negative") << QVariant(-3) << true << -3;
        QTest::newRow("whole double") << QVariant(2.0) << true << 2;
        QTest::newRow("text") << QVariant(QStringLiteral(" 12 ")) << true << 12;
        // Refused rather than rounded. The 0 in the refused rows is a filler that is not compared.
        QTest::newRow("fraction") << QVariant(0.5) << false << 0;
        // Above 2147483647, the largest 32-bit value.
        QTest::newRow("too large") << QVariant(qint64(3000000000LL)) << false << 0;
        QTest::newRow("word") << QVariant(QStringLiteral("one")) << false << 0;
        // Refused although QVariant itself would convert true to 1.
        QTest::newRow("bool") << QVariant(true) << false << 0;
        QTest::newRow("nothing") << QVariant() << false << 0;
    }
    void int32Readings() {
        QFETCH(QVariant, value);
        QFETCH(bool, valid);
        QFETCH(int, expected);
        const std::optional<qint32> n = OrvValue::ToInt32(value);
        QCOMPARE(n.has_value(), valid);
        if (valid)
            QCOMPARE(*n, expected);
    }

    void boolReadings_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1: not a boolean
        QTest::newRow("true") << QVariant(true) << 1;
        QTest::newRow("-1") << QVariant(-1) << 1;
        QTest::newRow("0") << QVariant(0) << 0;
        QTest::newRow("False text") << QVariant(QStringLiteral("False")) << 0;
        QTest::newRow("word") << QVariant(QStringLiteral("yes please")) << -1;
        // A double is refused here even when whole, while ToInt32 takes 2.0.
        QTest::newRow("double") << QVariant(1.0) << -1;
    }
    void boolReadings() {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const std::optional<bool> b = OrvValue::ToBool(value);
        // Folds three outcomes into one number, so a refused value cannot pass for false.
        QCOMPARE(b.has_value() ? int(*b) : -1, expected);
    }

    void fontReadings() {
        QFont font(QStringLiteral("Serif"), 13);
        QCOMPARE(OrvValue::ToFont(font), std::optional<QFont>(font));
        QCOMPARE(OrvValue::ToFont(font.toString())->pointSize(), 13);
        QVERIFY(!OrvValue::ToFont(QString()).has_value());
        // A bare number is not taken as a point size.
        QVERIFY(!OrvValue::ToFont(13).has_value());
    }
};

QTEST_MAIN(TestPropertyBag)
#include "test_propertybag.moc"
