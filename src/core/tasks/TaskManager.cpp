#include "tasks/TaskManager.h"

#include "store/Database.h"
#include "store/Setup.h"

#include <QStringList>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QVariant TimeValue(const QDateTime& time) {
    // A task without a time is stored as null, so it belongs to no period.
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return time.toString(kTimeFormat);
}

// Midnight of a day as a wall-clock value. UTC has no clock changes, so midnight always exists and the
// text is "yyyy-MM-dd 00:00:00", comparable with the stored local times.
QDateTime Midnight(const QDate& day) {
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// "yyyy-MM-dd HH:mm:ss" read by position: QDateTime::fromString is ten times slower, and a list reads
// one time per row.
QDateTime ParseTime(const QString& text) {
    static constexpr int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return QDateTime();
    for (int i : kDigits) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return QDateTime();
    }
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text.at(i).unicode() - '0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

// The columns GetTask selects, in this order.
enum Column { kId, kType, kTime, kValue, kName, kContent, kPrament, kState };

// Reads the current row into a record; false when a value cannot be converted.
bool ReadTask(const QSqlQuery& row, cTask* task) {
    task->TaskID = NullToText(row.value(kId));
    task->TaskName = NullToText(row.value(kName));
    task->TaskContent = NullToText(row.value(kContent));
    const QString time = NullToText(row.value(kTime));
    if (!time.isEmpty()) {
        task->TaskTime = ParseTime(time);
        if (!task->TaskTime.isValid())
            return false;
    }
    task->TaskType = TextToInt16(NullToText(row.value(kType)));
    task->TaskValue = TextToInt16(NullToText(row.value(kValue)));
    task->TaskPrament = NullToText(row.value(kPrament));
    task->DoState = TextToInt16(NullToText(row.value(kState)));
    return true;
}
} // namespace

cTaskCondition cTaskCondition::ById(const QString& id) {
    cTaskCondition condition;
    condition.taskId = id;
    return condition;
}

cTaskCondition cTaskCondition::InPeriod(qint16 taskType, const QDateTime& from, const QDateTime& before) {
    cTaskCondition condition;
    condition.taskType = taskType;
    condition.from = from;
    condition.before = before;
    return condition;
}

QString cTaskManager::Add(const cTask& task) const {
    const QString id = GetNewID();
    const int rows =
        Execute(QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, "
                               "TaskContent, TaskPrament) values (?, ?, ?, ?, ?, ?, ?)"),
                {id, task.TaskType, TimeValue(task.TaskTime), task.TaskValue, task.TaskName, task.TaskContent,
                 task.TaskPrament});
    return rows == 1 ? id : QString();
}

QString cTaskManager::Update(const cTask& task) const {
    const int rows =
        Execute(QStringLiteral("update tTask set TaskType = ?, TaskTime = ?, TaskValue = ?, "
                               "TaskName = ?, TaskContent = ?, TaskPrament = ? where TaskID = ?"),
                {task.TaskType, TimeValue(task.TaskTime), task.TaskValue, task.TaskName, task.TaskContent,
                 task.TaskPrament, task.TaskID});
    return rows >= 0 ? task.TaskID : QString();
}

bool cTaskManager::Del(const QString& id) const {
    return Execute(QStringLiteral("delete from tTask where TaskID = ?"), {id}) > 0;
}

bool cTaskManager::ChangeState(const QString& id, qint16 state) const {
    return Execute(QStringLiteral("update tTask set DoState = ? where TaskID = ?"), {state, id}) >= 0;
}

cTasks cTaskManager::GetTask(const cTaskCondition& condition, QStringList* skipped) const {
    QStringList where;
    QVariantList values;
    if (condition.taskId) {
        where.append(QStringLiteral("TaskID = ?"));
        values.append(*condition.taskId);
    }
    if (condition.taskType) {
        where.append(QStringLiteral("TaskType = ?"));
        values.append(*condition.taskType);
    }
    if (condition.from.isValid()) {
        where.append(QStringLiteral("TaskTime >= ?"));
        values.append(condition.from.toString(kTimeFormat));
    }
    if (condition.before.isValid()) {
        where.append(QStringLiteral("TaskTime < ?"));
        values.append(condition.before.toString(kTimeFormat));
    }
    QString statement = QStringLiteral("select TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, "
                                       "TaskPrament, DoState from tTask");
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // The row id grows with every insert and an update keeps it: this is the order of adding.
    statement += QStringLiteral(" order by rowid");

    // Read row by row by position: a list of the week is read often, and whole records cost more.
    cTasks tasks;
    QSqlQuery* rows = PreparedQuery(statement, values);
    if (rows == nullptr)
        return tasks;
    const QSqlQuery& query = *rows;
    while (rows->next()) {
        auto task = std::make_shared<cTask>();
        if (!ReadTask(query, task.get())) {
            if (skipped)
                skipped->append(QStringLiteral("任务记录 %1 的 TaskTime 无法读取：“%2”不是日期和时间")
                                    .arg(task->TaskID, NullToText(query.value(kTime))));
            continue;
        }
        tasks.Add(task);
    }
    rows->finish();
    return tasks;
}

cTasks cTaskManager::GetTaskData(qint16 kind, const QDate& date, QStringList* skipped) const {
    if (!date.isValid())
        return cTasks();
    PeriodKind period;
    switch (kind) {
    case kYearTask:
        period = PeriodKind::Year;
        break;
    case kMonthTask:
        period = PeriodKind::Month;
        break;
    case kWeekTask:
        period = PeriodKind::Week;
        break;
    default:
        return cTasks();
    }
    const DatePeriod days = PeriodOf(date, period);
    return GetTask(cTaskCondition::InPeriod(kind, Midnight(days.first), Midnight(days.next)), skipped);
}
