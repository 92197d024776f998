#pragma once

#include <QString>
#include <QStringList>

// The schema version written to PRAGMA user_version; later versions migrate from it.
inline constexpr int kSchemaVersion = 6;

// Checks that the open connection is a database, then creates whatever tables and indexes are missing.
// A new database also starts with the built-in task categories. A database of an older version is
// brought to this one in the same transaction, so a failure leaves it as it was. Never rewrites an unreadable
// file.
bool PrepareSchema(QString* error);

// The names of the program's tables.
QStringList SchemaTables();

// A new UID for a calendar entry (a reminder series, a once reminder or a task): a random UUID, unique
// beyond this database.
QString NewCalendarUid();
