/*
 * Brings one server collection and the local items to the same state. Run loads the state recorded
 * at the last sync, the local hashes and the server's listing, then passes each UID to Process.
 * Process sums up which sides have the item and which changed, DecideSync picks an action from
 * that, and Apply carries it out. Writes depend on the recorded ETag; when the server's item has
 * moved on, it is fetched again and the decision repeated. The new sync token is saved last, so a
 * run that stops early lists the same changes again.
 */
#include "sync/SyncEngine.h"

#include "services/ErrorOut.h"
#include "sync/SyncState.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

// Decides from five flags alone, without touching either side. A change wins over a deletion: an
// item deleted here but changed there is downloaded, and one deleted there but changed here is
// uploaded again.
SyncAction DecideSync(const SyncSides& s) {
    if (!s.known) {
        // With no recorded state nobody can say which side is newer, so the contents are compared
        // before anything is overwritten.
        if (s.here && s.there)
            return SyncAction::Compare;
        if (s.here)
            return SyncAction::UploadNew;
        return s.there ? SyncAction::Download : SyncAction::None;
    }
    if (!s.here && !s.there)
        return SyncAction::Forget;
    if (!s.here)
        return s.changedThere ? SyncAction::Download : SyncAction::DeleteThere;
    // UploadNew rather than Upload, because the server no longer has an ETag for the write to
    // match.
    if (!s.there)
        return s.changedHere ? SyncAction::UploadNew : SyncAction::DeleteHere;
    if (s.changedHere && s.changedThere)
        return SyncAction::Compare;
    if (s.changedHere)
        return SyncAction::Upload;
    return s.changedThere ? SyncAction::Download : SyncAction::None;
}

QString SyncSummary::Line() const {
    return QStringLiteral("上传 %1，下载 %2，删除 %3，冲突 %4")
        .arg(uploaded)
        .arg(downloaded)
        .arg(deleted)
        .arg(conflicts);
}

QString NewItemHref(const QString& collection, const QString& uid, const QString& suffix) {
    // A UID that could break a path, such as one with a slash or space, is replaced by its SHA-1
    // in hex. The same UID gives the same name each time: "a-1" in "/user/book" with ".vcf"
    // becomes "/user/book/a-1.vcf".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@-]{1,200}$"));
    const QString name =
        plain.match(uid).hasMatch()
            ? uid
            : QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex());
    QString base = collection;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + name + suffix;
}

namespace {
// The most hrefs one multiget asks for: servers answer a few hundred items quickly.
constexpr int kMultigetBatch = 200;
// A write that keeps losing races is left for the next sync.
constexpr int kMaxAttempts = 3;

// The server's side of one item. An item whose ETag still matches the recorded one is entered
// without data and hash, so those two may be read only for items that were fetched.
struct Remote {
    QString href;
    QString etag;
    bool fetched = false;
    QByteArray data;
    QByteArray hash;
};

// Race means the server's item was not as the write expected, and Process tries again. Failed ends
// the whole run.
enum class Outcome { Done, Race, Failed };

// One run over one collection. states_, local_ and remote_ are keyed by UID and are updated after
// each step, so a repeated decision or a later copy sees the current position. The client, items
// and summary are held by reference and must outlive the run.
class SyncRun {
public:
    SyncRun(DavClient& client, ISyncItems& items, const QString& collection, SyncSummary& summary,
            QString* error)
        : client_(client), items_(items), collection_(collection), summary_(summary), error_(error) {}

