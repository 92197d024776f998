#pragma once

#include "tasks/RecordCollection.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Period kinds of a task (column TaskType).
enum TaskKind : qint16 {
    kYearTask = 0,
    kMonthTask = 1,
    kWeekTask = 2,
};

// One planned task: one row of tTask. A fresh record has empty texts, zero numbers and no time
// (an invalid QDateTime, stored as null).
class cTask {
public:
    QString TaskID;       // 17-character identifier made when the task is added; never changed
    qint16 TaskType = 0;  // TaskKind: 0 year, 1 month, 2 week
    QDateTime TaskTime;   // a moment inside the period the task belongs to
    qint16 TaskValue = 0; // importance grade 0..3 (see TaskValueLabel)
    QString TaskName;     // the goal shown under "目标"
    QString TaskContent;  // free remark
    QString TaskPrament;  // category, offered from the remembered list "TaskPrament"
    qint16 DoState = 0;   // 1 done, 0 open
};

// The tasks of one query, in the order they were added to the collection.
using cTasks = RecordCollection<cTask>;

// The editor's labels: "0 紧急重要", "1 重要事务", "2 紧急事务", "3 普通事务"; the empty text outside 0..3.
QString TaskValueLabel(int taskValue);
// The My Affairs window's picture key for a grade: "img0".."img3"; the empty text outside 0..3.
QString TaskValuePictureKey(int taskValue);
// "年任务", "月任务", "周任务"; the empty text for any other kind.
QString TaskKindLabel(int taskType);
