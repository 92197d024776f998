/*
 * Moves reminders, tasks and their calendar versions between SQLite and the row structs, in both
 * directions. A UID ties rows of tRemind and tTask to one entry of tCalendarItem, which holds the
 * sequence and modification text. Reads prepare a statement and pass it to StepAll with a callback
 * that fills a struct; writes go through Run, which uses the same loop. No function here opens a
 * transaction, so a caller that needs several writes to succeed or fail together must hold one
 * around them.
 */
#include "calendar/CalendarRows.h"

#include "reminders/cMoment.h"
#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/StoredText.h"

#include <QTimeZone>

#include <sqlite3.h>

namespace {
QString Text(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(ColumnBytes(row, column));
}

// SQLite's own conversion: numbers as stored, numeric text as its number, null and other text as 0.
qint16 Int16(sqlite3_stmt* row, int column) {
    // The cast keeps the low 16 bits, so a stored 65537 reads as 1.
    return static_cast<qint16>(sqlite3_column_int(row, column));
}

// Steps a prepared statement to its end, calling `read` for each row. False with the reason on an error.
template <class Read> bool StepAll(sqlite3_stmt* statement, QString* error, Read read) {
    int step = SQLITE_ROW;
    // The callback's return value is not used: a `return` inside it ends the work on that row
    // only, and stepping goes on.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        read(statement);
    // SQLITE_DONE is the only good end; a busy or failing database leaves the loop with another
    // code. The reason is taken before the reset, while the failed step is still the latest call
    // on the statement.
    const bool done = step == SQLITE_DONE;
    if (!done)
        SetError(error, StatementError(statement));
    // Reset on success and failure alike: a statement left in mid-step would keep its read open on
    // the database.
    sqlite3_reset(statement);
    return done;
}

// Runs a statement with bound values through SQLite's interface. False with the reason on an error.
bool Run(const QString& statement, const QVariantList& values, QString* error) {
    sqlite3_stmt* prepared = PreparedStatement(statement, values, error);
    if (prepared == nullptr)
        return false;
    return StepAll(prepared, error, [](sqlite3_stmt*) {});
}
} // namespace

// Reads the three tables one after the other; an error in one of them gives up the whole result. A
// reminder or task with an unreadable time is no error: it is left out and, if `skipped` is given,
// reported there.
std::optional<CalendarRows> ReadCalendarRows(QString* error, QStringList* skipped) {
    CalendarRows rows;
    // The count only sizes the list in advance. If it fails, reading goes on without it.
    if (const std::optional<RecordSet> count = Select(QStringLiteral("select count(*) from tRemind")))
        rows.reminds.reserve(count->rows.first().value(0).toInt());
    // Sorting by UID puts the rows of one series side by side, in order of day and time, and
    // RemindID settles ties. The callback below reads columns by position, 0 to 16, so this list
    // and those numbers must change together.
    sqlite3_stmt* reminds = PreparedStatement(
        QStringLiteral("select RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, "
                       "RemindText, WorkType, WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, "
                       "IsDoRemind, UID from tRemind order by UID, RemindDate, RemindTime, RemindID"),
        {}, error);
    if (reminds == nullptr)
        return std::nullopt;
    const bool remindsRead = StepAll(reminds, error, [&rows, skipped](sqlite3_stmt* row) {
        CalendarRemindRow r;
        r.RemindID = Text(row, 0);
        r.GroupID = Text(row, 1);
        r.RemindType = Text(row, 2);
        const std::optional<cMoment> time = cMoment::FromText(Text(row, 3));
        const std::optional<cMoment> day = cMoment::FromText(Text(row, 4));
        // The two columns are parsed apart: the first must supply a time and the second a day.
        if (!time || !time->HasTime() || !day || !day->HasDay()) {
            if (skipped)
                skipped->append(QStringLiteral("提醒记录 %1 的日期或时间无法读取，未导出").arg(r.RemindID));
            return;
        }
        r.RemindTime = time->Time();
        // Cuts the time to the whole minute: 08:30:45 becomes 08:30:00.
        r.RemindTime = QTime(r.RemindTime.hour(), r.RemindTime.minute());
        r.RemindDate = day->Date();
        r.IsShowForm = Int16(row, 5);
        r.FormType = Int16(row, 6);
        r.RemindText = Text(row, 7);
        r.WorkType = Int16(row, 8);
        r.WorkText = Text(row, 9);
        r.SoundFile = Text(row, 10);
        r.IsTask = Int16(row, 11);
        r.pcSound = Text(row, 12);
        // Null and empty text both mean no value; through Int16 they would become 0 and look like
        // a stored 0. The type is asked before Int16 runs, because SQLite leaves it undefined
        // after a conversion.
        if (sqlite3_column_type(row, 13) == SQLITE_NULL ||
            (sqlite3_column_type(row, 13) == SQLITE_TEXT && sqlite3_column_bytes(row, 13) == 0))
            r.TypeValue.reset();
        else
            r.TypeValue = Int16(row, 13);
        r.RemindAssort = Text(row, 14);
        r.IsDoRemind = Int16(row, 15);
        r.UID = Text(row, 16);
        rows.reminds.append(std::move(r));
    });
    if (!remindsRead)
        return std::nullopt;

    sqlite3_stmt* tasks = PreparedStatement(
        QStringLiteral("select TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, TaskPrament, "
                       "DoState, UID from tTask order by rowid"),
        {}, error);
    if (tasks == nullptr)
        return std::nullopt;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const bool tasksRead = StepAll(tasks, error, [&rows, &zone, skipped](sqlite3_stmt* row) {
        CalendarTaskRow t;
        t.task.TaskID = Text(row, 0);
        t.task.TaskType = Int16(row, 1);
        const QString time = Text(row, 2);
        // A task without a time is kept; only text that is present but gives no day drops the
        // task.
        if (!time.isEmpty()) {
            const std::optional<cMoment> moment = cMoment::FromText(time);
            if (!moment || !moment->HasDay()) {
                if (skipped)
                    skipped->append(
                        QStringLiteral("任务记录 %1 的 TaskTime 无法读取，未导出").arg(t.task.TaskID));
                return;
            }
            // The stored text is taken as local wall-clock time. If the system zone can't be
            // determined, Qt's plain local time is used instead.
            t.task.TaskTime = zone.isValid() ? QDateTime(moment->Date(), moment->Time(), zone)
                                             : QDateTime(moment->Date(), moment->Time());
        }
        t.task.TaskValue = Int16(row, 3);
        t.task.TaskName = Text(row, 4);
        t.task.TaskContent = Text(row, 5);
        t.task.TaskPrament = Text(row, 6);
        t.task.DoState = Int16(row, 7);
        t.UID = Text(row, 8);
        rows.tasks.append(std::move(t));
    });
    if (!tasksRead)
        return std::nullopt;

    sqlite3_stmt* versions =
        PreparedStatement(QStringLiteral("select UID, Sequence, LastModified from tCalendarItem"), {}, error);
    if (versions == nullptr)
        return std::nullopt;
    // Every version is taken, even one whose UID no longer has a reminder or task.
    const bool versionsRead = StepAll(versions, error, [&rows](sqlite3_stmt* row) {
        rows.versions.insert(Text(row, 0), CalendarVersion{sqlite3_column_int(row, 1), Text(row, 2)});
    });
    if (!versionsRead)
        return std::nullopt;
    return rows;
}

