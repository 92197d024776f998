/*
 * Presents the database's reminders or tasks to the sync as iCalendar items, one for each UID, and
 * compares them by a hash of their written form. Hashes() comes first: it loads the rows into
 * byUid_, from which Serialize() and KeepCopy() work without reading the database again. Read()
 * only parses and hashes a server item, whereas Store(), Remove() and KeepCopy() change the
 * database first and byUid_ after that succeeded. The two functions at the end reset stored sync
 * state so that reminders are fetched again with their actions.
 */
#include "sync/CalendarSyncItems.h"

#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "reminders/RemindCodes.h"
#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "sync/SyncState.h"

#include <QCryptographicHash>
#include <QTimeZone>

namespace {
// Every item is written with this DTSTAMP: the bytes then change only when the item does.
QDateTime Stamp() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
}

// A row without a UID gets one from its identifiers. The rows of a series share their GroupID, so
// they fall into one item; a single reminder has none and uses its RemindID, "123" giving
// "123@quillon".
QString UidOfRow(const CalendarRemindRow& row) {
    if (!row.UID.isEmpty())
        return row.UID;
    return (row.GroupID.isEmpty() ? row.RemindID : row.GroupID) + QStringLiteral("@quillon");
}

QString UidOfTask(const CalendarTaskRow& row) {
    return row.UID.isEmpty() ? row.task.TaskID + QStringLiteral("@quillon") : row.UID;
}

// Gives the rows identifiers: new ones when stored, placeholders for a hash. A series' GroupID is its
// first row's, as the editor and the import make it.
void Number(QList<CalendarRemindRow>& rows, const QStringList& ids, bool single) {
    // There must be at least as many ids as rows. With ids 5, 6 and 7, a series gets GroupID 5 in
    // all three rows; a single reminder gets an empty GroupID, which is how KeepCopy() recognizes
    // it later.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].RemindID = ids.at(i);
        rows[i].GroupID = single ? QString() : ids.constFirst();
    }
}

QStringList Placeholders(qsizetype count) {
    QStringList ids;
    // The index padded with zeros to 17 digits, so the ids are distinct, sort in row order and are
    // the same on every call.
    for (qsizetype i = 0; i < count; ++i)
        ids.append(QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
    return ids;
}

void DropActions(QList<CalendarRemindRow>& rows) {
    for (CalendarRemindRow& row : rows) {
        row.WorkType = WorkType::None;
        row.WorkText.clear();
    }
}

bool HasAction(const QList<CalendarRemindRow>& rows) {
    return std::any_of(rows.cbegin(), rows.cend(),
                       [](const CalendarRemindRow& row) { return row.WorkType != WorkType::None; });
}
} // namespace

QString ConflictCopyMark() {
    return QStringLiteral("（冲突副本）");
}

// The time zone is taken once, so all calendars this object writes, and so their hashes, use the
// same one even if the system's zone changes meanwhile.
CalendarSyncItems::CalendarSyncItems(Kind kind, bool keepActions)
    : kind_(kind), keepActions_(keepActions), zone_(QString::fromUtf8(QTimeZone::systemTimeZoneId())) {}

QString CalendarSyncItems::ContentType() const {
    return QStringLiteral("text/calendar; charset=utf-8");
}

QString CalendarSyncItems::Suffix() const {
    return QStringLiteral(".ics");
}

QByteArray CalendarSyncItems::Calendar(const CalendarRows& rows) const {
    return WriteCalendar(rows, zone_, Stamp());
}

// The SHA-256 digest as 64 hexadecimal digits.
QByteArray CalendarSyncItems::Hash(const QByteArray& calendar) {
    return QCryptographicHash::hash(calendar, QCryptographicHash::Sha256).toHex();
}

std::optional<QHash<QString, QByteArray>> CalendarSyncItems::Hashes(QString* error) {
    const std::optional<CalendarRows> rows = ReadCalendarRows(error);
    if (!rows)
        return std::nullopt;
    // Cleared only after the read succeeded; a failed read leaves the earlier content in place.
    byUid_.clear();
    if (kind_ == Kind::Reminders) {
        // The first row of a UID creates its entry and later ones are appended, so a series
        // becomes one item with its rows in the order read.
        for (const CalendarRemindRow& row : rows->reminds)
            byUid_[UidOfRow(row)].reminds.append(row);
    } else {
        for (const CalendarTaskRow& row : rows->tasks)
            byUid_[UidOfTask(row)].tasks.append(row);
    }
    QHash<QString, QByteArray> hashes;
    hashes.reserve(byUid_.size());
    for (auto it = byUid_.cbegin(); it != byUid_.cend(); ++it)
        hashes.insert(it.key(), Hash(Calendar(*it)));
    return hashes;
}

