#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One property of a WebDAV response, as far as a sync reads properties.
struct DavProperty {
    int status = 200;
    QString text;           // the text inside it, entities resolved
    QStringList hrefs;      // <href> elements inside it (current-user-principal, calendar-home-set)
    QStringList children;   // the local names of its child elements (resourcetype)
    QStringList components; // the name attributes of <comp> (supported-calendar-component-set)
};

// One <response> of a 207 Multi-Status. Properties are keyed "namespace|local-name".
struct DavResponseEntry {
    QString href;   // decoded path as the server gave it
    int status = 0; // the response's own status (sync-collection's 404 for a removed item), 0 when none
    QHash<QString, DavProperty> properties;

    // The property with a 2xx status; none when absent or refused.
    const DavProperty* Found(const QString& ns, const QString& name) const;
};

struct DavMultistatus {
    QList<DavResponseEntry> responses;
    QString syncToken;
};

inline const QString kDavNs = QStringLiteral("DAV:");
inline const QString kCalDavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline const QString kCardDavNs = QStringLiteral("urn:ietf:params:xml:ns:carddav");

// Reads a multistatus body; none with the reason when it is not well-formed XML or not a multistatus.
std::optional<DavMultistatus> ParseMultistatus(const QByteArray& body, QString* error);

// The "status" of "HTTP/1.1 404 Not Found".
int StatusCodeOf(const QString& statusLine);
