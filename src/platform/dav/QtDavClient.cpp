/*
 * Speaks WebDAV, CalDAV and CardDAV to one server, each call blocking until its answer is in.
 * Every request goes through Send, which checks the address, adds the credentials and folds
 * network, certificate and HTTP failures into one error text; Multistatus parses XML answers on
 * top of it. Discover finds the collections, List tells which items exist or changed, Multiget
 * fetches them, and Put and Delete make their writes depend on the ETag, so that a change made
 * elsewhere is noticed. Hrefs travel through the code decoded, as the parser returns them, and are
 * encoded again for sending.
 */
#include "dav/QtDavClient.h"

#include "services/ErrorOut.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>

namespace {
const QByteArray kXmlType = QByteArrayLiteral("application/xml; charset=utf-8");

QByteArray Escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// An href as it goes into a request body: the path percent-encoded.
QByteArray EncodedHref(const QString& href) {
    // Takes a decoded path and escapes twice, for the URL and then for XML, because an ampersand
    // is legal in a path but not in XML text: /c/a b&c.ics becomes /c/a%20b&amp;c.ics.
    QUrl url;
    url.setPath(href);
    return Escaped(url.path(QUrl::FullyEncoded));
}

QString WithoutSlash(QString path) {
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Servers differ on the final slash of a collection, so /cal/ and /cal must compare equal;
// otherwise a collection would turn up as an item of itself.
bool SamePath(const QString& a, const QString& b) {
    return WithoutSlash(a) == WithoutSlash(b);
}

QString StatusError(int status, const QString& verb, const QString& href) {
    switch (status) {
    case 401:
        return QStringLiteral("服务器拒绝了用户名或密码（401）。");
    case 403:
        return QStringLiteral("服务器不允许访问 %1（403）。").arg(href);
    case 404:
        return QStringLiteral("服务器上没有 %1（404）。").arg(href);
    case 507:
        return QStringLiteral("服务器的存储空间已满（507），未能保存。");
    default:
        return QStringLiteral("服务器对 %1 %2 的回答是 %3。").arg(verb, href).arg(status);
    }
}
} // namespace

// The redirect policy follows redirects but refuses one that leads from https to http.
QtDavClient::QtDavClient(const QUrl& server, const QString& user, const QString& password)
    : server_(server), user_(user), password_(password) {
    // Every write is conditional on what we read, so a cached answer would mislead.
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

bool QtDavClient::CheckAddress(const QUrl& url, QString* error) {
    if (!url.isValid() || url.host().isEmpty()) {
        SetError(error, QStringLiteral("服务器地址“%1”无效。").arg(url.toString()));
        return false;
    }
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() == QLatin1String("http")) {
        const QHostAddress address(url.host());
        if (url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return true;
        SetError(error,
                 QStringLiteral("服务器地址“%1”没有加密：只有本机的服务器可以用 http，其他服务器请用 https。")
                     .arg(url.toString()));
        return false;
    }
    SetError(error, QStringLiteral("服务器地址“%1”不是 http 或 https 地址。").arg(url.toString()));
    return false;
}

DavReply QtDavClient::Send(const QByteArray& verb, const QString& href, const QByteArray& body,
                           const QHash<QByteArray, QByteArray>& headers) {
    DavReply answer;
    // Only the path of an absolute href is used. Scheme, host and port come from the configured
    // server, so an href in an answer cannot direct the request, and the password with it, to
    // another host.
    QUrl url = server_;
    if (href.startsWith(QLatin1String("http://")) || href.startsWith(QLatin1String("https://")))
        url.setPath(QUrl(href).path());
    else if (!href.isEmpty())
        url.setPath(href);
    if (!CheckAddress(url, &answer.error))
        return answer;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    // Skips the cache: an old ETag or listing would make the conditions of later writes wrong.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!user_.isEmpty())
        request.setRawHeader("Authorization",
                             "Basic " + (user_ + QLatin1Char(':') + password_).toUtf8().toBase64());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    // Counted just before sending, so an address refused above does not count.
    ++requests_;
    if (observer_)
        observer_(verb);
    QNetworkReply* reply = network_.sendCustomRequest(request, verb, body);
    QStringList sslReasons;
    // Only collects the reasons. Since ignoreSslErrors is not called, Qt breaks off the connection
    // and the reply finishes with an error.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&sslReasons](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            sslReasons.append(error.errorString());
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A quit that arrives before exec has no effect, so a reply that is already finished must not
    // be waited for. User input is held back during the wait, but timers and sockets go on being
    // served.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Without an HTTP answer the attribute is missing and converts to 0, so status 0 stands for a
    // failure of the connection rather than of the request.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.etag = QString::fromLatin1(reply->rawHeader("ETag"));
    // The order of the tests matters. A rejected certificate also leaves no status and would
    // otherwise be reported as a plain connection failure. Qt sets an error for statuses such as
    // 404 too, so only after those are dealt with does an error mean a broken transfer. Status is
    // then set to 0 because List looks at the status first: a 207 cut off halfway must not be
    // parsed as a listing.
    if (!sslReasons.isEmpty()) {
        answer.status = 0;
        answer.error = QStringLiteral("服务器 %1 的证书无法验证，已拒绝连接：%2")
                           .arg(url.host(), sslReasons.join(QStringLiteral("；")));
    } else if (answer.status == 0) {
        answer.error = QStringLiteral("无法连接服务器 %1：%2").arg(url.host(), reply->errorString());
    } else if (answer.status < 200 || answer.status > 299) {
        answer.error = StatusError(answer.status, QString::fromLatin1(verb), url.path());
    } else if (reply->error() != QNetworkReply::NoError) {
        // The connection dropped after the status line: the body is not whole.
        answer.error = QStringLiteral("与服务器 %1 的连接中断：%2").arg(url.host(), reply->errorString());
        answer.status = 0;
    }
    reply->deleteLater();
    return answer;
}

std::optional<DavMultistatus> QtDavClient::Multistatus(const QByteArray& verb, const QString& href,
                                                       const QByteArray& body, const QByteArray& depth,
                                                       QString* error) {
    // Send reports any status outside 200 to 299 as an error, so only successful answers get to
    // the parser, which in turn refuses a successful answer that is not a multistatus, such as a
    // web page.
    const DavReply reply = Send(verb, href, body, {{"Content-Type", kXmlType}, {"Depth", depth}});
    if (!reply.error.isEmpty()) {
        SetError(error, reply.error);
        return std::nullopt;
    }
    return ParseMultistatus(reply.body, error);
}

std::optional<DavDiscovery> QtDavClient::Discover(QString* error) {
    DavDiscovery found;
    // Discovery begins at the path of the configured address, or at the root when it has none.
    const QString start = server_.path().isEmpty() ? QStringLiteral("/") : server_.path();
    const std::optional<DavMultistatus> root = Multistatus(
        "PROPFIND", start,
        R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:current-user-principal/></d:prop></d:propfind>)",
        "0", error);
    if (!root)
        return std::nullopt;
    for (const DavResponseEntry& entry : root->responses) {
        if (const DavProperty* principal = entry.Found(kDavNs, QStringLiteral("current-user-principal")))
            found.principal = principal->hrefs.value(0);
    }
    // A server that names no principal is asked for the home sets at the starting path instead, so
    // an address that already points to the principal works as well.
    if (found.principal.isEmpty())
        found.principal = start;

    const std::optional<DavMultistatus> homes = Multistatus(
        "PROPFIND", found.principal,
        R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav" xmlns:cr="urn:ietf:params:xml:ns:carddav"><d:prop><c:calendar-home-set/><cr:addressbook-home-set/></d:prop></d:propfind>)",
        "0", error);
    if (!homes)
        return std::nullopt;
    for (const DavResponseEntry& entry : homes->responses) {
        if (const DavProperty* home = entry.Found(kCalDavNs, QStringLiteral("calendar-home-set")))
            found.calendarHome = home->hrefs.value(0);
        if (const DavProperty* home = entry.Found(kCardDavNs, QStringLiteral("addressbook-home-set")))
            found.addressBookHome = home->hrefs.value(0);
    }
    // Calendars and address books may share one home; listing it twice would return each
    // collection twice. A home the server did not name is left out, and with neither of them
    // discovery succeeds with no collections.
    QStringList homesToList;
    for (const QString& home : {found.calendarHome, found.addressBookHome}) {
        if (!home.isEmpty() && !homesToList.contains(home))
            homesToList.append(home);
    }
    for (const QString& home : homesToList) {
        const std::optional<DavMultistatus> listing = Multistatus(
            "PROPFIND", home,
            R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:resourcetype/><d:displayname/><c:supported-calendar-component-set/></d:prop></d:propfind>)",
            "1", error);
        if (!listing)
            return std::nullopt;
        for (const DavResponseEntry& entry : listing->responses) {
            const DavProperty* type = entry.Found(kDavNs, QStringLiteral("resourcetype"));
            // A listing of depth 1 includes the home itself, which is not one of its collections.
            if (!type || SamePath(entry.href, home))
                continue;
            DavCollection collection;
            collection.href = entry.href;
            const DavProperty* name = entry.Found(kDavNs, QStringLiteral("displayname"));
            // Without a usable display name the last part of the path serves: /dav/home/work/
            // gives work. The slash has to go first, or that last part would be empty.
            collection.name = name && !name->text.trimmed().isEmpty()
                                  ? name->text.trimmed()
                                  : WithoutSlash(entry.href).section('/', -1);
            if (type->children.contains(QStringLiteral("calendar"))) {
                const DavProperty* comps =
                    entry.Found(kCalDavNs, QStringLiteral("supported-calendar-component-set"));
                const QStringList components = comps ? comps->components : QStringList();
                collection.events = components.isEmpty() || components.contains(QStringLiteral("VEVENT"));
                collection.todos = components.isEmpty() || components.contains(QStringLiteral("VTODO"));
            }
            collection.addressBook = type->children.contains(QStringLiteral("addressbook"));
            // Plain folders and other kinds of collection have none of the three flags and are
            // dropped.
            if (collection.events || collection.todos || collection.addressBook)
                found.collections.append(collection);
        }
    }
    return found;
}