// Looks only in byUid_, so a UID is unknown until Hashes() has loaded it or Store() or KeepCopy()
// has added it.
std::optional<QByteArray> CalendarSyncItems::Serialize(const QString& uid, QString* error) {
    const auto found = byUid_.constFind(uid);
    if (found == byUid_.cend()) {
        SetError(error, QStringLiteral("本机没有 UID 为 %1 的项目。").arg(uid));
        return std::nullopt;
    }
    return Calendar(*found);
}

// Hashes the server's item through the same writer as the local rows, not its raw bytes, so
// differences in layout that parsing drops do not count as a change. Nothing is written to the
// database. Actions stay in the rows here, whatever keepActions_ says.
std::optional<ReadItem> CalendarSyncItems::Read(const QByteArray& data, QString* error) {
    const std::optional<CalendarImport> calendar =
        ParseCalendar(data, QStringLiteral("服务器上的项目"), error);
    if (!calendar)
        return std::nullopt;
    CalendarRows rows;
    QString uid;
    if (kind_ == Kind::Reminders) {
        // An item must hold exactly one event and no task. When the parser skipped something, its
        // reasons make a better message than the general one.
        if (calendar->reminds.size() != 1 || !calendar->tasks.isEmpty()) {
            SetError(error, calendar->skipped.isEmpty() ? QStringLiteral("它不是一个事件（VEVENT）。")
                                                        : calendar->skipped.join(QStringLiteral("；")));
            return std::nullopt;
        }
        const ImportedRemind& remind = calendar->reminds.constFirst();
        uid = remind.uid;
        rows.reminds = remind.rows;
        Number(rows.reminds, Placeholders(rows.reminds.size()), remind.single);
        for (CalendarRemindRow& row : rows.reminds)
            row.UID = uid;
    } else {
        if (calendar->tasks.size() != 1 || !calendar->reminds.isEmpty()) {
            SetError(error, calendar->skipped.isEmpty() ? QStringLiteral("它不是一个待办（VTODO）。")
                                                        : calendar->skipped.join(QStringLiteral("；")));
            return std::nullopt;
        }
        const ImportedTask& task = calendar->tasks.constFirst();
        uid = task.uid;
        CalendarTaskRow row = task.row;
        row.UID = uid;
        // The server's item has no row identifier of this database, and none is reserved just for
        // a hash.
        row.task.TaskID = Placeholders(1).constFirst();
        rows.tasks.append(row);
    }
    return ReadItem{uid, Hash(Calendar(rows))};
}

