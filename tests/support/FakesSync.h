/*
 * Keeps a WebDAV collection, the local items, the sync runner and the password store in memory, so
 * sync code can run without a network or a keyring. The collection is a map of items beside a log
 * of changed hrefs; a write goes to both, and a listing is answered from the map alone or from the
 * log and the map, depending on the token. Local items are compared by a hash of their whole
 * bytes. Tests steer the fakes through public fields and read the counters and records afterwards.
 */
#pragma once

#include "sync/DavClient.h"
#include "sync/SyncConfig.h"
#include "sync/SyncItems.h"
#include "sync/SyncRun.h"

#include <QCryptographicHash>
#include <QMap>

#include <functional>

// A WebDAV collection in memory: ETags that change with every write, conditional writes that answer 412 as
// a server does, and an RFC 6578 change log behind tokens "t<n>".
class FakeDavClient final : public DavClient {
public:
    struct Item {
        QString etag;
        QByteArray data;
    };
    QMap<QString, Item> items; // by href
    bool offersSyncCollection = true;
    // When set, every request fails with this reason (a server down or refusing).
    QString failWith;
    // Runs before a PUT or DELETE reaches the collection, with its href: another device's write in between.
    std::function<void(const QString& href)> beforeWrite;
    // When it returns true for an href, the PUT is stored but its answer is lost (a connection dropped).
    std::function<bool(const QString& href)> loseAnswer;
    // Counted on entry, so requests that `failWith` or a failed precondition turns away are
    // included.
    int lists = 0;
    int multigets = 0;
    int puts = 0;
    int deletes = 0;

    // Another device writes or deletes, unconditionally.
    void ServerPut(const QString& href, const QByteArray& data) {
        // The ETag comes from a counter, so storing identical bytes still counts as a change.
        items.insert(href, {NextEtag(), data});
        log_.append(href);
    }
    // An href that isn't in the collection is logged too, and a later delta reports it as removed.
    void ServerDelete(const QString& href) {
        items.remove(href);
        log_.append(href);
    }
    // Forgets the change log, as a server does that expires old tokens.
    void ExpireTokens() { logStart_ = log_.size(); }

    std::optional<DavListing> List(const QString&, const QString& syncToken, bool* tokenInvalid,
                                   QString* error) override {
        ++lists;
        if (!Reachable(error))
            return std::nullopt;
        DavListing listing;
        // The token is the length of the log: after three writes it is "t3", and a later List with
        // it starts at index 3, the first change the caller hasn't seen.
        if (offersSyncCollection)
            listing.syncToken = QStringLiteral("t%1").arg(log_.size());
        if (offersSyncCollection && !syncToken.isEmpty()) {
            bool ok = false;
            const int from = syncToken.mid(1).toInt(&ok);
            // A token equal to the log's length is valid and gives an empty delta. If the tokens
            // expired when the log held 5 entries, "t4" is refused and "t5" still works.
            if (!ok || from < logStart_ || from > log_.size()) {
                *tokenInvalid = true;
                *error = QStringLiteral("invalid sync token");
                return std::nullopt;
            }
            listing.delta = true;
            QStringList seen;
            for (int i = from; i < log_.size(); ++i) {
                if (!seen.contains(log_[i]))
                    seen.append(log_[i]);
            }
            // Each href is reported once, by its present state: one written and then deleted since
            // the token appears only as removed.
            for (const QString& href : seen) {
                if (items.contains(href))
                    listing.items.append({href, items[href].etag});
                else
                    listing.removed.append(href);
            }
            return listing;
        }
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            listing.items.append({it.key(), it->etag});
        return listing;
    }

    std::optional<QList<DavResource>> Multiget(const QString&, const QStringList& hrefs,
                                               QString* error) override {
        ++multigets;
        if (!Reachable(error))
            return std::nullopt;
        // An href that has gone since the listing is left out of the answer; it doesn't fail the
        // request.
        QList<DavResource> found;
        for (const QString& href : hrefs) {
            if (items.contains(href))
                found.append({href, items[href].etag, items[href].data});
        }
        return found;
    }

    DavWrite Put(const QString& href, const QByteArray& data, const QString&, const QString& etag) override {
        ++puts;
        DavWrite write;
        if (!Reachable(&write.error))
            return write;
        if (beforeWrite) {
            // A copy runs, so the hook may clear itself.
            const auto hook = beforeWrite;
            hook(href);
        }
        // Looked up after the hook, so the precondition sees what the other device has just
        // written.
        const bool exists = items.contains(href);
        // An empty ETag means "create": the href must not exist yet. Otherwise the item must exist
        // with exactly that ETag, so a caller holding "1" is refused once the hook has raised it
        // to "2".
        if ((etag.isEmpty() && exists) || (!etag.isEmpty() && (!exists || items[href].etag != etag))) {
            write.status = DavStatus::PreconditionFailed;
            return write;
        }
        ServerPut(href, data);
        // The item and its log entry are already in place here, so repeating the PUT with the same
        // ETag ends in PreconditionFailed.
        if (loseAnswer && loseAnswer(href)) {
            write.error = QStringLiteral("connection closed");
            return write;
        }
        write.status = DavStatus::Ok;
        write.etag = items[href].etag;
        return write;
    }

