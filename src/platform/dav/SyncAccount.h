#pragma once

#include "dav/DavServer.h"
#include "dav/SyncModule.h"
#include "sync/SyncRun.h"

#include <QLibrary>

#include <memory>

// One sync of the open database with the account's reminders calendar, task list and address book, in
// that order, through a client made for the account. False with the reason at the first failure (a server
// that refuses, a dropped connection, a database error): what was done until then is recorded, so the next
// run goes on from there.
bool RunSync(IDavServer& client, const SyncAccount& account, SyncRunResult* result, QString* error);

// The collections discovery found, as the settings offer them.
QList<SyncCollectionChoice> CollectionChoices(const DavDiscovery& found);

// The program's runner and password store: RunSync and discovery over HTTP, the password in the desktop's
// Secret Service, both from the sync module (SyncModule.h), which is loaded by the first sync, discovery
// or password asked, not at start. A module that cannot be loaded fails each call with the reason.
class LazySyncRunner final : public ISyncRunner, public ISyncSecrets {
public:
    // The module is looked for in `folder` (ProgramModulePath).
    explicit LazySyncRunner(QString folder);
    ~LazySyncRunner() override;
    LazySyncRunner(const LazySyncRunner&) = delete;
    LazySyncRunner& operator=(const LazySyncRunner&) = delete;

    bool Run(const SyncAccount& account, SyncRunResult* result, QString* error) override;
    std::optional<QList<SyncCollectionChoice>> Discover(const SyncAccount& account, QString* error) override;
    std::optional<QString> Password(const QString& url, const QString& user, QString* error) override;
    bool SetPassword(const QString& url, const QString& user, const QString& password,
                     QString* error) override;

    // Loads the module now, when it is not loaded yet; false with the reason when it cannot be, then and at
    // every later call.
    bool Load(QString* error = nullptr);
    bool Loaded() const { return module_ != nullptr; }

private:
    QString folder_;
    bool tried_ = false;
    QString error_;
    // Never unloaded: Qt Network keeps threads and objects of its own once it has been used.
    QLibrary library_;
    std::unique_ptr<ISyncModule> module_;
};
