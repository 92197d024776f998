/*
 * Keeps the memory of past syncs in two tables: one row per item with what was last in step, and
 * one token per collection. The functions hold no state between calls; each runs one statement and
 * turns a database error into text for the caller.
 */
#include "sync/SyncState.h"

#include "services/ErrorOut.h"
#include "store/Database.h"

std::optional<QHash<QString, SyncItemState>> LoadSyncStates(const QString& collection, QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select UID, Href, ETag, Hash from tSyncItem where Collection = ?"),
               {collection}, &sqlError);
    // A failed query gives none, while a collection without rows gives an empty hash: a caller
    // must not take the first for a collection never synced.
    if (!rows) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    QHash<QString, SyncItemState> states;
    states.reserve(rows->rows.size());
    // The hash is stored as Latin-1 text, one character per byte, so toLatin1 here undoes the
    // fromLatin1 of SaveSyncState.
    for (const QSqlRecord& row : rows->rows)
        states.insert(row.value(0).toString(), {row.value(1).toString(), NullToText(row.value(2)),
                                                NullToText(row.value(3)).toLatin1()});
    return states;
}

bool SaveSyncState(const QString& collection, const QString& uid, const SyncItemState& state,
                   QString* error) {
    QSqlError sqlError;
    // Replaces the whole row on a key collision, so the state must arrive complete: a field left
    // empty overwrites the stored one.
    if (Execute(QStringLiteral("insert or replace into tSyncItem (Collection, UID, Href, ETag, Hash) "
                               "values (?, ?, ?, ?, ?)"),
                {collection, uid, state.href, state.etag, QString::fromLatin1(state.hash)}, &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}

bool ForgetSyncState(const QString& collection, const QString& uid, QString* error) {
    QSqlError sqlError;
    // Only a negative count is an error; deleting no row succeeds, so forgetting an unknown UID is
    // harmless.
    if (Execute(QStringLiteral("delete from tSyncItem where Collection = ? and UID = ?"), {collection, uid},
                &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}

std::optional<QString> LoadSyncToken(const QString& collection, QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select SyncToken from tSyncCollection where Collection = ?"), {collection},
               &sqlError);
    if (!rows) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    // The emptiness check must come first, as first() needs a row.
    return rows->IsEmpty() ? QString() : NullToText(rows->rows.first().value(0));
}

bool SaveSyncToken(const QString& collection, const QString& token, QString* error) {
    QSqlError sqlError;
    if (Execute(
            QStringLiteral("insert or replace into tSyncCollection (Collection, SyncToken) values (?, ?)"),
            {collection, token}, &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}
