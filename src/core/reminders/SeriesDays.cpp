/*
 * Turns a reminder type and a start day into the days its rows stand for, handing workday and
 * holiday-skipping types to the official-day look-ups and stepping through the rest directly.
 */
#include "reminders/SeriesDays.h"

#include "reminders/RemindCodes.h"
#include "store/OfficialDays.h"

#include <algorithm>

QList<QDate> SeriesDaysSkippingHolidays(QChar kind, const QDate& start, int count, QString* error) {
    if (!start.isValid() || count <= 0)
        return {};
    // Step 0 is the start day, so a daily series of 3 from 1 May loads 1 to 3 May.
    const QDate last = SeriesDay(kind, start, count - 1);
    const std::optional<OfficialDayMap> official = LoadOfficialDays(start, last, error);
    if (!official)
        return {};
    QList<QDate> days;
    for (int i = 0; i < count; ++i) {
        const QDate day = SeriesDay(kind, start, i);
        // A day without an entry is kept, and the result may hold fewer than `count` days.
        if (!official->value(day, false))
            days.append(day);
    }
    return days;
}

QList<QDate> RemindSeriesDays(const QString& remindType, const QDate& start, QString* error) {
    const QChar kind = RemindKindOf(remindType);
    if (kind == QChar(RemindKind::Once) || kind == QChar(RemindKind::AtStartup))
        return {start};
    // A zero or unreadable count still yields the start day.
    const int count = std::max(1, RemindCountOf(remindType));
    if (kind == QChar(RemindKind::Workday))
        return WorkdaysFrom(start, count, error);
    if (SkipsHolidays(remindType))
        return SeriesDaysSkippingHolidays(kind, start, count, error);
    QList<QDate> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i)
        days.append(SeriesDay(kind, start, i));
    return days;
}