    bool Run() {
        const std::optional<QHash<QString, SyncItemState>> states = LoadSyncStates(collection_, error_);
        if (!states)
            return false;
        states_ = *states;
        const std::optional<QHash<QString, QByteArray>> local = items_.Hashes(error_);
        if (!local)
            return false;
        local_ = *local;
        const std::optional<QString> token = LoadSyncToken(collection_, error_);
        if (!token)
            return false;
        // Needs states_ to be loaded, since a delta listing is completed from the recorded hrefs
        // and ETags.
        const std::optional<QString> newToken = ReadServer(*token);
        if (!newToken)
            return false;

        // The union of all three maps is needed: an item deleted on both sides is found only in
        // states_, a new one only in local_ or remote_.
        QSet<QString> uids;
        for (auto it = states_.cbegin(); it != states_.cend(); ++it)
            uids.insert(it.key());
        for (auto it = local_.cbegin(); it != local_.cend(); ++it)
            uids.insert(it.key());
        for (auto it = remote_.cbegin(); it != remote_.cend(); ++it)
            uids.insert(it.key());
        QStringList ordered(uids.cbegin(), uids.cend());
        // QSet has no fixed order; sorting makes the order of the work and of the reported
        // problems repeatable.
        ordered.sort();
        for (const QString& uid : ordered) {
            if (skipped_.contains(uid))
                continue;
            if (!Process(uid))
                return false;
        }
        // The copies a conflict kept go up now, so the other devices see them in this round.
        while (!copies_.isEmpty()) {
            // Taken from the front one at a time, because Process can append another copy while
            // the list is worked off.
            const QString uid = copies_.takeFirst();
            if (!Process(uid))
                return false;
        }
        // This token dates from before the run's own writes, so the next delta may list them
        // again. They then carry the ETag already recorded and are not fetched.
        return SaveSyncToken(collection_, *newToken, error_);
    }

private:
    // Lists the collection and fetches every item that is new or changed there. Gives the new sync token.
    std::optional<QString> ReadServer(const QString& token) {
        bool tokenInvalid = false;
        std::optional<DavListing> listing = client_.List(collection_, token, &tokenInvalid, error_);
        if (!listing && tokenInvalid && !token.isEmpty())
            listing = client_.List(collection_, QString(), &tokenInvalid, error_);
        if (!listing)
            return std::nullopt;

        QHash<QString, QString> etags; // href to ETag
        // A delta names only differences, so it is laid over the recorded items. With a at 1 and b
        // at 2 recorded, a delta with a at 3 and b removed leaves just a at 3. A full listing
        // starts empty, so whatever it lacks counts as gone.
        if (listing->delta) {
            for (auto it = states_.cbegin(); it != states_.cend(); ++it)
                etags.insert(it->href, it->etag);
            for (const QString& href : listing->removed)
                etags.remove(href);
        }
        for (const DavEntry& entry : listing->items)
            etags.insert(entry.href, entry.etag);

        QHash<QString, QString> uidOfHref;
        for (auto it = states_.cbegin(); it != states_.cend(); ++it)
            uidOfHref.insert(it->href, it.key());
        QStringList wanted;
        for (auto it = etags.cbegin(); it != etags.cend(); ++it) {
            const auto known = uidOfHref.constFind(it.key());
            // Only unknown hrefs and those with a different ETag are fetched; the others are
            // entered as present and unchanged.
            if (known == uidOfHref.cend() || states_.value(*known).etag != it.value())
                wanted.append(it.key());
            else
                remote_.insert(*known, {it.key(), it.value(), false, {}, {}});
        }
        wanted.sort();
        // mid() gives a shorter last part: 450 hrefs are asked for as 200, 200 and 50. With
        // nothing wanted no request is made.
        for (qsizetype start = 0; start < wanted.size(); start += kMultigetBatch) {
            const std::optional<QList<DavResource>> batch =
                client_.Multiget(collection_, wanted.mid(start, kMultigetBatch), error_);
            if (!batch)
                return std::nullopt;
            for (const DavResource& resource : *batch)
                TakeFetched(resource);
        }
        return listing->syncToken;
    }

    void TakeFetched(const DavResource& resource) {
        QString why;
        const std::optional<ReadItem> read = items_.Read(resource.data, &why);
        if (!read) {
            summary_.problems.append(QStringLiteral("%1：%2").arg(resource.href, why));
            return;
        }
        // Unchanged items are already in remote_ here, so a clash with one of them is noticed as
        // well as one between two fetched items.
        const auto other = remote_.constFind(read->uid);
        if (other != remote_.cend() && other->href != resource.href) {
            // Which one is meant cannot be told; merging them would lose one, so neither is touched.
            summary_.problems.append(QStringLiteral("服务器上有两个项目的 UID 相同（%1）：%2 和 %3，未同步。")
                                         .arg(read->uid, other->href, resource.href));
            skipped_.insert(read->uid);
            return;
        }
        remote_.insert(read->uid, {resource.href, resource.etag, true, resource.data, read->hash});
    }

    // An href the server or the recorded state gives comes first, because an item made by another
    // program need not follow NewItemHref.
    QString HrefOf(const QString& uid) const {
        if (const auto it = remote_.constFind(uid); it != remote_.cend())
            return it->href;
        if (const auto it = states_.constFind(uid); it != states_.cend())
            return it->href;
        return NewItemHref(collection_, uid, items_.Suffix());
    }

