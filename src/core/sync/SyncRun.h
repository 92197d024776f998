#pragma once

#include "services/Service.h"
#include "sync/SyncEngine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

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

// A collection the server offers, as discovery lists it for the user to choose.
struct SyncCollectionChoice {
    QString href;
    QString name;
    bool events = false;
    bool todos = false;
    bool addressBook = false;
};

// Runs syncs and discovery against a server; the program's runs over HTTP, tests put a fake in its place.
class ISyncRunner {
public:
    virtual ~ISyncRunner() = default;
    // One sync of the open database; false with the reason.
    virtual bool Run(const SyncAccount& account, SyncRunResult* result, QString* error) = 0;
    // The calendars and address books of the account's user; none with the reason.
    virtual std::optional<QList<SyncCollectionChoice>> Discover(const SyncAccount& account,
                                                                QString* error) = 0;
};
