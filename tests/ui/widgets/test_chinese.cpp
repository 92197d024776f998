/*
 * Checks that the standard buttons of a QDialogButtonBox carry Chinese captions once the
 * translation is installed.
 */
#include "widgets/ChineseTranslation.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class TestChinese : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt's own buttons speak Chinese even when the desktop's language is another (the tests run in C).
    void qtsOwnButtonsAreChinese() {
        QVERIFY(InstallChineseTranslation());
        // The box is made after the installation, since the captions are looked up when the
        // buttons are created.
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        // The first character is enough: with the mnemonic mark removed, a caption such as "是(Y)"
        // still passes.
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).left(1),
                 QStringLiteral("是"));
        QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')).left(1),
                 QStringLiteral("否"));
        QVERIFY(box.button(QDialogButtonBox::Ok)->text().contains(QStringLiteral("确定")));
    }
};

QTEST_MAIN(TestChinese)
#include "test_chinese.moc"