std::optional<QByteArray> CalendarSyncItems::Store(const QString& uid, const QByteArray& data,
                                                   QString* error) {
    // Parsed before the transaction starts, so unreadable data never touches the stored rows.
    const std::optional<CalendarImport> calendar =
        ParseCalendar(data, QStringLiteral("服务器上的项目"), error);
    if (!calendar)
        return std::nullopt;
    CalendarRows stored;
    bool withoutAction = false;
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    // The item is replaced whole, not merged: when a series shrinks from five rows to three, no
    // old row must remain beside the new ones. The checks below can still fail; they return before
    // Commit().
    if (!DeleteCalendarRows(uid, error))
        return std::nullopt;
    if (kind_ == Kind::Reminders) {
        // The UID inside the data must be the one asked for, since the rows just deleted and those
        // about to be inserted have to belong to the same item.
        if (calendar->reminds.size() != 1 || calendar->reminds.constFirst().uid != uid) {
            SetError(error, QStringLiteral("服务器上的项目不是 UID 为 %1 的事件。").arg(uid));
            return std::nullopt;
        }
        const ImportedRemind& remind = calendar->reminds.constFirst();
        QList<CalendarRemindRow> rows = remind.rows;
        const QStringList ids =
            GetNewRowIDs(QStringLiteral("tRemind"), QStringLiteral("RemindID"), int(rows.size()), error);
        // Number() takes one id for each row, so a short list must stop here.
        if (ids.size() != rows.size())
            return std::nullopt;
        Number(rows, ids, remind.single);
        for (CalendarRemindRow& row : rows)
            row.UID = uid;
        // Done before the insert, so the action never reaches the table, not even for a moment.
        if (!keepActions_ && HasAction(rows)) {
            DropActions(rows);
            withoutAction = true;
        }
        if (!InsertRemindRows(rows, error))
            return std::nullopt;
        stored.reminds = rows;
    } else {
        if (calendar->tasks.size() != 1 || calendar->tasks.constFirst().uid != uid) {
            SetError(error, QStringLiteral("服务器上的项目不是 UID 为 %1 的待办。").arg(uid));
            return std::nullopt;
        }
        CalendarTaskRow row = calendar->tasks.constFirst().row;
        row.UID = uid;
        const QStringList ids = GetNewRowIDs(QStringLiteral("tTask"), QStringLiteral("TaskID"), 1, error);
        if (ids.isEmpty())
            return std::nullopt;
        row.task.TaskID = ids.constFirst();
        if (!InsertTaskRow(row, error))
            return std::nullopt;
        stored.tasks.append(row);
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    // The members change only after the commit, so a failure above leaves them matching the old
    // rows.
    byUid_.insert(uid, stored);
    // Removed first so that a UID is listed at most once, and no longer at all when the new
    // version was stored as it came.
    held_.removeAll(uid);
    if (withoutAction)
        held_.append(uid);
    // Hashes the rows as stored; for a held reminder that is the version without its action.
    return Hash(Calendar(stored));
}

bool CalendarSyncItems::Remove(const QString& uid, QString* error) {
    if (!DeleteCalendarRows(uid, error))
        return false;
    // Forgotten only after the rows are gone, so after a failed delete the item can still be
    // serialized.
    byUid_.remove(uid);
    return true;
}

// Saves the local version as a separate item before the server's takes its place: new UID, new row
// ids and the mark after the title. The original's rows and its entry in byUid_ stay untouched.
std::optional<ReadItem> CalendarSyncItems::KeepCopy(const QString& uid, QString* error) {
    const auto found = byUid_.constFind(uid);
    if (found == byUid_.cend()) {
        SetError(error, QStringLiteral("本机没有 UID 为 %1 的项目。").arg(uid));
        return std::nullopt;
    }
    CalendarRows copy = *found;
    const QString copyUid = NewCalendarUid();
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    if (kind_ == Kind::Reminders) {
        const QStringList ids = GetNewRowIDs(QStringLiteral("tRemind"), QStringLiteral("RemindID"),
                                             int(copy.reminds.size()), error);
        if (ids.size() != copy.reminds.size())
            return std::nullopt;
        // Read from the old rows before Number() overwrites their GroupID. An entry made by
        // Hashes() has at least one row, as constFirst() needs.
        const bool single = copy.reminds.constFirst().GroupID.isEmpty();
        Number(copy.reminds, ids, single);
        for (CalendarRemindRow& row : copy.reminds) {
            row.UID = copyUid;
            // Each row of a series carries its own text, so each one gets the mark.
            row.RemindText += ConflictCopyMark();
        }
        if (!InsertRemindRows(copy.reminds, error))
            return std::nullopt;
    } else {
        for (CalendarTaskRow& row : copy.tasks) {
            const QStringList ids = GetNewRowIDs(QStringLiteral("tTask"), QStringLiteral("TaskID"), 1, error);
            if (ids.isEmpty())
                return std::nullopt;
            row.task.TaskID = ids.constFirst();
            row.task.TaskName += ConflictCopyMark();
            row.UID = copyUid;
            if (!InsertTaskRow(row, error))
                return std::nullopt;
        }
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    // Entered under its new UID, so Serialize() can find the copy without another Hashes().
    byUid_.insert(copyUid, copy);
    return ReadItem{copyUid, Hash(Calendar(copy))};
}

bool ReleaseHeldActions(const QString& collection, const QStringList& uids, QString* error) {
    // The ETags and the token are reset together: with the old token still in place, the emptied
    // ETags alone would not bring the items back.
    Transaction transaction;
    for (const QString& uid : uids) {
        QSqlError sqlError;
        // Only a negative result is an error; a UID without a row here updates nothing and passes.
        if (Execute(QStringLiteral("update tSyncItem set ETag = '' where Collection = ? and UID = ?"),
                    {collection, uid}, &sqlError) < 0) {
            SetError(error, ErrorText(sqlError));
            return false;
        }
    }
    // The changes since the token would not name them: the next listing is a whole one.
    QSqlError sqlError;
    if (Execute(QStringLiteral("update tSyncCollection set SyncToken = '' where Collection = ?"),
                {collection}, &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return false;
    }
    return true;
}

bool ReleaseUnchangedReminders(const QString& collection, QString* error) {
    // Used only to compute hashes; nothing is stored through this object, so the flag for actions
    // has no effect here.
    CalendarSyncItems items(CalendarSyncItems::Kind::Reminders, true);
    const std::optional<QHash<QString, QByteArray>> hashes = items.Hashes(error);
    if (!hashes)
        return false;
    const std::optional<QHash<QString, SyncItemState>> states = LoadSyncStates(collection, error);
    if (!states)
        return false;
    QStringList unchanged;
    for (auto it = states->cbegin(); it != states->cend(); ++it) {
        // A reminder edited here since the last sync has another hash and is left out, so fetching
        // the server's version does not overwrite the edit. A UID no longer present here yields an
        // empty value, which equals no computed hash.
        if (hashes->value(it.key()) == it->hash)
            unchanged.append(it.key());
    }
    // Also called with an empty list; the token is then still reset and the next listing is a
    // whole one.
    return ReleaseHeldActions(collection, unchanged, error);
}
