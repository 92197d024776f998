#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a sync needs of a WebDAV server (CalDAV, CardDAV): listing a collection, fetching items, and
// conditional writes. Hrefs are absolute paths on the server ("/user/calendar/x.ics"), as servers give them.

struct DavEntry {
    QString href;
    QString etag;
};

struct DavListing {
    QList<DavEntry> items; // every item, or with `delta` the ones changed since the token
    QStringList removed;   // with `delta`: the hrefs gone since the token
    QString syncToken;     // the collection's new sync token; empty when the server offers none
    bool delta = false;
};

struct DavResource {
    QString href;
    QString etag;
    QByteArray data;
};

enum class DavStatus {
    Ok,
    PreconditionFailed, // 412: the item is not at the ETag the write was conditional on
    NotFound,
    Failed,
};

struct DavWrite {
    DavStatus status = DavStatus::Failed;
    QString etag;  // the new ETag after a PUT, when the server gave one
    QString error; // the reason, for Failed
};

class DavClient {
public:
    virtual ~DavClient() = default;
    // The items of a collection. With a sync token on a server that offers sync-collection (RFC 6578): the
    // changes since it. With no token or no sync-collection: every item. A token the server no longer knows
    // sets `tokenInvalid` and gives none, so the caller asks again without one.
    virtual std::optional<DavListing> List(const QString& collection, const QString& syncToken,
                                           bool* tokenInvalid, QString* error) = 0;
    // The items at those hrefs (calendar-multiget or addressbook-multiget); an href that is gone is left out.
    virtual std::optional<QList<DavResource>> Multiget(const QString& collection, const QStringList& hrefs,
                                                       QString* error) = 0;
    // PUT with If-Match: etag, or with If-None-Match: * when `etag` is empty (a new item).
    virtual DavWrite Put(const QString& href, const QByteArray& data, const QString& contentType,
                         const QString& etag) = 0;
    // DELETE with If-Match: etag.
    virtual DavWrite Delete(const QString& href, const QString& etag) = 0;
};