bool QtDavClient::MakeCalendar(const QString& href, const QString& name, const QString& component,
                               QString* error) {
    // The name is free text and the component sits inside an attribute, so both are escaped,
    // quotes included, to keep the body well-formed.
    const QByteArray body =
        R"(<?xml version="1.0" encoding="utf-8"?><c:mkcalendar xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:set><d:prop><d:displayname>)" +
        Escaped(name) + R"(</d:displayname><c:supported-calendar-component-set><c:comp name=")" +
        Escaped(component) + R"("/></c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>)";
    const DavReply reply = Send("MKCALENDAR", href, body, {{"Content-Type", kXmlType}});
    SetError(error, reply.error);
    return reply.error.isEmpty();
}

bool QtDavClient::MakeAddressBook(const QString& href, const QString& name, QString* error) {
    // The resource type has to name collection as well as addressbook, since MKCOL here makes a
    // collection of a special kind.
    const QByteArray body =
        R"(<?xml version="1.0" encoding="utf-8"?><d:mkcol xmlns:d="DAV:" xmlns:cr="urn:ietf:params:xml:ns:carddav"><d:set><d:prop><d:resourcetype><d:collection/><cr:addressbook/></d:resourcetype><d:displayname>)" +
        Escaped(name) + R"(</d:displayname></d:prop></d:set></d:mkcol>)";
    const DavReply reply = Send("MKCOL", href, body, {{"Content-Type", kXmlType}});
    SetError(error, reply.error);
    return reply.error.isEmpty();
}

