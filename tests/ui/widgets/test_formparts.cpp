#include "widgets/BuddyLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// One rule for what a screen reader hears of a caption, wherever a form's label comes from.
class TestFormParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionAsSpoken_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("plain") << QStringLiteral("任务名称") << QStringLiteral("任务名称");
        QTest::newRow("mnemonic and colon") << QStringLiteral("密码(&P):") << QStringLiteral("密码(P)");
        QTest::newRow("full-width colon") << QStringLiteral("节日名称：") << QStringLiteral("节日名称");
        QTest::newRow("colon after brackets")
            << QStringLiteral("提前提醒(天):") << QStringLiteral("提前提醒(天)");
        QTest::newRow("doubled ampersand stays one") << QStringLiteral("A&&B") << QStringLiteral("A&B");
        QTest::newRow("colon inside stays") << QStringLiteral("时间 12:00") << QStringLiteral("时间 12:00");
    }
    void captionAsSpoken() {
        QFETCH(QString, caption);
        QFETCH(QString, spoken);
        QCOMPARE(AccessibleCaption(caption), spoken);
    }

    void labelNamesItsBox() {
        QWidget form;
        auto* box = new QLineEdit(&form);
        QLabel* label = BuddyLabel(QStringLiteral("密码(&P):"), box, &form);
        QCOMPARE(label->buddy(), box);
        QCOMPARE(label->text(), QStringLiteral("密码(&P):"));
        QCOMPARE(box->accessibleName(), QStringLiteral("密码(P)"));
    }
};

QTEST_MAIN(TestFormParts)
#include "test_formparts.moc"
