/*
 * Presents the rows of bus_person as vCards keyed by UID, so that a sync can compare, write and
 * delete contacts without knowing the tables. Hashes has to run first: it gives contacts without a
 * UID one and fills byUid_, where Serialize, Store, Remove and KeepCopy look the UID up. Store,
 * Remove and KeepCopy work in a transaction and change byUid_ only after the commit, so the map
 * does not run ahead of the tables. Contents are compared by a hash of the card written from the
 * fields, for stored rows and received cards alike.
 */
#include "sync/ContactSyncItems.h"

#include "contacts/Tags.h"
#include "contacts/VCard.h"
#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "sync/CalendarSyncItems.h"

#include <QCryptographicHash>

namespace {
// Hashes the card that WriteVCards makes of the fields, not the bytes a server sent. Line folding
// or property order in a received card therefore makes no difference, and neither does the UID,
// which ContactCard adds separately.
QByteArray Hash(const cPersonFields& contact) {
    return QCryptographicHash::hash(WriteVCards({contact}), QCryptographicHash::Sha256).toHex();
}

// Reads the row back through the same conversion that Hashes uses. Store and KeepCopy call it
// before their commit, so a row that cannot be read back stops the write.
std::optional<cPersonFields> StoredContact(const QString& personID, QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select * from bus_person where personID = ?"), {personID}, &sqlError);
    // No record set means the query failed; an empty one means the row is gone. The two get
    // different messages.
    if (!rows || rows->IsEmpty()) {
        SetError(error,
                 rows ? QStringLiteral("联系人 %1 已不在数据库中。").arg(personID) : ErrorText(sqlError));
        return std::nullopt;
    }
    return PersonFromRecord(rows->rows.constFirst());
}

bool SaveUid(const QString& personID, const QString& uid, QString* error) {
    QSqlError sqlError;
    if (Execute(QStringLiteral("insert or replace into tContactUid (personID, UID) values (?, ?)"),
                {personID, uid}, &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}

// Stores a contact as a new row with the UID; gives its personID.
std::optional<QString> AddContact(cPersonFields contact, const QString& uid, QString* error) {
    // The contact is taken by value, so the tag text can be replaced by what CountTags gives
    // without changing the caller's copy.
    if (contact.thetag) {
        const std::optional<QString> tags = CountTags(*contact.thetag, true, error);
        if (!tags)
            return std::nullopt;
        contact.thetag = *tags;
    }
    // The person row comes first because its new personID is the key of the UID row. The caller
    // must hold the transaction that joins the two writes.
    const QString id = cPerson().AddPerson(contact, error);
    if (id.isEmpty() || !SaveUid(id, uid, error))
        return std::nullopt;
    return id;
}
} // namespace

QString VCardUid(const QByteArray& card) {
    QByteArray unfolded = card;
    // Joins folded lines, so "UID:ab\r\n cd" becomes "UID:abcd". The CRLF forms go first:
    // replacing "\n " first would leave a stray CR inside the value.
    unfolded.replace("\r\n ", "").replace("\r\n\t", "").replace("\n ", "").replace("\n\t", "");
    for (const QByteArray& raw : unfolded.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Parameters are cut off and case is ignored: "uid;VALUE=text:abc" gives the name "UID"
        // and the value "abc". The first UID line decides.
        const QByteArray name = line.left(colon).split(';').constFirst().toUpper();
        if (name == "UID")
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return QString();
}

QByteArray ContactCard(const cPersonFields& contact, const QString& uid) {
    QByteArray card = WriteVCards({contact});
    const QByteArray version = "VERSION:3.0\r\n";
    // The UID goes directly after the VERSION line, so this relies on WriteVCards writing exactly
    // that line.
    const qsizetype at = card.indexOf(version);
    // A UID is plain text in practice; a comma or semicolon in one made elsewhere is escaped as a value.
    QString value = uid;
    // Backslashes are doubled first; done last, this would double the ones just put before commas
    // and semicolons. "a,b" becomes "a\,b".
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char(','), QStringLiteral("\\,"))
        .replace(QLatin1Char(';'), QStringLiteral("\\;"));
    card.insert(at + version.size(), "UID:" + value.toUtf8() + "\r\n");
    return card;
}

QString ContactSyncItems::ContentType() const {
    return QStringLiteral("text/vcard; charset=utf-8");
}

QString ContactSyncItems::Suffix() const {
    return QStringLiteral(".vcf");
}

std::optional<QHash<QString, QByteArray>> ContactSyncItems::Hashes(QString* error) {
    QSqlError sqlError;
    // Contacts that have no UID yet are given one first, in one transaction.
    {
        // The join further down gives only contacts with a row in tContactUid, so a contact left
        // without one would not be synced at all.
        const std::optional<RecordSet> missing = Select(
            QStringLiteral("select personID from bus_person where personID not in (select personID from "
                           "tContactUid)"),
            {}, &sqlError);
        if (!missing) {
            SetError(error, ErrorText(sqlError));
            return std::nullopt;
        }
        if (!missing->IsEmpty()) {
            Transaction transaction;
            for (const QSqlRecord& row : missing->rows) {
                if (!SaveUid(row.value(0).toString(), NewCalendarUid(), error))
                    return std::nullopt;
            }
            if (!transaction.Commit()) {
                SetError(error, ErrorText(gConn().lastError()));
                return std::nullopt;
            }
        }
    }
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select p.*, u.UID as SyncUid from bus_person p join tContactUid u on "
                              "u.personID = p.personID"),
               {}, &sqlError);
    if (!rows) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    // Cleared only after the queries have succeeded, so an error leaves the earlier map as it was.
    byUid_.clear();
    QHash<QString, QByteArray> hashes;
    for (const QSqlRecord& row : rows->rows) {
        const QString uid = row.value(QStringLiteral("SyncUid")).toString();
        const cPersonFields contact = PersonFromRecord(row);
        // The fields are kept with the personID so that Serialize and KeepCopy work from the same
        // contents that were hashed here, without another query.
        byUid_.insert(uid, {row.value(QStringLiteral("personID")).toString(), contact});
        hashes.insert(uid, Hash(contact));
    }
    return hashes;
}

