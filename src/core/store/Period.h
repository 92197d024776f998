#pragma once

#include <QDate>

// The calendar periods that lists and queries cover, the one kind every layer uses. A week runs from Sunday
// to Saturday. The values are those of the older integer form (1 the day, 2 the week, 3 the month).
enum class PeriodKind { Day = 1, Week = 2, Month = 3, Year = 4 };

// The days [first, next) of the period of `kind` that holds `day`; both invalid for an invalid day.
struct DatePeriod {
    QDate first;
    QDate next;
};

DatePeriod PeriodOf(const QDate& day, PeriodKind kind);

// The Sunday that begins the week of `day`.
QDate WeekStart(const QDate& day);
