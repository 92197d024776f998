#include "tasks/TaskManager.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/Setup.h"
#include "store/StoredText.h"

#include <QByteArrayView>
#include <QStringList>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {
QVariant TimeValue(const QDateTime& time) {
    // A task without a time is stored as null, so it belongs to no period.
    if (!time.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return StoredDayTime(time.date(), time.time());
}

// Midnight of a day as a wall-clock value. UTC has no clock changes, so midnight always exists and the
// text is "yyyy-MM-dd 00:00:00", comparable with the stored local times.
QDateTime Midnight(const QDate& day) {
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// The local time zone of one read. A date and time made in local time asks the C library to read the
// zone anew each time (a stat of the zone file per row); one zone object per read reads it once, and the
// values hold the same wall-clock day and time. Local time itself where the zone cannot be told.
class LocalZone {
public:
    LocalZone() : zone_(QTimeZone::systemTimeZone()) {}
    QDateTime At(const QDate& date, const QTime& time) const {
        return zone_.isValid() ? QDateTime(date, time, zone_) : QDateTime(date, time);
    }

private:
    QTimeZone zone_;
};

// "yyyy-MM-dd HH:mm:ss" read by position: QDateTime::fromString is ten times slower, and a list reads
// one time per row.
QDateTime ParseTime(QByteArrayView text, const LocalZone& zone) {
    static constexpr int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    if (text.size() != 19 || text.at(4) != '-' || text.at(7) != '-' || text.at(10) != ' ' ||
        text.at(13) != ':' || text.at(16) != ':')
        return QDateTime();
    for (int i : kDigits) {
        if (text.at(i) < '0' || text.at(i) > '9')
            return QDateTime();
    }
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + (text.at(i) - '0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return zone.At(date, time);
}

// The columns GetTask selects, in this order.
enum Column { kId, kType, kTime, kValue, kName, kContent, kPrament, kState };

QString Text(sqlite3_stmt* row, int column) {
    return ColumnText(ColumnBytes(row, column));
}

// The column as LenientInt16 reads its text: null is 0, whole numbers are limited to the 16-bit range.
qint16 Int16(sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return qint16(std::clamp<qint64>(sqlite3_column_int64(row, column),
                                         std::numeric_limits<qint16>::min(),
                                         std::numeric_limits<qint16>::max()));
    default:
        return LenientInt16(Text(row, column));
    }
}

// Reads the current row into a record; false when the time cannot be converted.
bool ReadTask(sqlite3_stmt* row, const LocalZone& zone, cTask* task) {
    task->TaskID = Text(row, kId);
    task->TaskName = Text(row, kName);
    task->TaskContent = Text(row, kContent);
    const QByteArrayView time = ColumnBytes(row, kTime);
    if (!time.isEmpty()) {
        task->TaskTime = ParseTime(time, zone);
        if (!task->TaskTime.isValid())
            return false;
    }
    task->TaskType = Int16(row, kType);
    task->TaskValue = Int16(row, kValue);
    task->TaskPrament = Text(row, kPrament);
    task->DoState = Int16(row, kState);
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
    // An identifier another Quillon took after the largest stored one was read is passed on the next try.
    for (int attempt = 0; attempt <= kNewIDRetries; ++attempt) {
        const QStringList ids = GetNewRowIDs(QStringLiteral("tTask"), QStringLiteral("TaskID"), 1);
        if (ids.isEmpty())
            return QString();
        const QString& id = ids.constFirst();
        const int rows =
            Execute(QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, "
                                   "TaskContent, TaskPrament, UID) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, task.TaskType, TimeValue(task.TaskTime), task.TaskValue, task.TaskName,
                     task.TaskContent, task.TaskPrament, NewCalendarUid()});
        if (rows == 1)
            return id;
        if (!RowIDExists(QStringLiteral("tTask"), QStringLiteral("TaskID"), id))
            return QString();
    }
    return QString();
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
        values.append(StoredDayTime(condition.from.date(), condition.from.time()));
    }
    if (condition.before.isValid()) {
        where.append(QStringLiteral("TaskTime < ?"));
        values.append(StoredDayTime(condition.before.date(), condition.before.time()));
    }
    QString statement = QStringLiteral("select TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, "
                                       "TaskPrament, DoState from tTask");
    if (!where.isEmpty())
        statement += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // The row id grows with every insert and an update keeps it: this is the order of adding.
    statement += QStringLiteral(" order by rowid");

    // Read row by row by position: a list of the week is read often, and whole records cost more.
    cTasks tasks;
    sqlite3_stmt* rows = PreparedStatement(statement, values);
    if (rows == nullptr)
        return tasks;
    const LocalZone zone;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        auto task = std::make_shared<cTask>();
        if (!ReadTask(rows, zone, task.get())) {
            if (skipped)
                skipped->append(QStringLiteral("任务记录 %1 的 TaskTime 无法读取：“%2”不是日期和时间")
                                    .arg(task->TaskID, Text(rows, kTime)));
            continue;
        }
        tasks.Add(task);
    }
    sqlite3_reset(rows);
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
