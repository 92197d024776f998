#pragma once

#include "store/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

// List codes of the remembered-value lists (callers pass them like this; the store lowers them).
inline const QString kTaskPramentList = QStringLiteral("TaskPrament");   // task categories
inline const QString kRemindAssortList = QStringLiteral("RemindAssort"); // reminder categories

// The remembered values behind the category fields (table AutoRecord). Codes are matched and stored in
// lower case. The table holds each (code, value) pair once and never an empty value, so every list shows
// each value once. Keeps no state: make one for each use.
class cAutoRecord {
public:
    // The rows of `code` with the single column RecordValue, in the order they were remembered,
    // or none on an error (nothing is shown).
    std::optional<RecordSet> GetRecord(const QString& code) const;

    // The same values as texts; an error gives the empty list.
    QStringList GetRecordValues(const QString& code) const;

    // Remembers a value. A value already in the list, an empty or blank value and every error are
    // ignored silently; the caller's save goes on regardless.
    void DoAutoRecord(const QString& code, const QString& value) const;

    // Deletes the value from the list. True when the statement ran (also when nothing matched),
    // false on an error.
    bool DelRecord(const QString& code, const QString& value) const;
};
