#pragma once

#include "reminders/cReminds.h"
#include "store/Period.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The reminder store: the only code that reads or writes tRemind. It keeps no state; make one for each use.
//
// Writing operations report failure through their result only and show nothing. The reading operations
// GetByID and GetTheseRemind give none with a description in `error` when the query fails or the period is
// not 1 to 3. A row that cannot be read (a null or non-numeric IsShowForm, FormType, IsDoRemind, IsTask,
// WorkType or pcSound, a RemindTime or RemindDate that is not a date or time, a RemindID met twice) is left
// out of the result and left as it is in the table; each reading operation appends one line per such row,
// naming it and why, to `skipped` (ReportSkippedRows shows them), so one damaged row never hides the others.
// Every out-parameter may be null.
class clsRemind {
public:
    // The row of that RemindID (an empty collection when there is none).
    std::optional<cReminds> GetByID(const QString& remindID, QString* error = nullptr,
                                    QStringList* skipped = nullptr) const;

    // Writes a reminder as the rows of its series and returns the RemindID of the first row, or the empty
    // text on failure. The kind letter of the type chooses the step (D day, W week, M calendar month, Y
    // calendar year) and its count the number of rows; " " and "A" give one row with an empty GroupID, every
    // other kind at least one row whose GroupID is the first RemindID. A month or year step that lands on a
    // day the month lacks falls on its last day. G ("工作日执行") writes one row on each of the first `count`
    // workdays from the start day (the official arrangements), and a daily or weekly type marked
    // "跳过法定节假日" leaves out its days that are official days off (RemindSeriesDays). The series is
    // written in one transaction: whole or not at all. An empty or blank type is stored as "X"; the time is
    // stored to the minute.
    QString Add(const QString& RemindType, const QTime& RemindTime, const QDate& startDay, qint16 IsShowForm,
                qint16 FormType, const QString& RemindText, qint16 WorkType, const QString& WorkText,
                const QString& SoundFile, qint16 IsTask, const QString& pcSound, qint16 TypeValue,
                const QString& RemindAssort, QString* error = nullptr);

    // Writes a series whose rows fall on `days` (the first is its first row): for a recurrence that no kind
    // letter's step makes (workdays, lunar dates). The type's count is not read; a once or start-up type
    // writes the first day alone. Otherwise as Add.
    QString AddOnDays(const QString& RemindType, const QTime& RemindTime, const QList<QDate>& days,
                      qint16 IsShowForm, qint16 FormType, const QString& RemindText, qint16 WorkType,
                      const QString& WorkText, const QString& SoundFile, qint16 IsTask,
                      const QString& pcSound, qint16 TypeValue, const QString& RemindAssort,
                      QString* error = nullptr);

    // With wholeSeries, every row of GroupID takes the values (each keeps its own day, RemindID and
    // IsDoRemind); otherwise the one row of RemindID takes them and the day as well. A whole-series update
    // with an empty GroupID updates the one row of RemindID instead, so it can never reach every once and
    // start-up reminder. False when the statement failed (nothing is changed then).
    bool Update(const QString& RemindID, const QString& RemindType, const QTime& RemindTime, const QDate& day,
                qint16 IsShowForm, qint16 FormType, const QString& RemindText, qint16 WorkType,
                const QString& WorkText, const QString& SoundFile, qint16 IsTask, const QString& pcSound,
                qint16 TypeValue, const QString& RemindAssort, const QString& GroupID, bool wholeSeries);

    // True when at least one row was deleted.
    bool Del(const QString& remindID);
    // Deletes the rows of a series, or with a first day only those on or after it. True when at least one
    // row was deleted; an empty GroupID deletes nothing and gives false.
    bool DelGroupID(const QString& groupID, const std::optional<QDate>& firstDay = std::nullopt);

    // The reminders of the day, of its week (Sunday to Saturday) or of its month (not of a year), ordered
    // by RemindTime.
    // Beside the rows of TypeValue 0 or empty within the period, it returns every row of type exactly "D"
    // dated on or after the day, and every start-up reminder.
    std::optional<cReminds> GetTheseRemind(const QDate& day, PeriodKind period, QString* error = nullptr,
                                           QStringList* skipped = nullptr) const;

    // Sets IsDoRemind of one row (1 dealt with, 0 not, -1 acknowledged). False on an error.
    bool SetIsDoRemind(const QString& remindID, qint16 state);

    // The rows not dealt with (IsDoRemind 0) whose day is before the day of `now`, or is that day with a
    // RemindTime before the minute of `now`. None when there is none or on an error.
    std::optional<cReminds> GetNoRemind(const QDateTime& now, QStringList* skipped = nullptr) const;
};

// GetNoRemind of a fresh store.
std::optional<cReminds> GetMissedReminds(const QDateTime& now, QStringList* skipped = nullptr);
