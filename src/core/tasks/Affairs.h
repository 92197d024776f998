#pragma once

#include "reminders/cReminds.h"
#include "store/Period.h"
#include "tasks/Task.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the My Affairs window shows, decided without a window: which tasks and reminders its lists hold,
// the texts of their rows, and the period of its reminder list with the setting that remembers it.

// The period of the reminder list, in its stored form ("ShowCase"): 0 the day, 1 the week, 2 the month.
// Any other number chooses the day; a year is stored as the day.
PeriodKind PeriodFromShowCase(int showCase);
int ShowCaseOf(PeriodKind period);

// The two check boxes of the window.
struct AffairsFilter {
    bool showSeries = false; // "周期性事务": reminders that belong to a series
    bool showDone = false;   // "已完成事务": done tasks and reminders
};

// True when a task list shows the task.
bool ListsTask(const cTask& task, const AffairsFilter& filter);
// True when the reminder list shows the reminder. A series identifier of blanks counts as none.
bool ListsRemind(const cRemind& remind, const AffairsFilter& filter);

// The reminders of the period around `day`: today's shared list when the period is the day and `day` is
// `today` (so the list shows what the scheduler fires), else the store's. None with a description when
// the store cannot read them.
std::optional<cReminds> RemindsForAffairs(const QDate& day, PeriodKind period, const QDate& today,
                                          QString* error = nullptr);

// The rows of the missed list: the reminders not dealt with before `now`, in the store's order.
QList<cRemindRef> MissedRemindsForList(const QDateTime& now);

// "提醒时间" of the reminder list: "MM月dd HH:mm".
QString RemindListTime(const cRemind& remind);
// A row of the missed list: "dd日 HH:mm " and the reminder's text.
QString MissedListText(const cRemind& remind);

// Where a new task or reminder started from the window begins: the main window's day at the present
// hour and minute.
QDateTime NewAffairStart(const QDate& day, const QDateTime& now);
