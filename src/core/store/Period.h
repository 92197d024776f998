#pragma once

#include <QDate>

// The calendar periods that lists and queries cover. A week runs from Sunday to Saturday.
enum class PeriodKind { Day, Week, Month, Year };

// The days [first, next) of the period of `kind` that holds `day`; both invalid for an invalid day.
struct DatePeriod {
    QDate first;
    QDate next;
};

DatePeriod PeriodOf(const QDate& day, PeriodKind kind);

// The Sunday that begins the week of `day`.
QDate WeekStart(const QDate& day);
