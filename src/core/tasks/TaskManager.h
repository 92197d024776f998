#pragma once

#include "store/Period.h"
#include "tasks/Task.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Which rows of tTask GetTask reads. Every part that is set must hold; an empty condition reads every task.
// Callers build it from values, never from statement text.
struct cTaskCondition {
    std::optional<QString> taskId;  // TaskID equals
    std::optional<qint16> taskType; // TaskType equals
    // Bounds compare as wall-clock text "yyyy-MM-dd HH:mm:ss", the form TaskTime is stored in.
    QDateTime from;   // when valid: TaskTime >= from
    QDateTime before; // when valid: TaskTime < before

    static cTaskCondition ById(const QString& id);
    // The tasks of one kind whose TaskTime lies in [from, before).
    static cTaskCondition InPeriod(qint16 taskType, const QDateTime& from, const QDateTime& before);
};

// The task store on the shared connection. It keeps no state: make one for each use.
// No operation shows a message; failures are reported through the results only.
class cTaskManager {
public:
    // Inserts a row with a new identifier (DoState starts at 0) and returns the identifier,
    // or the empty text when nothing was inserted.
    QString Add(const cTask& task) const;

    // Rewrites TaskType, TaskTime, TaskValue, TaskName, TaskContent and TaskPrament of the row of
    // task.TaskID (DoState and TaskID stay). Returns task.TaskID, also when no row matched,
    // or the empty text when the statement failed.
    QString Update(const cTask& task) const;

    // Deletes the row of `id`. True only when a row was deleted.
    bool Del(const QString& id) const;

    // Sets DoState of the row of `id`. True when the statement ran, whether or not a row matched.
    bool ChangeState(const QString& id, qint16 state) const;

    // The tasks that satisfy the condition, in the order they were added; empty when the query fails.
    // A row whose TaskTime is not a date and time is left out (and left as it is in the table), with one
    // line naming it appended to `skipped` (which may be null; ReportSkippedRows shows the lines).
    cTasks GetTask(const cTaskCondition& condition, QStringList* skipped = nullptr) const;

    // The tasks of one kind in the period of that kind that holds `date` (its time of day is ignored):
    // kind 0 the calendar year, 1 the calendar month, 2 the week from Sunday to Saturday.
    // Any other kind, or an invalid date, gives an empty collection. Unreadable rows as with GetTask.
    cTasks GetTaskData(qint16 kind, const QDate& date, QStringList* skipped = nullptr) const;
    cTasks GetTaskData(qint16 kind, const QDateTime& date, QStringList* skipped = nullptr) const {
        return GetTaskData(kind, date.date(), skipped);
    }
};
