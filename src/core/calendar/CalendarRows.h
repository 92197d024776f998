#pragma once

#include "tasks/Task.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The stored rows a calendar is made from and written back to, each with the UID it is known by.

// One row of tRemind.
struct CalendarRemindRow {
    QString RemindID;
    QString GroupID;
    QString RemindType;
    QTime RemindTime;
    QDate RemindDate;
    qint16 IsShowForm = 1;
    qint16 FormType = 1;
    QString RemindText;
    qint16 WorkType = 0;
    QString WorkText;
    QString SoundFile;
    qint16 IsTask = 0;
    QString pcSound = QStringLiteral("0");
    std::optional<qint16> TypeValue = qint16(0); // none for a stored null
    QString RemindAssort;
    qint16 IsDoRemind = 0;
    QString UID;
};

// One row of tTask.
struct CalendarTaskRow {
    cTask task;
    QString UID;
};

// The version of a calendar entry an import took: its SEQUENCE and its LAST-MODIFIED in UTC as
// "yyyyMMddTHHmmssZ" (empty when the file gave none), so newer compares as greater text.
struct CalendarVersion {
    int sequence = 0;
    QString lastModified;
};

struct CalendarRows {
    QList<CalendarRemindRow> reminds; // the rows of one UID follow each other, by day and time
    QList<CalendarTaskRow> tasks;
    QHash<QString, CalendarVersion> versions; // by UID, for the entries an import wrote
};

// Every reminder and task row. A row that cannot be read (a day or time that is not one) is left out and
// named in `skipped`. None with the reason on a database error. Out-parameters may be null.
std::optional<CalendarRows> ReadCalendarRows(QString* error, QStringList* skipped = nullptr);

// Whether rows of that UID are stored, and the version an import last took (zero and no date when the
// entry was made here). None when it is not stored; `error` set on a database error.
std::optional<CalendarVersion> StoredCalendarVersion(const QString& uid, QString* error, bool* failed);

// Deletes every reminder and task row of the UID. False on a database error.
bool DeleteCalendarRows(const QString& uid, QString* error);

// Inserts rows as they are, identifiers and IsDoRemind included. False on a database error; the caller's
// transaction then undoes the rows already written.
bool InsertRemindRows(const QList<CalendarRemindRow>& rows, QString* error);
bool InsertTaskRow(const CalendarTaskRow& row, QString* error);

// Remembers the version an import took for the UID.
bool SaveCalendarVersion(const QString& uid, const CalendarVersion& version, QString* error);