std::optional<DavListing> QtDavClient::List(const QString& collection, const QString& syncToken,
                                            bool* tokenInvalid, QString* error) {
    // With an empty token the report asks for everything; with one from an earlier listing it asks
    // for what has changed since then.
    const QByteArray report =
        R"(<?xml version="1.0" encoding="utf-8"?><d:sync-collection xmlns:d="DAV:"><d:sync-token>)" +
        Escaped(syncToken) +
        R"(</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>)";
    const DavReply reply = Send("REPORT", collection, report, {{"Content-Type", kXmlType}, {"Depth", "0"}});
    if (reply.status == 207) {
        const std::optional<DavMultistatus> changes = ParseMultistatus(reply.body, error);
        if (!changes)
            return std::nullopt;
        DavListing listing;
        // Tells the caller how to read the result: with a token the items are changes to what it
        // already knows, without one they are the full contents.
        listing.delta = !syncToken.isEmpty();
        listing.syncToken = changes->syncToken;
        for (const DavResponseEntry& entry : changes->responses) {
            if (SamePath(entry.href, collection))
                continue;
            const DavProperty* etag = entry.Found(kDavNs, QStringLiteral("getetag"));
            // A removed item comes back with a 404 on the response itself and no properties, while
            // a new or changed one carries its ETag.
            if (entry.status == 404 || !etag)
                listing.removed.append(entry.href);
            else
                listing.items.append({entry.href, etag->text.trimmed()});
        }
        return listing;
    }
    // No connection, a refused password or full storage says nothing about the token or about
    // support for the report, so neither starting over nor the fallback below would help.
    if (reply.status == 0 || reply.status == 401 || reply.status == 507) {
        SetError(error, reply.error);
        return std::nullopt;
    }
    // The flag is set here but not cleared anywhere in this method, so the caller must set it to
    // false beforehand. When it comes back true, the caller can list again with an empty token,
    // which may then reach the fallback.
    if (!syncToken.isEmpty()) {
        // An expired token (403 or 409 with valid-sync-token) or no sync-collection at all: start over.
        if (tokenInvalid)
            *tokenInvalid = true;
        SetError(error, reply.error);
        return std::nullopt;
    }
    // No sync-collection: every item with its ETag.
    const std::optional<DavMultistatus> all = Multistatus(
        "PROPFIND", collection,
        R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:getetag/><d:resourcetype/></d:prop></d:propfind>)",
        "1", error);
    if (!all)
        return std::nullopt;
    // This listing gets no sync token, and removed stays empty: the caller finds deletions by
    // comparing the items with what it knew.
    DavListing listing;
    for (const DavResponseEntry& entry : all->responses) {
        const DavProperty* etag = entry.Found(kDavNs, QStringLiteral("getetag"));
        const DavProperty* type = entry.Found(kDavNs, QStringLiteral("resourcetype"));
        // Leaves out the collection itself, which depth 1 includes, as well as nested collections
        // and entries without an ETag, on which no later write could be made conditional.
        if (SamePath(entry.href, collection) || !etag ||
            (type && type->children.contains(QStringLiteral("collection"))))
            continue;
        listing.items.append({entry.href, etag->text.trimmed()});
    }
    return listing;
}

