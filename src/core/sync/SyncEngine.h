#pragma once

#include "sync/DavClient.h"
#include "sync/SyncItems.h"

#include <QString>
#include <QStringList>

// What each side holds of one UID, measured against the state of the last sync.
struct SyncSides {
    bool known = false;        // a state row exists: both sides held it when last in step
    bool here = false;         // stored here
    bool changedHere = false;  // its hash differs from the state's
    bool there = false;        // on the server
    bool changedThere = false; // its ETag differs from the state's
};

enum class SyncAction {
    None,
    Upload,      // PUT If-Match the state's ETag
    UploadNew,   // PUT If-None-Match: *
    Download,    // store the server's item here
    DeleteHere,  // the server deleted it and it is unchanged here
    DeleteThere, // deleted here and unchanged there: DELETE If-Match
    Forget,      // gone on both sides
    Compare,     // both sides changed or both are new: equal contents agree, else a conflict
};

// The decision for one UID. A deletion never wins over a change: the changed side is kept.
SyncAction DecideSync(const SyncSides& sides);

// An item both sides changed, or one side changed and the other deleted. Nothing of it was lost: the server's
// version is stored here, the local one kept as a copy (`copyUid`); a deletion lost against the change.
struct SyncConflict {
    QString collection;
    QString uid;
    QString copyUid;       // empty for a deletion against a change
    bool deletion = false; // one side had deleted it
    bool deletedHere = false;
    QString kind; // "reminders", "tasks" or "contacts": which local side holds it
};

struct SyncSummary {
    int uploaded = 0;
    int downloaded = 0;
    int deleted = 0;
    int conflicts = 0;
    QStringList conflictCopies; // the UIDs of the local versions kept as copies
    QList<SyncConflict> conflictList;
    QStringList problems; // items left alone, one line each with why

    // "上传 N，下载 M，删除 K，冲突 C".
    QString Line() const;
};

// One two-way sync of a server collection with the local items. Every write is conditional; a write that
// loses a race (412) fetches the server's item and decides again. When both sides changed an item, the
// server's version is stored here and the local one kept as a copy (then uploaded as a new item). False with
// the reason when the server or the database fails: what was done until then is recorded, so the next sync
// completes it without losing or doubling anything.
bool SyncCollection(DavClient& client, ISyncItems& items, const QString& collection, SyncSummary* summary,
                    QString* error);

// The href a new item of that UID gets in the collection.
QString NewItemHref(const QString& collection, const QString& uid, const QString& suffix);
