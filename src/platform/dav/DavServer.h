#pragma once

#include "sync/DavClient.h"

#include <QList>
#include <QString>

#include <optional>

// A collection found by discovery.
struct DavCollection {
    QString href;
    QString name;        // displayname, else the last part of the href
    bool events = false; // a calendar that takes VEVENT
    bool todos = false;  // a calendar that takes VTODO
    bool addressBook = false;
};

struct DavDiscovery {
    QString principal;
    QString calendarHome;
    QString addressBookHome;
    QList<DavCollection> collections;
};

// What a sync run needs of a server beyond DavClient: finding the account's collections and making the
// ones it lacks. The program's form speaks HTTP and lives in the sync module (SyncModule.h).
class IDavServer : public DavClient {
public:
    // current-user-principal, then calendar-home-set and addressbook-home-set, then the collections in them.
    virtual std::optional<DavDiscovery> Discover(QString* error) = 0;
    // Creates a calendar for VEVENT or VTODO (MKCALENDAR), or an address book (extended MKCOL).
    virtual bool MakeCalendar(const QString& href, const QString& name, const QString& component,
                              QString* error) = 0;
    virtual bool MakeAddressBook(const QString& href, const QString& name, QString* error) = 0;
    // The requests sent so far.
    virtual int RequestCount() const = 0;
};
