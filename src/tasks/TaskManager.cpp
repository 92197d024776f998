/*
 * Keeps tasks in tTask and reads them back as cTask records, with values bound as parameters. Add,
 * Update, Del and ChangeState each run one statement and judge it by the row count from Execute.
 * Reading goes through GetTask, which builds its where clause from the parts a cTaskCondition
 * sets; GetTaskData turns a date into the bounds of its year, month or week and calls it. Times
 * are stored as text, and periods are compared as text too.
 */
#include "tasks/TaskManager.h"

#include "store/Database.h"
#include "store/Setup.h"

#include <QStringList>

namespace {
// Fixed width with the largest unit first, so text order is time order: "2024-09-30 23:59:59"
// sorts before "2024-10-01 00:00:00". Writing, reading and the period bounds must all use this one
// format.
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

// Reads one row into a record; false when a value cannot be converted.
bool ReadTask(const QSqlRecord& row, cTask* task) {
    task->TaskID = NullToText(row.value(QStringLiteral("TaskID")));
    task->TaskName = NullToText(row.value(QStringLiteral("TaskName")));
    task->TaskContent = NullToText(row.value(QStringLiteral("TaskContent")));
    const QString time = NullToText(row.value(QStringLiteral("TaskTime")));
    // A null or empty time leaves TaskTime invalid, the counterpart of TimeValue. Only text that
    // does not parse makes the row fail.
    if (!time.isEmpty()) {
        task->TaskTime = QDateTime::fromString(time, kTimeFormat);
        if (!task->TaskTime.isValid())
            return false;
    }
    task->TaskType = TextToInt16(NullToText(row.value(QStringLiteral("TaskType"))));
    task->TaskValue = TextToInt16(NullToText(row.value(QStringLiteral("TaskValue"))));
    task->TaskPrament = NullToText(row.value(QStringLiteral("TaskPrament")));
    task->DoState = TextToInt16(NullToText(row.value(QStringLiteral("DoState"))));
    return true;
}
} // namespace

cTaskCondition cTaskCondition::ById(const QString& id) {
    cTaskCondition condition;
    condition.taskId = id;
    return condition;
}

// `from` is included and `before` is not, so a task at exactly midnight falls in one of two
// adjoining periods, not both.
cTaskCondition cTaskCondition::InPeriod(qint16 taskType, const QDateTime& from, const QDateTime& before) {
    cTaskCondition condition;
    condition.taskType = taskType;
    condition.from = from;
    condition.before = before;
    return condition;
}

// Wednesday 2024-05-15 has day 3 and goes back to Sunday 2024-05-12; a Sunday gives 7 % 7 = 0 and
// stays.
QDate WeekStart(const QDate& date) {
    // dayOfWeek() is 1 for Monday up to 7 for Sunday; the week begins on Sunday.
    return date.addDays(-(date.dayOfWeek() % 7));
}

// Returns the new id, or an empty string when the row was not added. DoState is not among the
// columns, so a new row starts with the table's default for it.
QString cTaskManager::Add(const cTask& task) const {
    const QString id = GetNewID();
    const int rows =
        Execute(QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, "
                               "TaskContent, TaskPrament) values (?, ?, ?, ?, ?, ?, ?)"),
                {id, task.TaskType, TimeValue(task.TaskTime), task.TaskValue, task.TaskName, task.TaskContent,
                 task.TaskPrament});
    return rows == 1 ? id : QString();
}

// Leaves DoState alone; ChangeState writes that. Only a negative row count is a failure here, so
// the id also comes back when no row matched.
QString cTaskManager::Update(const cTask& task) const {
    const int rows =
        Execute(QStringLiteral("update tTask set TaskType = ?, TaskTime = ?, TaskValue = ?, "
                               "TaskName = ?, TaskContent = ?, TaskPrament = ? where TaskID = ?"),
                {task.TaskType, TimeValue(task.TaskTime), task.TaskValue, task.TaskName, task.TaskContent,
                 task.TaskPrament, task.TaskID});
    return rows >= 0 ? task.TaskID : QString();
}

// Unlike Update and ChangeState, this needs at least one row: deleting an unknown id gives false.
bool cTaskManager::Del(const QString& id) const {
    return Execute(QStringLiteral("delete from tTask where TaskID = ?"), {id}) > 0;
}

bool cTaskManager::ChangeState(const QString& id, qint16 state) const {
    return Execute(QStringLiteral("update tTask set DoState = ? where TaskID = ?"), {state, id}) >= 0;
}

cTasks cTaskManager::GetTask(const cTaskCondition& condition) const {
    // Each clause is appended together with its value, because the question marks are filled by
    // position. A condition with nothing set selects every task.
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
    // Comparing a null TaskTime gives null in SQL, not true, so tasks without a time drop out as
    // soon as either bound is set.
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

    cTasks tasks;
    const std::optional<RecordSet> set = Select(statement, values);
    // A failed query gives the same empty list as a query that matches nothing.
    if (!set)
        return tasks;
    for (const QSqlRecord& row : set->rows) {
        auto task = std::make_shared<cTask>();
        // A row that cannot be read ends the list; the tasks before it are still returned.
        if (!ReadTask(row, task.get()))
            break;
        tasks.Add(task);
    }
    return tasks;
}

// `kind` chooses the length of the period and is also the TaskType searched for. For kMonthTask,
// 2024-02-15 gives 2024-02-01 up to but not including 2024-03-01. An invalid date or another kind
// gives an empty list.
cTasks cTaskManager::GetTaskData(qint16 kind, const QDate& date) const {
    if (!date.isValid())
        return cTasks();
    QDate first;
    QDate after;
    switch (kind) {
    case kYearTask:
        first = QDate(date.year(), 1, 1);
        after = first.addYears(1);
        break;
    case kMonthTask:
        first = QDate(date.year(), date.month(), 1);
        after = first.addMonths(1);
        break;
    case kWeekTask:
        // A week may cross a year: 2024-12-31 gives 2024-12-29 up to 2025-01-05.
        first = WeekStart(date);
        after = first.addDays(7);
        break;
    default:
        return cTasks();
    }
    return GetTask(cTaskCondition::InPeriod(kind, Midnight(first), Midnight(after)));
}
