#pragma once

#include "calendar/CalendarRows.h"
#include "sync/SyncItems.h"

#include <QHash>
#include <QStringList>

// The reminders (as VEVENTs, a series with its changed occurrences in one item) or the tasks (as VTODOs)
// of the open database, each known by its UID, as one side of a calendar collection.
class CalendarSyncItems final : public ISyncItems {
public:
    enum class Kind { Reminders, Tasks };
    // `keepActions`: whether a reminder from the server keeps the action it carries (open a file, shut
    // down...). Without it the reminder is stored without its action and named in HeldActions(), so nothing
    // a server sent runs before the user said yes on this machine.
    CalendarSyncItems(Kind kind, bool keepActions);

    QString ContentType() const override;
    QString Suffix() const override;
    std::optional<QHash<QString, QByteArray>> Hashes(QString* error) override;
    std::optional<QByteArray> Serialize(const QString& uid, QString* error) override;
    std::optional<ReadItem> Read(const QByteArray& data, QString* error) override;
    std::optional<QByteArray> Store(const QString& uid, const QByteArray& data, QString* error) override;
    bool Remove(const QString& uid, QString* error) override;
    std::optional<ReadItem> KeepCopy(const QString& uid, QString* error) override;

    // The UIDs of the reminders stored without the action the server's version carries.
    const QStringList& HeldActions() const { return held_; }

private:
    // The calendar of one UID's rows, with a fixed stamp, so equal rows give equal bytes.
    QByteArray Calendar(const CalendarRows& rows) const;
    static QByteArray Hash(const QByteArray& calendar);

    Kind kind_;
    bool keepActions_;
    QString zone_;
    QHash<QString, CalendarRows> byUid_; // what is stored, read once by Hashes() and kept up to date
    QStringList held_;
};

// The text a conflict copy's title gets after it.
QString ConflictCopyMark();

// Marks the reminders whose actions were held as changed on the server, so the next sync (once the user
// said yes to actions) stores them again with their actions.
bool ReleaseHeldActions(const QString& collection, const QStringList& uids, QString* error);
// ReleaseHeldActions for every reminder of the collection that is unchanged here since the last sync: once
// the user allowed actions from the server, their server versions are stored again with their actions.
bool ReleaseUnchangedReminders(const QString& collection, QString* error);
