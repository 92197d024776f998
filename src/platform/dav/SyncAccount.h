#pragma once

#include "sync/SyncRun.h"

class QtDavClient;

// One sync of the open database with the account's reminders calendar, task list and address book, in
// that order. False with the reason at the first failure (a server that refuses, a dropped connection, a
// database error): what was done until then is recorded, so the next run goes on from there.
bool RunSync(const SyncAccount& account, SyncRunResult* result, QString* error);
// The same through a client already made for the account.
bool RunSync(QtDavClient& client, const SyncAccount& account, SyncRunResult* result, QString* error);

// The program's runner: RunSync and discovery over HTTP with Qt Network.
class QtSyncRunner final : public ISyncRunner {
public:
    bool Run(const SyncAccount& account, SyncRunResult* result, QString* error) override;
    std::optional<QList<SyncCollectionChoice>> Discover(const SyncAccount& account, QString* error) override;
};
