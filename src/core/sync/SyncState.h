#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// What both sides held when an item of a collection was last in step (tSyncItem).
struct SyncItemState {
    QString href;
    QString etag;
    QByteArray hash;
};

// The states of a collection's items by UID; none with the reason on a database error.
std::optional<QHash<QString, SyncItemState>> LoadSyncStates(const QString& collection, QString* error);
bool SaveSyncState(const QString& collection, const QString& uid, const SyncItemState& state, QString* error);
bool ForgetSyncState(const QString& collection, const QString& uid, QString* error);

// The collection's sync token after its last complete sync; empty when there is none.
std::optional<QString> LoadSyncToken(const QString& collection, QString* error);
bool SaveSyncToken(const QString& collection, const QString& token, QString* error);