    DavWrite Delete(const QString& href, const QString& etag) override {
        ++deletes;
        DavWrite write;
        if (!Reachable(&write.error))
            return write;
        if (beforeWrite) {
            // A copy runs, so the hook may clear itself.
            const auto hook = beforeWrite;
            hook(href);
        }
        if (!items.contains(href)) {
            write.status = DavStatus::NotFound;
            return write;
        }
        // Unlike in Put, an empty ETag has no special meaning here: it is compared like any other.
        if (items[href].etag != etag) {
            write.status = DavStatus::PreconditionFailed;
            return write;
        }
        ServerDelete(href);
        write.status = DavStatus::Ok;
        return write;
    }

private:
    bool Reachable(QString* error) const {
        if (failWith.isEmpty())
            return true;
        *error = failWith;
        return false;
    }
    QString NextEtag() { return QStringLiteral("\"%1\"").arg(++etag_); }
    int etag_ = 0;
    QStringList log_;
    // The lowest token number still accepted. The log itself isn't cut on expiry, so token numbers
    // remain valid indexes into it.
    int logStart_ = 0;
};

// Items of the form "UID:<uid>\nSUMMARY:<text>\n" in memory.
class FakeSyncItems final : public ISyncItems {
public:
    QMap<QString, QByteArray> items; // by UID
    int copies = 0;

    static QByteArray Item(const QString& uid, const QString& summary) {
        return QStringLiteral("UID:%1\nSUMMARY:%2\n").arg(uid, summary).toUtf8();
    }
    static QString SummaryOf(const QByteArray& data) {
        for (const QByteArray& line : data.split('\n')) {
            if (line.startsWith("SUMMARY:"))
                return QString::fromUtf8(line.mid(8));
        }
        return {};
    }
    static QByteArray HashOf(const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }

    QString ContentType() const override { return QStringLiteral("text/plain"); }
    QString Suffix() const override { return QStringLiteral(".ics"); }
    std::optional<QHash<QString, QByteArray>> Hashes(QString*) override {
        QHash<QString, QByteArray> hashes;
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            hashes.insert(it.key(), HashOf(*it));
        return hashes;
    }
    // An unknown UID gives empty data, not nullopt.
    std::optional<QByteArray> Serialize(const QString& uid, QString*) override { return items.value(uid); }
    std::optional<ReadItem> Read(const QByteArray& data, QString* error) override {
        // Only parses: the first UID line names the item, and nothing is stored until Store is
        // called.
        for (const QByteArray& line : data.split('\n')) {
            if (line.startsWith("UID:"))
                return ReadItem{QString::fromUtf8(line.mid(4)), HashOf(data)};
        }
        *error = QStringLiteral("no UID");
        return std::nullopt;
    }
    std::optional<QByteArray> Store(const QString& uid, const QByteArray& data, QString*) override {
        items.insert(uid, data);
        return HashOf(data);
    }
    bool Remove(const QString& uid, QString*) override {
        items.remove(uid);
        return true;
    }
    // The original stays as it is. The copy's UID line is rewritten along with its key, "copy-1"
    // for the first, so Read on its data gives that same UID back.
    std::optional<ReadItem> KeepCopy(const QString& uid, QString*) override {
        const QString copy = QStringLiteral("copy-%1").arg(++copies);
        QByteArray data = items.value(uid);
        data.replace("UID:" + uid.toUtf8(), "UID:" + copy.toUtf8());
        data.replace("SUMMARY:", QStringLiteral("SUMMARY:冲突副本 ").toUtf8());
        items.insert(copy, data);
        // Hashed after both replacements, so it equals what Hashes reports for the copy.
        return ReadItem{copy, HashOf(items.value(copy))};
    }
};

// The sync runner of the scheduler and the settings page: records each run and answers as told.
class FakeSyncRunner final : public ISyncRunner {
public:
    QList<SyncAccount> runs;
    bool fail = false;
    QString failure = QStringLiteral("无法连接服务器 dav.example.org：Connection refused");
    SyncRunResult result;
    std::function<void()> during; // called inside each run, as the event loop turns during a real one
    QList<SyncCollectionChoice> collections;

    bool Run(const SyncAccount& account, SyncRunResult* out, QString* error) override {
        // Recorded before the hook and the failure check, so failed runs are listed as well.
        runs.append(account);
        if (during)
            during();
        if (fail) {
            *error = failure;
            return false;
        }
        *out = result;
        // An address left empty in the preset result falls back to the account's own, so a test
        // sets only those that should change.
        if (out->calendarUrl.isEmpty())
            out->calendarUrl = account.calendarUrl;
        if (out->tasksUrl.isEmpty())
            out->tasksUrl = account.tasksUrl;
        if (out->addressBookUrl.isEmpty())
            out->addressBookUrl = account.addressBookUrl;
        return true;
    }
    std::optional<QList<SyncCollectionChoice>> Discover(const SyncAccount& account, QString* error) override {
        // Shares `runs` with Run, so a discovery adds an entry there too; `during` isn't called.
        runs.append(account);
        if (fail) {
            *error = failure;
            return std::nullopt;
        }
        return collections;
    }
};

// The Secret Service: a map of passwords, or none at all (`available` false).
class FakeSyncSecrets final : public ISyncSecrets {
public:
    bool available = true;
    QHash<QString, QString> passwords; // "user@url"
    int reads = 0;

    std::optional<QString> Password(const QString& url, const QString& user, QString* error) override {
        ++reads;
        if (!available) {
            *error = QStringLiteral("没有 Secret Service");
            return std::nullopt;
        }
        // A missing password comes back as an empty string with no error; nullopt is kept for an
        // unavailable service.
        return passwords.value(user + QLatin1Char('@') + url);
    }
    bool SetPassword(const QString& url, const QString& user, const QString& password,
                     QString* error) override {
        if (!available) {
            *error = QStringLiteral("没有 Secret Service");
            return false;
        }
        passwords.insert(user + QLatin1Char('@') + url, password);
        return true;
    }
};
