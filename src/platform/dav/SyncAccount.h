#pragma once

#include "sync/SyncEngine.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// The account a sync uses: the server, the user, the password and the three collections (empty: found by
// discovery, made when the server has none).
struct SyncAccount {
    QUrl url;
    QString user;
    QString password;
    QString calendarUrl;
    QString tasksUrl;
    QString addressBookUrl;
    // Whether reminders from the server keep their actions: only once the user said yes on this machine.
    bool keepActions = false;
};

struct SyncRunResult {
    SyncSummary summary;
    // The collections used, as discovery or creation found them, for the settings to remember.
    QString calendarUrl;
    QString tasksUrl;
    QString addressBookUrl;
    QStringList heldActions; // reminders stored without the action their server version carries
    int requests = 0;
};

class QtDavClient;

// One sync of the open database with the account's reminders calendar, task list and address book, in
// that order. False with the reason at the first failure (a server that refuses, a dropped connection, a
// database error): what was done until then is recorded, so the next run goes on from there.
bool RunSync(const SyncAccount& account, SyncRunResult* result, QString* error);
// The same through a client already made for the account.
bool RunSync(QtDavClient& client, const SyncAccount& account, SyncRunResult* result, QString* error);

// Marks the reminders whose actions were held as changed on the server, so the next sync (once the user
// said yes to actions) stores them again with their actions.
bool ReleaseHeldActions(const QString& collection, const QStringList& uids, QString* error);