std::optional<QByteArray> ContactSyncItems::Serialize(const QString& uid, QString* error) {
    const auto found = byUid_.constFind(uid);
    if (found == byUid_.cend()) {
        SetError(error, QStringLiteral("本机没有 UID 为 %1 的联系人。").arg(uid));
        return std::nullopt;
    }
    return ContactCard(found->fields, uid);
}

std::optional<ReadItem> ContactSyncItems::Read(const QByteArray& data, QString* error) {
    const VCardReadResult read = ReadVCards(data);
    // An item must hold exactly one contact. A card set with two is refused, since one UID could
    // not stand for both.
    if (!read.error.isEmpty() || read.contacts.size() != 1) {
        SetError(error,
                 read.error.isEmpty() ? QStringLiteral("它不是一张可读的名片（vCard）。") : read.error);
        return std::nullopt;
    }
    const QString uid = VCardUid(data);
    if (uid.isEmpty()) {
        SetError(error, QStringLiteral("名片没有 UID。"));
        return std::nullopt;
    }
    // The hash is of the parsed fields, which makes it comparable with the ones from Hashes.
    return ReadItem{uid, Hash(read.contacts.constFirst())};
}

std::optional<QByteArray> ContactSyncItems::Store(const QString& uid, const QByteArray& data,
                                                  QString* error) {
    const VCardReadResult read = ReadVCards(data);
    if (!read.error.isEmpty() || read.contacts.size() != 1) {
        SetError(error,
                 read.error.isEmpty() ? QStringLiteral("它不是一张可读的名片（vCard）。") : read.error);
        return std::nullopt;
    }
    cPersonFields contact = read.contacts.constFirst();
    Transaction transaction;
    // Checked before the first write, because the update or insert and the UID row must succeed or
    // fail together.
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    QString personID;
    const auto found = byUid_.constFind(uid);
    bool updated = false;
    // A UID in byUid_ means the contact exists here and its row is updated in place, keeping the
    // personID. Without an earlier Hashes call the map is empty and the card would be added as a
    // new contact.
    if (found != byUid_.cend()) {
        if (contact.thetag) {
            const std::optional<QString> tags = CountTags(*contact.thetag, false, error);
            if (!tags)
                return std::nullopt;
            contact.thetag = *tags;
        }
        const cPerson::UpdateResult result = cPerson().UpdatePerson(found->personID, contact, error);
        if (result == cPerson::UpdateResult::Failed)
            return std::nullopt;
        // A result that is neither Saved nor Failed leaves this false, and the contact is then
        // added as a new row under the same UID.
        updated = result == cPerson::UpdateResult::Saved;
        personID = found->personID;
    }
    if (!updated) {
        const std::optional<QString> id = AddContact(contact, uid, error);
        if (!id)
            return std::nullopt;
        personID = *id;
    }
    // What the database holds may differ from the card, for instance in the tag text that
    // CountTags gave back. Hashing the stored row gives the value the next Hashes call finds, so
    // the item does not look changed here.
    const std::optional<cPersonFields> stored = StoredContact(personID, error);
    if (!stored)
        return std::nullopt;
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    byUid_.insert(uid, {personID, *stored});
    return Hash(*stored);
}

bool ContactSyncItems::Remove(const QString& uid, QString* error) {
    const auto found = byUid_.constFind(uid);
    // A UID that is not here counts as removed, so repeating a removal is no error.
    if (found == byUid_.cend())
        return true;
    Transaction transaction;
    QSqlError sqlError;
    // Only a negative result is a failure; deleting no rows passes. Both deletes share the
    // transaction, so no UID row stays behind without its contact.
    if (Execute(QStringLiteral("delete from bus_person where personID = ?"), {found->personID}, &sqlError) <
            0 ||
        Execute(QStringLiteral("delete from tContactUid where personID = ?"), {found->personID}, &sqlError) <
            0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return false;
    }
    // Comes after the deletes and the commit, because found points into this map and supplies the
    // personID.
    byUid_.remove(uid);
    return true;
}

std::optional<ReadItem> ContactSyncItems::KeepCopy(const QString& uid, QString* error) {
    const auto found = byUid_.constFind(uid);
    if (found == byUid_.cend()) {
        SetError(error, QStringLiteral("本机没有 UID 为 %1 的联系人。").arg(uid));
        return std::nullopt;
    }
    cPersonFields copy = found->fields;
    // The mark changes the name and with it the hash, and lets the user tell the copy from the
    // original, which stays under its own UID.
    copy.personName += ConflictCopyMark();
    const QString copyUid = NewCalendarUid();
    Transaction transaction;
    const std::optional<QString> id = AddContact(copy, copyUid, error);
    if (!id)
        return std::nullopt;
    const std::optional<cPersonFields> stored = StoredContact(*id, error);
    if (!stored)
        return std::nullopt;
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    // Entered in the map so that the copy can be serialized and uploaded in the same run without
    // another Hashes call.
    byUid_.insert(copyUid, {*id, *stored});
    return ReadItem{copyUid, Hash(*stored)};
}
