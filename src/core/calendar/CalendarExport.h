#pragma once

#include "calendar/CalendarRows.h"
#include "calendar/Holidays.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the holidays go into an exported calendar: as yearly all-day events with an alarm their days of
// warning ahead. A Gregorian one recurs by RRULE:FREQ=YEARLY (29 February with RSCALE=GREGORIAN and
// SKIP=BACKWARD, as the holiday falls on 28 February in other years), a lunar one by
// RRULE:RSCALE=CHINESE;FREQ=YEARLY (RFC 7529). A solar-term holiday has no rule: its dates are written out.
struct HolidayExport {
    bool include = false;
    // When above 0, a lunar holiday's dates in that many years from this one are written out too (as
    // DTSTART and RDATE, no rule), for readers that do not know RSCALE; they are then the published dates
    // our own calendar keeps, where a reader's own Chinese calendar may be a day off.
    int writtenYears = 0;
};
// The years a solar-term holiday's dates are written out for when writtenYears does not say.
inline constexpr int kSolarTermYears = 10;

// The holidays as VEVENTs, from the year of `today` on. A holiday whose date cannot be worked out in those
// years (outside 1900 to 2100) is left out.
QByteArray WriteHolidayEvents(const QList<Holiday>& holidays, const HolidayExport& options,
                              const QDate& today, const QDateTime& stamp);

// The calendar of the given rows: one VEVENT per reminder series or single reminder (with RECURRENCE-ID
// overrides for rows changed one by one), one VTODO per task. Times carry the TZID `zoneId` (the local
// zone's IANA name) with its VTIMEZONE when libical knows the zone, else they are floating local times.
// `stamp` is the DTSTAMP of every entry.
// `holidayEvents` (WriteHolidayEvents) go in after the tasks.
QByteArray WriteCalendar(const CalendarRows& rows, const QString& zoneId, const QDateTime& stamp,
                         const QByteArray& holidayEvents = {});

struct ExportResult {
    int reminders = 0;   // VEVENTs written (a series counts once)
    int tasks = 0;       // VTODOs written
    int holidays = 0;    // holidays written
    QStringList skipped; // rows that could not be read, one line each
};

// Every reminder and task as the bytes of a calendar file, in the system's zone, stamped with the clock's
// now. None with the database's reason on failure.
std::optional<ExportResult> ExportCalendarBytes(QByteArray* bytes, QString* error,
                                                const HolidayExport& holidays = {});

// Writes every reminder and task to `path`, replacing it whole or not at all, or to standard output when
// `path` is "-". None with a message naming the file on failure. The zone is the system's, the stamp the
// clock's now.
std::optional<ExportResult> ExportCalendarFile(const QString& path, QString* error,
                                               const HolidayExport& holidays = {});

// The number of VEVENTs and VTODOs WriteCalendar makes of the rows.
ExportResult CountCalendarEntries(const CalendarRows& rows);