    // Fetches the server's item again after a lost race.
    bool Refresh(const QString& uid) {
        // Worked out before the entry is removed below, since HrefOf looks in remote_ first.
        const QString href = HrefOf(uid);
        const std::optional<QList<DavResource>> fetched = client_.Multiget(collection_, {href}, error_);
        if (!fetched)
            return false;
        // The entry stays out when the href is gone or now holds another UID, and the next
        // decision then takes the item as missing on the server.
        remote_.remove(uid);
        for (const DavResource& resource : *fetched) {
            if (resource.href != href)
                continue;
            QString why;
            const std::optional<ReadItem> read = items_.Read(resource.data, &why);
            if (read && read->uid == uid)
                remote_.insert(uid, {resource.href, resource.etag, true, resource.data, read->hash});
        }
        return true;
    }

    bool Process(const QString& uid) {
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            // Looked up anew on each attempt, because Refresh has changed remote_ since the last
            // one.
            const auto state = states_.constFind(uid);
            const auto here = local_.constFind(uid);
            const auto there = remote_.constFind(uid);
            SyncSides sides;
            sides.known = state != states_.cend();
            sides.here = here != local_.cend();
            sides.there = there != remote_.cend();
            // The flags before the comparison keep an end iterator from being dereferenced.
            // Without a recorded state nothing counts as changed.
            sides.changedHere = sides.known && sides.here && *here != state->hash;
            sides.changedThere = sides.known && sides.there && there->etag != state->etag;
            const SyncAction action = DecideSync(sides);
            // A deletion against a change keeps the change and tells the user, as a conflict does.
            const bool deletion = sides.known && ((!sides.here && sides.changedThere && sides.there) ||
                                                  (!sides.there && sides.changedHere && sides.here));
            switch (Apply(action, uid)) {
            case Outcome::Done:
                // Put or Download has already counted the transfer, so it is taken back and
                // counted as a conflict instead. The entry names no copy, since only one version
                // is left.
                if (deletion) {
                    if (action == SyncAction::Download)
                        --summary_.downloaded;
                    else if (action == SyncAction::UploadNew)
                        --summary_.uploaded;
                    ++summary_.conflicts;
                    summary_.conflictList.append({collection_, uid, QString(), true, !sides.here, QString()});
                }
                return true;
            case Outcome::Failed:
                return false;
            case Outcome::Race:
                if (!Refresh(uid))
                    return false;
                break;
            }
        }
        // Returns true so that one contested item does not stop the rest of the run.
        summary_.problems.append(QStringLiteral("%1 在同步时一再被另一台设备修改，留待下次同步。").arg(uid));
        return true;
    }

    // The stored state is written first and the map follows only on success, so the two agree.
    // Forget works the same way.
    bool Record(const QString& uid, const SyncItemState& state) {
        if (!SaveSyncState(collection_, uid, state, error_))
            return false;
        states_.insert(uid, state);
        return true;
    }

    bool Forget(const QString& uid) {
        if (!ForgetSyncState(collection_, uid, error_))
            return false;
        states_.remove(uid);
        return true;
    }

    // The ETag a write left: the server's answer, else the item fetched again.
    std::optional<QString> EtagAfterWrite(const QString& href, const DavWrite& write) {
        if (!write.etag.isEmpty())
            return write.etag;
        const std::optional<QList<DavResource>> fetched = client_.Multiget(collection_, {href}, error_);
        if (!fetched)
            return std::nullopt;
        for (const DavResource& resource : *fetched) {
            if (resource.href == href)
                return resource.etag;
        }
        // The item was not returned. An empty ETag differs from any non-empty one listed later, so
        // the next sync fetches the item again.
        return QString();
    }

    Outcome Put(const QString& uid, const QString& href, const QString& etag) {
        const std::optional<QByteArray> data = items_.Serialize(uid, error_);
        if (!data)
            return Outcome::Failed;
        const DavWrite write = client_.Put(href, *data, items_.ContentType(), etag);
        // NotFound is a race too: if the item was deleted there during the run, Refresh finds
        // nothing, DecideSync turns to UploadNew, and Process counts a conflict.
        if (write.status == DavStatus::PreconditionFailed || write.status == DavStatus::NotFound)
            return Outcome::Race;
        if (write.status != DavStatus::Ok) {
            SetError(error_, write.error);
            return Outcome::Failed;
        }
        const std::optional<QString> newEtag = EtagAfterWrite(href, write);
        // Records the hash taken when the items were read, together with the new ETag, so that
        // neither side looks changed next time.
        if (!newEtag || !Record(uid, {href, *newEtag, local_.value(uid)}))
            return Outcome::Failed;
        remote_.insert(uid, {href, *newEtag, false, {}, {}});
        ++summary_.uploaded;
        return Outcome::Done;
    }

