#pragma once

#include "reminders/cRemind.h"

#include <QHash>
#include <QList>
#include <QString>

// An ordered collection of reminders that also finds a record by a text key. Items keep the order in which
// they were added and are numbered from 1. Records are shared: Item hands out the record itself, and a copy
// of the collection holds the same records.
//
// Errors are raised as exceptions: std::out_of_range for a position outside 1..Count or a key that no record
// has, std::invalid_argument for adding under a key that another record already has (nothing is added).
class cReminds {
public:
    // Makes a new record from the fifteen values (IsNowShow stays 0), appends it and returns it. A non-empty
    // key stores the record under that key; an empty key leaves it reachable by position only.
    cRemindRef Add(const QString& RemindID, const QString& RemindType, const cMoment& RemindTime,
                   const cMoment& RemindDate, const QString& RemindText, qint16 IsShowForm, qint16 FormType,
                   qint16 WorkType, const QString& WorkText, const QString& SoundFile, qint16 IsDoRemind,
                   qint16 IsTask, qint16 pcSound, const QString& RemindAssort, const QString& GroupID,
                   const QString& key);
    // Appends an existing record (shared, not copied) under an optional key.
    cRemindRef Add(const cRemindRef& remind, const QString& key);
    // Appends an existing record under a key that no record has yet. Null, and nothing added, when the key
    // is already used.
    cRemindRef TryAdd(const cRemindRef& remind, const QString& key);

    // The record at a position, 1 to Count.
    cRemindRef Item(qsizetype index) const;
    // The record under a key.
    cRemindRef Item(const QString& key) const;
    qsizetype Count() const { return items_.size(); }
    bool Contains(const QString& key) const { return keys_.contains(key); }
    // Removes the record stored under the key; the others keep their order.
    void Remove(const QString& key);

    // Enumeration of all records in order.
    QList<cRemindRef>::const_iterator begin() const { return items_.cbegin(); }
    QList<cRemindRef>::const_iterator end() const { return items_.cend(); }

private:
    QList<cRemindRef> items_;
    QHash<QString, cRemindRef> keys_;
};

// The key under which the store files a record: "K" followed by its RemindID.
inline QString RemindKey(const QString& remindID) {
    return QLatin1Char('K') + remindID;
}

// Today's reminders, shared by the whole program: replaced and edited only by reminders/TodayReminds.h,
// fired from by the scheduler tick, its records changed in place by the pop-ups.
extern cReminds gReminds;
