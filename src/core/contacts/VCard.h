#pragma once

#include "contacts/Person.h"

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>

// Contacts in and out as vCard. Written as vCard 3.0 (RFC 2426): UTF-8, CRLF, values escaped and lines
// folded at 75 octets. Read from vCard 2.1, 3.0 and 4.0, as phones and mail programs write them.
//
// Fields: FN and N (name), X-GENDER or GENDER (sex), BDAY, X-QUILLON-GROUP (group), CATEGORIES (tags),
// TEL (mobile, home, work, work mobile, fax), EMAIL and URL (home, work), ADR (home, work), ORG, TITLE,
// X-QQ, X-MSN, X-ICQ and NOTE (memo). Other properties are passed over.

// Files larger than this are refused: no address book comes near it, and reading one whole would only
// stall the window.
inline constexpr qint64 kMaxVCardFileBytes = 32LL * 1024 * 1024;

// The contact of one bus_person row, every field read through NullToText; birthday and thetag are left
// unset when the row holds none.
cPersonFields PersonFromRecord(const QSqlRecord& record);

// The vCard 3.0 text of the contacts, one card each.
QByteArray WriteVCards(const QList<cPersonFields>& contacts);

struct VCardReadResult {
    QList<cPersonFields> contacts; // thetag holds the tags joined by spaces, not yet counted
    int skipped = 0;               // cards that could not be read
    QString error;                 // set when the file as a whole is refused; then `contacts` is empty
};
// Reads every card of a file's contents. A card with a line that is not "name:value", a version other
// than 2.1, 3.0 or 4.0 or a character set that is not known is skipped and counted. The whole file is
// refused when it is empty, binary, larger than kMaxVCardFileBytes, holds no card or ends inside one.
VCardReadResult ReadVCards(const QByteArray& data);

// Writes the contacts into a vCard file, whole or not at all. False with the reason in `error`.
bool ExportVCardFile(const QString& path, const QList<cPersonFields>& contacts, QString* error);

struct VCardImportResult {
    int added = 0;
    int skipped = 0;
    QString error; // set when nothing was imported
};
// Adds every readable card of the file as a new contact with a new identifier, its tags counted through
// CountTags, in one transaction: either all of them are stored or none.
VCardImportResult ImportVCardFile(const QString& path);