// An empty result has two meanings, told apart by `failed`: false means that the UID is not
// stored, true that the database gave an error.
std::optional<CalendarVersion> StoredCalendarVersion(const QString& uid, QString* error, bool* failed) {
    *failed = false;
    bool stored = false;
    // Only reminders and tasks count as stored, so a version left behind in tCalendarItem does
    // not. Both ?1 take the single bound UID.
    sqlite3_stmt* present =
        PreparedStatement(QStringLiteral("select exists (select 1 from tRemind where UID = ?1) or "
                                         "exists (select 1 from tTask where UID = ?1)"),
                          {uid}, error);
    if (present == nullptr || !StepAll(present, error, [&stored](sqlite3_stmt* row) {
            stored = sqlite3_column_int(row, 0) != 0;
        })) {
        *failed = true;
        return std::nullopt;
    }
    if (!stored)
        return std::nullopt;
    // A stored UID may have no row in tCalendarItem; the callback then never runs and the default
    // version is returned.
    CalendarVersion version;
    sqlite3_stmt* item = PreparedStatement(
        QStringLiteral("select Sequence, LastModified from tCalendarItem where UID = ?"), {uid}, error);
    if (item == nullptr || !StepAll(item, error, [&version](sqlite3_stmt* row) {
            version.sequence = sqlite3_column_int(row, 0);
            version.lastModified = Text(row, 1);
        })) {
        *failed = true;
        return std::nullopt;
    }
    return version;
}

// The version in tCalendarItem stays. A UID without rows is a success, and if the second delete
// fails the first has already run.
bool DeleteCalendarRows(const QString& uid, QString* error) {
    return Run(QStringLiteral("delete from tRemind where UID = ?"), {uid}, error) &&
           Run(QStringLiteral("delete from tTask where UID = ?"), {uid}, error);
}

// Stops at the first row that fails, with the earlier ones already inserted. An empty list
// succeeds.
bool InsertRemindRows(const QList<CalendarRemindRow>& rows, QString* error) {
    static const QString statement = QStringLiteral(
        "insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, "
        "RemindText, WorkType, WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind, "
        "UID) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const CalendarRemindRow& r : rows) {
        // A missing value is passed as a null variant, not 0, matching how ReadCalendarRows tells
        // the two apart.
        const QVariant typeValue =
            r.TypeValue ? QVariant(*r.TypeValue) : QVariant(QMetaType::fromType<int>());
        if (!Run(statement,
                 {r.RemindID, r.GroupID, r.RemindType, StoredMinute(r.RemindTime), StoredDay(r.RemindDate),
                  r.IsShowForm, r.FormType, r.RemindText, r.WorkType, r.WorkText, r.SoundFile, r.IsTask,
                  r.pcSound, typeValue, r.RemindAssort, r.IsDoRemind, r.UID},
                 error))
            return false;
    }
    return true;
}

bool InsertTaskRow(const CalendarTaskRow& row, QString* error) {
    const cTask& t = row.task;
    // An invalid time becomes null. A valid one is written as its date and time alone, without its
    // zone, and ReadCalendarRows takes it as local again.
    const QVariant time = t.TaskTime.isValid() ? QVariant(StoredDayTime(t.TaskTime.date(), t.TaskTime.time()))
                                               : QVariant(QMetaType::fromType<QString>());
    return Run(
        QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, "
                       "TaskPrament, DoState, UID) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {t.TaskID, t.TaskType, time, t.TaskValue, t.TaskName, t.TaskContent, t.TaskPrament, t.DoState,
         row.UID},
        error);
}

// Replaces the earlier version of the same UID, which DeleteCalendarRows leaves in place. Empty
// modification text is passed as null.
bool SaveCalendarVersion(const QString& uid, const CalendarVersion& version, QString* error) {
    const QVariant lastModified = version.lastModified.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                                 : QVariant(version.lastModified);
    return Run(
        QStringLiteral("insert or replace into tCalendarItem (UID, Sequence, LastModified) values (?, ?, ?)"),
        {uid, version.sequence, lastModified}, error);
}
