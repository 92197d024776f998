#pragma once

#include "calendar/CalendarRows.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The calendar of the given rows: one VEVENT per reminder series or single reminder (with RECURRENCE-ID
// overrides for rows changed one by one), one VTODO per task. Times carry the TZID `zoneId` (the local
// zone's IANA name) with its VTIMEZONE when libical knows the zone, else they are floating local times.
// `stamp` is the DTSTAMP of every entry.
QByteArray WriteCalendar(const CalendarRows& rows, const QString& zoneId, const QDateTime& stamp);

struct ExportResult {
    int reminders = 0;   // VEVENTs written (a series counts once)
    int tasks = 0;       // VTODOs written
    QStringList skipped; // rows that could not be read, one line each
};

// Writes every reminder and task to `path`, replacing it whole or not at all, or to standard output when
// `path` is "-". None with a message naming the file on failure. The zone is the system's, the stamp the
// clock's now.
std::optional<ExportResult> ExportCalendarFile(const QString& path, QString* error);

// The number of VEVENTs and VTODOs WriteCalendar makes of the rows.
ExportResult CountCalendarEntries(const CalendarRows& rows);