std::optional<bool> QtDavClient::IsAddressBook(const QString& collection, QString* error) {
    // The answer is remembered under the exact href, so repeated fetches from one collection cost
    // a single extra request. A failed query is not stored, and the next call asks again.
    if (const auto it = addressBooks_.constFind(collection); it != addressBooks_.cend())
        return *it;
    const std::optional<DavMultistatus> type = Multistatus(
        "PROPFIND", collection,
        R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:resourcetype/></d:prop></d:propfind>)",
        "0", error);
    if (!type)
        return std::nullopt;
    bool addressBook = false;
    for (const DavResponseEntry& entry : type->responses) {
        if (const DavProperty* kind = entry.Found(kDavNs, QStringLiteral("resourcetype")))
            addressBook = addressBook || kind->children.contains(QStringLiteral("addressbook"));
    }
    addressBooks_.insert(collection, addressBook);
    return addressBook;
}

std::optional<QList<DavResource>> QtDavClient::Multiget(const QString& collection, const QStringList& hrefs,
                                                        QString* error) {
    // Nothing to fetch is a success with an empty list and sends no request; nullopt is kept for
    // failures.
    if (hrefs.isEmpty())
        return QList<DavResource>();
    const std::optional<bool> addressBook = IsAddressBook(collection, error);
    if (!addressBook)
        return std::nullopt;
    // Calendars and address books need different reports, each with its own data property. The
    // root element opened here must match the one closed after the hrefs.
    QByteArray body =
        *addressBook
            ? QByteArrayLiteral(
                  R"(<?xml version="1.0" encoding="utf-8"?><cr:addressbook-multiget xmlns:d="DAV:" xmlns:cr="urn:ietf:params:xml:ns:carddav"><d:prop><d:getetag/><cr:address-data/></d:prop>)")
            : QByteArrayLiteral(
                  R"(<?xml version="1.0" encoding="utf-8"?><c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:getetag/><c:calendar-data/></d:prop>)");
    for (const QString& href : hrefs)
        body += "<d:href>" + EncodedHref(href) + "</d:href>";
    body += *addressBook ? "</cr:addressbook-multiget>" : "</c:calendar-multiget>";
    const std::optional<DavMultistatus> found = Multistatus("REPORT", collection, body, "1", error);
    if (!found)
        return std::nullopt;
    QList<DavResource> resources;
    for (const DavResponseEntry& entry : found->responses) {
        const DavProperty* etag = entry.Found(kDavNs, QStringLiteral("getetag"));
        const DavProperty* data = *addressBook ? entry.Found(kCardDavNs, QStringLiteral("address-data"))
                                               : entry.Found(kCalDavNs, QStringLiteral("calendar-data"));
        // An item that vanished since the listing has no usable properties and is left out. The
        // result can thus be shorter than hrefs, and callers should match by href rather than by
        // position.
        if (etag && data)
            resources.append({entry.href, etag->text.trimmed(), data->text.toUtf8()});
    }
    return resources;
}