    Outcome Download(const QString& uid) {
        // Relies on the entry having its data. That holds because Download follows only for items
        // new or changed on the server, and ReadServer or Refresh fetched those.
        const Remote& there = remote_[uid];
        const std::optional<QByteArray> hash = items_.Store(uid, there.data, error_);
        if (!hash)
            return Outcome::Failed;
        local_.insert(uid, *hash);
        // The hash is the one Store gave for what is now kept here, not the one read from the
        // server's data. If storing alters a field, the item still does not count as a local
        // change.
        if (!Record(uid, {there.href, there.etag, *hash}))
            return Outcome::Failed;
        ++summary_.downloaded;
        return Outcome::Done;
    }

    Outcome Apply(SyncAction action, const QString& uid) {
        switch (action) {
        case SyncAction::None:
            return Outcome::Done;
        case SyncAction::Upload:
            return Put(uid, states_.value(uid).href, states_.value(uid).etag);
        case SyncAction::UploadNew:
            // The empty ETag makes this a create-only write, so an item that appeared at that href
            // meanwhile is not overwritten but ends in a race.
            return Put(uid, HrefOf(uid), QString());
        case SyncAction::Download:
            return Download(uid);
        case SyncAction::DeleteHere:
            // The item goes before its state. If the run stops between the two, the next one finds
            // a state with neither side and forgets it; the other way round, the item would look
            // new here and be uploaded again.
            if (!items_.Remove(uid, error_))
                return Outcome::Failed;
            local_.remove(uid);
            if (!Forget(uid))
                return Outcome::Failed;
            ++summary_.deleted;
            return Outcome::Done;
        case SyncAction::DeleteThere: {
            const SyncItemState state = states_.value(uid);
            const DavWrite write = client_.Delete(state.href, state.etag);
            // NotFound is not tested because it passes as success: the item is already gone, which
            // is what was wanted.
            if (write.status == DavStatus::PreconditionFailed)
                return Outcome::Race;
            if (write.status == DavStatus::Failed) {
                SetError(error_, write.error);
                return Outcome::Failed;
            }
            remote_.remove(uid);
            if (!Forget(uid))
                return Outcome::Failed;
            ++summary_.deleted;
            return Outcome::Done;
        }
        case SyncAction::Forget:
            return Forget(uid) ? Outcome::Done : Outcome::Failed;
        case SyncAction::Compare: {
            const Remote there = remote_.value(uid);
            const QByteArray hash = local_.value(uid);
            // Equal contents need no transfer; recording the state is enough. This is how items
            // already present on both sides are matched at a first sync.
            if (there.hash == hash)
                return Record(uid, {there.href, there.etag, hash}) ? Outcome::Done : Outcome::Failed;
            // Both changed: the server's version is taken and ours kept beside it, so nothing is lost.
            const std::optional<ReadItem> copy = items_.KeepCopy(uid, error_);
            if (!copy)
                return Outcome::Failed;
            // Process needs this entry to see the copy as present here, and Put takes the hash to
            // record from it.
            local_.insert(copy->uid, copy->hash);
            const Outcome stored = Download(uid);
            if (stored != Outcome::Done)
                return stored;
            // The download belongs to the conflict, so it is taken back from the count and the
            // item appears once in the summary.
            --summary_.downloaded;
            ++summary_.conflicts;
            summary_.conflictCopies.append(copy->uid);
            summary_.conflictList.append({collection_, uid, copy->uid, false, false, QString()});
            copies_.append(copy->uid);
            return Outcome::Done;
        }
        }
        return Outcome::Failed;
    }

    DavClient& client_;
    ISyncItems& items_;
    QString collection_;
    SyncSummary& summary_;
    QString* error_;
    QHash<QString, SyncItemState> states_;
    QHash<QString, QByteArray> local_;
    QHash<QString, Remote> remote_;
    QSet<QString> skipped_;
    QStringList copies_;
};
} // namespace

bool SyncCollection(DavClient& client, ISyncItems& items, const QString& collection, SyncSummary* summary,
                    QString* error) {
    // Stands in when the caller wants no summary. It is declared before the run, which keeps a
    // reference to it.
    SyncSummary local;
    SyncRun run(client, items, collection, summary ? *summary : local, error);
    return run.Run();
}
