/*
 * Works out values for the main window without touching a widget: shifted dates, help texts, row
 * colours and picture paths. The functions keep no changing state, so they can be called in any
 * order.
 */
#include "mainwindow/MainFrameLogic.h"

#include "services/ProgramFolder.h"

QDateTime StepDate(const QDateTime& date, DateStep step) {
    // QDate::addMonths already falls back to the month's last day.
    switch (step) {
    case DateStep::MonthBack:
        // The time of day stays. A step back and one forward need not cancel out: 31 March goes to
        // 28 February in a common year, and from there to 28 March.
        return date.addMonths(-1);
    case DateStep::WeekBack:
        return date.addDays(-7);
    case DateStep::DayBack:
        return date.addDays(-1);
    case DateStep::DayForward:
        return date.addDays(1);
    case DateStep::WeekForward:
        return date.addDays(7);
    case DateStep::MonthForward:
        return date.addMonths(1);
    }
    return date;
}

namespace {
const QString kIndent = QStringLiteral("    ");
} // namespace

QString MainHelpText() {
    const QString welcome =
        QStringLiteral("欢迎使用Quillon！当您关闭本窗口时，您可以在任务栏的右下角看到一个提醒的图标。\n");
    const QString setup = QStringLiteral("建议您首先点击“设置”按钮来进行运行方式的设置。");
    const QString keys =
        QStringLiteral("在选择一行数据后，您可以按“Insert”来插入新数据；按“Delete”来删除所选择数据。");
    return kIndent + welcome + kIndent + setup + QLatin1Char('\n') + kIndent + keys;
}

QString ToDoHelpText() {
    return kIndent +
           QStringLiteral("此处最多可输入待处理事务。您可以按“空格键”进行输入、“Delete键”删除所选数据、"
                          "按“回车键”输入下一条数据、按“Ctrl+↑或↓”调整优先次序。");
}

// Rows outside 1 to 6, zero and negative ones included, are black.
ToDoColour ToDoRowColour(int row) {
    if (row >= 1 && row <= 3)
        return ToDoColour::Red;
    if (row >= 4 && row <= 6)
        return ToDoColour::Blue;
    return ToDoColour::Black;
}

QString PhotoFilePath() {
    return DataFolder() + QStringLiteral("/Attain.jpg");
}

QString HelpPicturePath() {
    return ProgramFolder() + QStringLiteral("/Image/Title.jpg");
}
