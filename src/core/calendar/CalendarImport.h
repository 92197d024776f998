#pragma once

#include "calendar/CalendarRows.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The most a calendar file may hold: ten thousand events take a few megabytes.
inline constexpr qint64 kMaxCalendarBytes = qint64{32} * 1024 * 1024;
// The most rows one series becomes, as many as the reminder editor makes.
inline constexpr int kMaxSeriesRows = 500;

// A reminder series or single reminder read from a VEVENT: its rows without identifiers (those are made
// when it is stored), sorted by day and time.
struct ImportedRemind {
    QString uid;
    CalendarVersion version;
    QString title;
    bool single = true; // a once or start-up reminder: no GroupID
    QList<CalendarRemindRow> rows;
    QStringList actions; // the actions its rows would run, one line each
};

struct ImportedTask {
    QString uid;
    CalendarVersion version;
    CalendarTaskRow row;
};

// What a calendar file holds, read and checked, before anything is stored.
struct CalendarImport {
    QString fileName;
    QList<ImportedRemind> reminds;
    QList<ImportedTask> tasks;
    QStringList skipped; // entries not taken, each with why
    QStringList notes;   // series cut to kMaxSeriesRows rows

    // One line for each reminder that carries an action (open a file or page, shut down...).
    QStringList Actions() const;
};

// Told on the reading thread, after each slice of work, how far reading has come (0 to 1000); returning
// false stops it.
using CalendarProgress = std::function<bool(int permille)>;

// Reads a calendar from the bytes of the file `fileName` (used in messages only). Any VEVENT and VTODO, from
// any program: recurrences expanded with libical's iterator (at most kMaxSeriesRows rows each), times in
// other zones moved to the local one, a reminder's moment its start plus its first alarm's relative trigger,
// an all-day event without one at 09:00. None with a message naming the file (and the line where it can be
// told) when the bytes are not a whole, valid calendar: nothing of such a file is taken. None with an empty
// message when `progress` stopped it. Touches neither the database nor a window: it may run on a worker.
std::optional<CalendarImport> ParseCalendar(const QByteArray& bytes, const QString& fileName, QString* error,
                                            const CalendarProgress& progress = {});

// ParseCalendar of the file at `path`. Only a regular file is read, and no more than kMaxCalendarBytes of
// it, so a pipe, a device or a huge file is refused without waiting or filling the memory.
std::optional<CalendarImport> ReadCalendarFile(const QString& path, QString* error,
                                               const CalendarProgress& progress = {});

struct ImportSummary {
    int reminders = 0;
    int tasks = 0;
    int skipped = 0;
    QStringList reasons; // why each skipped entry was skipped, and the series that were cut

    // "导入提醒 N 个、任务 M 个，跳过 K 个".
    QString Line() const;
};

// Stores what was read, all of it or nothing (one transaction). An entry whose UID is already stored is
// replaced only when the file's SEQUENCE, or else its LAST-MODIFIED, is newer; otherwise it is skipped, so
// the same file imported twice changes nothing. Actions are kept only with `keepActions`; without it the
// reminders come without them. None with the reason on a database error (nothing is changed then).
std::optional<ImportSummary> ApplyCalendarImport(const CalendarImport& calendar, bool keepActions,
                                                 QString* error);

// ReadCalendarFile, then ApplyCalendarImport: the whole import where nobody is asked.
std::optional<ImportSummary> ImportCalendarFile(const QString& path, bool keepActions, QString* error);
