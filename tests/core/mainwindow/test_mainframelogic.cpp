/*
 * Pins down three parts of the main window logic that need no window: stepping a date, the two
 * help texts and the colour of a to-do row. Qt Test runs steps once for each row of steps_data,
 * while the other two tests stand alone. No state is shared between tests, so they can run in any
 * order.
 */
#include "mainwindow/MainFrameLogic.h"

#include <QtTest>

// Lets the enum be held in a QVariant, which is how Qt Test keeps the cells of a data table.
Q_DECLARE_METATYPE(DateStep)

class TestMainFrameLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A month step lands on the last day when the target month is too short: 31 January 2024 goes
    // to 29 February. Week and day steps are plain day counts across month and year ends.
    void steps_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<DateStep>("step");
        QTest::addColumn<QDate>("to");
        QTest::newRow("31 March, next month")
            << QDate(2009, 3, 31) << DateStep::MonthForward << QDate(2009, 4, 30);
        QTest::newRow("31 March, month back")
            << QDate(2009, 3, 31) << DateStep::MonthBack << QDate(2009, 2, 28);
        QTest::newRow("31 March leap year, month back")
            << QDate(2008, 3, 31) << DateStep::MonthBack << QDate(2008, 2, 29);
        QTest::newRow("31 January, next month")
            << QDate(2024, 1, 31) << DateStep::MonthForward << QDate(2024, 2, 29);
        QTest::newRow("15 December, next month")
            << QDate(2009, 12, 15) << DateStep::MonthForward << QDate(2010, 1, 15);
        QTest::newRow("3 January, week back")
            << QDate(2009, 1, 3) << DateStep::WeekBack << QDate(2008, 12, 27);
        QTest::newRow("28 December, next week")
            << QDate(2009, 12, 28) << DateStep::WeekForward << QDate(2010, 1, 4);
        QTest::newRow("1 March, day back") << QDate(2009, 3, 1) << DateStep::DayBack << QDate(2009, 2, 28);
        QTest::newRow("31 December, next day")
            << QDate(2009, 12, 31) << DateStep::DayForward << QDate(2010, 1, 1);
    }
    void steps() {
        QFETCH(QDate, from);
        QFETCH(DateStep, step);
        QFETCH(QDate, to);
        // The odd seconds would show a step that rounds or resets the time.
        const QTime time(9, 41, 7);
        const QDateTime result = StepDate(QDateTime(from, time), step);
        QCOMPARE(result.date(), to);
        QCOMPARE(result.time(), time); // the time of day stays
    }

    void helpTextJoinsTheThreeTexts() {
        const QStringList lines = MainHelpText().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("    欢迎使用Quillon！")));
        QVERIFY(lines[0].endsWith(QStringLiteral("提醒的图标。")));
        QCOMPARE(lines[1], QStringLiteral("    建议您首先点击“设置”按钮来进行运行方式的设置。"));
        QVERIFY(lines[2].startsWith(QStringLiteral("    在选择一行数据后，")));
        QVERIFY(ToDoHelpText().startsWith(QStringLiteral("    此处最多可输入待处理事务。")));
        QVERIFY(ToDoHelpText().endsWith(QStringLiteral("调整优先次序。")));
    }

    void rowColours() {
        const QList<ToDoColour> expected = {ToDoColour::Red,   ToDoColour::Red,   ToDoColour::Red,
                                            ToDoColour::Blue,  ToDoColour::Blue,  ToDoColour::Blue,
                                            ToDoColour::Black, ToDoColour::Black, ToDoColour::Black,
                                            ToDoColour::Black, ToDoColour::Black, ToDoColour::Black};
        // Rows count from 1 and the list from 0, so row 4 is checked against expected[3], the
        // first Blue.
        for (int row = 1; row <= expected.size(); ++row)
            QCOMPARE(ToDoRowColour(row), expected[row - 1]);
    }
};

QTEST_GUILESS_MAIN(TestMainFrameLogic)
#include "test_mainframelogic.moc"
