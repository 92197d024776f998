#pragma once

#include "reminders/cReminds.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// What the schedule grid shows, worked out without a window.
//
// The day page has four rows per hour (96 in all); a reminder takes the first free row of its hour, in list
// order, and a fifth one within the same hour is left out. The month page is six weeks of seven days,
// Sunday first.
namespace DayGrid {

inline constexpr int kRows = 96;
inline constexpr int kRowsPerHour = 4;
inline constexpr int kWeeks = 6;
inline constexpr int kMaxTextLength = 40; // longer texts are cut to 37 characters and "..."

// The hour label of a row: "HH:00" of the row's hour.
QString HourLabel(int row);
// The hour a row belongs to.
inline int HourOfRow(int row) {
    return row / kRowsPerHour;
}

// "HH:mm" of the reminder's time, one space and its text. A text longer than 40 characters keeps its first
// 37 and gets "...". Characters are counted as the reader sees them, so an emoji is never cut in half.
QString ReminderText(const cRemind& remind);

struct Placed {
    int row = 0;
    cRemindRef remind;
    QString text;
};
// The reminders of the day page, each in its row.
QList<Placed> PlaceDay(const cReminds& reminds);

// The 42 cells of the month page, row by row: the day in each cell, or an invalid date for the cells
// before the first and after the last day of the month.
QList<QDate> MonthDays(const QDate& anyDayOfMonth);

// The text of a month cell: "MM月dd日", then one line per reminder of that day, the latest first.
// Only reminders dated on that very day count (a daily reminder of another year is not this day's).
// Cells without a day are empty. `hasReminder` tells which cells hold a reminder.
QList<QString> MonthTexts(const QList<QDate>& days, const cReminds& reminds,
                          QList<bool>* hasReminder = nullptr);

// The calendar's own words in the month's texts: "休" or "班" after the date of an official day off or
// make-up workday (`official`, LoadOfficialDays of the cells' span), and the lunar day, solar term or
// festival on the line under the date (none outside the years the lunar calendar covers).
void AddCalendarLines(const QList<QDate>& days, const QHash<QDate, bool>& official, QList<QString>* texts);

} // namespace DayGrid
