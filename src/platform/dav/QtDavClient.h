#pragma once

#include "dav/DavServer.h"
#include "dav/Multistatus.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

// The answer to one request, read whole.
struct DavReply {
    int status = 0; // the HTTP status; 0 when none came
    QByteArray body;
    QString etag;
    QString error; // why the request failed, in words for the user; empty on a 2xx
};

// DavClient over HTTP with Qt Network. Requests wait on a local event loop, so windows stay painted and
// answer while a sync runs. Only HTTPS with certificates the system trusts is used, or plain HTTP to this
// machine; a certificate that does not verify is refused with the reason. Basic authentication is sent only
// with a user name; a server that needs none is reached without.
class QtDavClient final : public IDavServer {
public:
    QtDavClient(const QUrl& server, const QString& user, const QString& password);

    // Whether the address may be used, with the reason when not.
    static bool CheckAddress(const QUrl& url, QString* error);

    // current-user-principal, then calendar-home-set and addressbook-home-set, then the collections in them.
    std::optional<DavDiscovery> Discover(QString* error) override;
    // Creates a calendar for VEVENT or VTODO (MKCALENDAR), or an address book (extended MKCOL).
    bool MakeCalendar(const QString& href, const QString& name, const QString& component,
                      QString* error) override;
    bool MakeAddressBook(const QString& href, const QString& name, QString* error) override;

    std::optional<DavListing> List(const QString& collection, const QString& syncToken, bool* tokenInvalid,
                                   QString* error) override;
    std::optional<QList<DavResource>> Multiget(const QString& collection, const QStringList& hrefs,
                                               QString* error) override;
    DavWrite Put(const QString& href, const QByteArray& data, const QString& contentType,
                 const QString& etag) override;
    DavWrite Delete(const QString& href, const QString& etag) override;

    int RequestCount() const override { return requests_; }
    // Called before each request is sent, with its verb.
    void SetRequestObserver(std::function<void(const QByteArray& verb)> observer) {
        observer_ = std::move(observer);
    }
    // Gives up on a request that sends or receives nothing for this long.
    void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    DavReply Send(const QByteArray& verb, const QString& href, const QByteArray& body,
                  const QHash<QByteArray, QByteArray>& headers);

private:
    std::optional<DavMultistatus> Multistatus(const QByteArray& verb, const QString& href,
                                              const QByteArray& body, const QByteArray& depth,
                                              QString* error);
    std::optional<bool> IsAddressBook(const QString& collection, QString* error);

    QNetworkAccessManager network_;
    QUrl server_;
    QString user_;
    QString password_;
    QHash<QString, bool> addressBooks_;
    int requests_ = 0;
    int timeoutMs_ = 30000;
    std::function<void(const QByteArray&)> observer_;
};
