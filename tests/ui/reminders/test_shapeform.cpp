/*
 * Checks how a picture becomes a window's shape. PictureRegion turns the pixels that differ from a
 * key value into a region, and ShapeFormFromPicture gives a window the picture's size and masks it
 * with such a region. Each case writes its picture as rows of digits, and Rects unrolls a region
 * so that single rectangles can be compared in order.
 */
#include "reminders/ShapeForm.h"

#include <QWidget>
#include <QtTest>

namespace {
// A one-byte-per-pixel picture from rows of digits.
QImage Picture(const QStringList& rows) {
    // The first row sets the width, so the list must not be empty and no row may be longer than
    // the first.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 10; ++i)
        palette.append(qRgb(i * 25, i * 25, i * 25));
    // setPixel on an indexed image stores a palette index, so the table must be in place first;
    // digit 3 becomes index 3.
    image.setColorTable(palette);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, uint(rows[y][x].digitValue()));
    return image;
}

QList<QRect> Rects(const QRegion& region) {
    QList<QRect> rects;
    for (const QRect& r : region)
        rects.append(r);
    return rects;
}
} // namespace

class TestShapeForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsPerRow_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("run to the row's end keeps the last pixel")
            << QStringList{"0011"} << 0 << QList<QRect>{QRect(2, 0, 2, 1)};
        QTest::newRow("empty row adds nothing")
            << QStringList{"0110", "0000", "1001"} << 0
            << QList<QRect>{QRect(1, 0, 2, 1), QRect(0, 2, 1, 1), QRect(3, 2, 1, 1)};
        QTest::newRow("all key") << QStringList{"22", "22"} << 2 << QList<QRect>{};
        QTest::newRow("other values are not key")
            << QStringList{"1230"} << 0 << QList<QRect>{QRect(0, 0, 3, 1)};
        // Key 5 cuts columns 0 and 3. Index 0 counts as picture here.
        QTest::newRow("key 5") << QStringList{"5105"} << 5 << QList<QRect>{QRect(1, 0, 2, 1)};
    }
    void runsPerRow() {
        QFETCH(QStringList, rows);
        QFETCH(int, key);
        QFETCH(QList<QRect>, expected);
        QCOMPARE(Rects(PictureRegion(Picture(rows), key)), expected);
    }

    void frameOffsets() {
        // The kept pixel at (1, 0) moves by 4 and 30 to (5, 30).
        QCOMPARE(Rects(PictureRegion(Picture({"0100"}), 0, 4, 30)), QList<QRect>{QRect(5, 30, 1, 1)});
    }

    void keyOneTakesTheTopLeftPixel() {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        const QImage picture = Picture({"3303", "0333"});
        // Key 1 is replaced by the top left pixel's value, 3, which leaves just the two zeros as
        // window.
        int key = 1;
        ShapeFormFromPicture(&form, picture, key);
        QCOMPARE(key, 3);
        QCOMPARE(form.size(), QSize(4, 2));
        QCOMPARE(Rects(form.mask()), (QList<QRect>{QRect(2, 0, 1, 1), QRect(0, 1, 1, 1)}));
    }

    void keyZeroCutsZeroPixels() {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        int key = 0;
        ShapeFormFromPicture(&form, Picture({"0110", "1111"}), key);
        QCOMPARE(key, 0);
        QCOMPARE(form.mask(), QRegion(1, 0, 2, 1) + QRegion(0, 1, 4, 1));
    }

    void missingPictureLeavesTheWindowUnshaped() {
        QWidget form(nullptr, Qt::FramelessWindowHint);
        form.resize(50, 40);
        int key = 1;
        ShapeFormFromPicture(&form, QImage(), key);
        QVERIFY(form.mask().isEmpty());
        QCOMPARE(form.size(), QSize(50, 40));
        QCOMPARE(key, 1);
    }
};

QTEST_MAIN(TestShapeForm)
#include "test_shapeform.moc"
