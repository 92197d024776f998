#pragma once

#include "reminders/cReminds.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

// Today's list, gReminds, is replaced and edited here and nowhere else (tests/layering checks it): the
// windows and the scheduler change the store, then tell this module.
//
// What the user and the scheduler do to a reminder lives in its record only: a snooze (RemindTime with a day,
// IsNowShow 0), the shown mark (IsNowShow -1), an answer not yet stored. Every load therefore matches the
// fresh rows to the records already held, by RemindID, and keeps for each row that is still stored:
// - the record itself, so the tick and an open pop-up hold the same one;
// - a snooze not yet fired, also for a row of another day (snoozed across midnight);
// - the shown mark and a late firing, so a reload in the minute a reminder fired does not fire it again.
// A row whose stored day or time of day changed since the last load is the user's new word: its record
// takes the new time and loses the snooze and the shown mark. A record whose row is gone leaves the list;
// a pop-up that still holds it changes only that record.

// The day gReminds holds; invalid until the first load.
QDate TodayRemindsDay();

// Reads the day's reminders from the store into gReminds, keeping what was done to them (above). The day is
// today, or the day already held when the clock stands before it (a clock set back does not bring back a
// day that is over). When today is after the held day, this is StartTodayRemindsDay. False with a
// description when the query fails; gReminds then stays as it was. Rows that cannot be read are left out
// and listed in one message.
bool LoadTodayReminds(QString* error = nullptr);

// The day change: reads `day`'s reminders. A snooze into `day` or later lives on; a shown mark and an answer
// of the day before do not (a row that recurs until a date fires again). The day only moves forward: a day
// that is not after the held one changes nothing. False with a description when the query fails; the old
// records then stay, held for `day`, so the failure is met once.
bool StartTodayRemindsDay(const QDate& day, QString* error = nullptr);

// Takes a deleted row's record out of gReminds. A record that is not in the list is no error.
void RemoveTodayRemind(const QString& remindID);

// A pop-up's snooze: the record fires again at `at`. A record that the list no longer holds (its day ended
// while the pop-up was open) comes back into it while its row is still stored; a deleted row's record stays
// out, and the snooze changes nothing but that record.
void SnoozeTodayRemind(const cRemindRef& remind, const QDateTime& at);

// A pop-up's "知道了": the reminder is dealt with, in its record and in its row, so that a restart does not
// list it as missed. A row that is gone, or a reminder that no row stands for, changes only the record. False
// with a description when the store refused (the record is marked all the same: the pop-up was answered).
bool AnswerTodayRemind(const cRemindRef& remind, QString* error = nullptr);

// The store took a new IsDoRemind for the row: its record shows it too. A record not in the list is no error.
void MarkTodayRemind(const QString& remindID, qint16 isDoRemind);

// Keeps a reminder that no row stands for (a holiday's announcement) with today's, so that a snooze brings it
// back like any other. It lives until the day changes, or past it while its snooze is pending.
void AddUnstoredRemind(const cRemindRef& remind);

// Empties gReminds and forgets its day: the next load starts afresh.
void ClearTodayReminds();

// Called after every change of gReminds made here (a load, a removal, a snooze, a mark, an addition): the
// scheduler sleeps until the next due minute and must hear of one that is sooner. Empty: nobody listens.
void SetTodayRemindsChanged(std::function<void()> changed);
