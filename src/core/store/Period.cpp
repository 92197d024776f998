/*
 * Computes calendar periods as half-open ranges, so `next` is the first day outside and adjoining
 * periods neither overlap nor leave a gap.
 */
#include "store/Period.h"

// Sunday gives 7 % 7 = 0 and stays put; Saturday goes back 6 days.
QDate WeekStart(const QDate& day) {
    // dayOfWeek() counts Monday 1 up to Sunday 7.
    return day.addDays(-(day.dayOfWeek() % 7));
}

DatePeriod PeriodOf(const QDate& day, PeriodKind kind) {
    if (!day.isValid())
        return {};
    switch (kind) {
    case PeriodKind::Day:
        return {day, day.addDays(1)};
    case PeriodKind::Week: {
        const QDate first = WeekStart(day);
        return {first, first.addDays(7)};
    }
    case PeriodKind::Month: {
        const QDate first(day.year(), day.month(), 1);
        return {first, first.addMonths(1)};
    }
    case PeriodKind::Year: {
        const QDate first(day.year(), 1, 1);
        return {first, first.addYears(1)};
    }
    }
    return {};
}
