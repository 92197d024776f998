/*
 * Shows and settles conflicts that a sync recorded, working on the local items only. The server's
 * version is stored under the item's UID and this machine's version under copyUid. Each operation
 * builds a fresh ISyncItems and must call Hashes on it before serializing, storing or removing,
 * since that call loads the items the others look up.
 */
#include "sync/SyncConflicts.h"

#include "services/ErrorOut.h"
#include "sync/CalendarSyncItems.h"
#include "sync/ContactSyncItems.h"

namespace {
QString Text(ISyncItems& items, const QString& uid) {
    QString ignored;
    const std::optional<QByteArray> data = items.Serialize(uid, &ignored);
    // An item that is gone gives empty text instead of an error. Carriage returns are dropped so
    // that lines end in a plain LF for display.
    return data ? QString::fromUtf8(*data).remove(QLatin1Char('\r')) : QString();
}
} // namespace

std::unique_ptr<ISyncItems> ConflictItems(const SyncConflict& conflict) {
    // Any kind other than "contacts" and "tasks" is treated as reminders.
    if (conflict.kind == QLatin1String("contacts"))
        return std::make_unique<ContactSyncItems>();
    return std::make_unique<CalendarSyncItems>(conflict.kind == QLatin1String("tasks")
                                                   ? CalendarSyncItems::Kind::Tasks
                                                   : CalendarSyncItems::Kind::Reminders,
                                               true);
}

std::optional<ConflictVersions> ReadConflictVersions(const SyncConflict& conflict, QString* error) {
    const std::unique_ptr<ISyncItems> items = ConflictItems(conflict);
    if (!items->Hashes(error))
        return std::nullopt;
    ConflictVersions versions;
    versions.server = Text(*items, conflict.uid);
    if (!conflict.copyUid.isEmpty())
        versions.local = Text(*items, conflict.copyUid);
    return versions;
}

bool ResolveConflict(const SyncConflict& conflict, ConflictChoice choice, QString* error) {
    // Without a copy there is only one version, as after a deletion met a change, so there is
    // nothing to choose between.
    if (choice == ConflictChoice::KeepBoth || conflict.copyUid.isEmpty())
        return true;
    const std::unique_ptr<ISyncItems> items = ConflictItems(conflict);
    if (!items->Hashes(error))
        return false;
    // The server's version already stands under the item's UID, so only the copy has to go.
    if (choice == ConflictChoice::KeepServer)
        return items->Remove(conflict.copyUid, error);
    // This machine's version goes back under the item's own UID, without the copy's mark.
    std::optional<QByteArray> local = items->Serialize(conflict.copyUid, error);
    if (!local)
        return false;
    // Unfolded first, so a folded line cannot hide the mark; readers take long lines.
    QByteArray data = *local;
    data.replace("\r\n ", "").replace("\r\n\t", "");
    data.replace(conflict.copyUid.toUtf8(), conflict.uid.toUtf8());
    data.replace(ConflictCopyMark().toUtf8(), QByteArray());
    // The copy is removed only after the store succeeded; a failed store leaves both versions in
    // place.
    return items->Store(conflict.uid, data, error).has_value() && items->Remove(conflict.copyUid, error);
}