DavWrite QtDavClient::Put(const QString& href, const QByteArray& data, const QString& contentType,
                          const QString& etag) {
    QHash<QByteArray, QByteArray> headers{{"Content-Type", contentType.toUtf8()}};
    // An empty ETag means create: If-None-Match with a star makes the server answer 412 if
    // something already exists there. Otherwise If-Match lets the write through only while the
    // item still has the ETag last read.
    if (etag.isEmpty())
        headers.insert("If-None-Match", "*");
    else
        headers.insert("If-Match", etag.toUtf8());
    const DavReply reply = Send("PUT", href, data, headers);
    DavWrite write;
    // Stays empty when the server sends no ETag with its answer. Passing that empty value to a
    // later Put would ask for a creation, not an update.
    write.etag = reply.etag;
    write.error = reply.error;
    // 412 and 404 also carry an error text, so they must be tested before it; otherwise both would
    // end up as Failed and the caller could not tell a conflict from a missing item.
    write.status = reply.status == 412     ? DavStatus::PreconditionFailed
                   : reply.status == 404   ? DavStatus::NotFound
                   : reply.error.isEmpty() ? DavStatus::Ok
                                           : DavStatus::Failed;
    return write;
}

DavWrite QtDavClient::Delete(const QString& href, const QString& etag) {
    // The condition keeps an item that was changed on the server since it was read from being
    // deleted; that case comes back as PreconditionFailed. NotFound tells the caller that the item
    // was already gone.
    const DavReply reply = Send("DELETE", href, {}, {{"If-Match", etag.toUtf8()}});
    DavWrite write;
    write.error = reply.error;
    write.status = reply.status == 412     ? DavStatus::PreconditionFailed
                   : reply.status == 404   ? DavStatus::NotFound
                   : reply.error.isEmpty() ? DavStatus::Ok
                                           : DavStatus::Failed;
    return write;
}
