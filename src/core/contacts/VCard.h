#pragma once

#include "contacts/Person.h"

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>

// Contacts in and out as vCard. Written as vCard 3.0 (RFC 2426): UTF-8, CRLF, values escaped and lines
// folded at 75 octets. Read from vCard 2.1, 3.0 and 4.0, as phones and mail programs write them.
//
// Fields: FN and N (name), X-GENDER or GENDER (sex), BDAY, X-QUILLON-GROUP (group), CATEGORIES (tags),
// TEL (mobile, home, work, work mobile, fax), EMAIL and URL (home, work), ADR (home, work), ORG, TITLE,
// X-QQ, X-MSN, X-ICQ, NOTE (memo) and UID. Other properties are passed over.
//
// A field the standard property cannot carry exactly (a carriage return or another control character, a
// sex other than 男 and 女, which X-GENDER spells Male and Female) is written as well as
// X-QUILLON-EXACT;TYPE=<column>;ENCODING=b, its UTF-8 text in base64, which reading prefers: export then
// import gives every field back as it was stored.

// Files larger than this are refused: no address book comes near it, and reading one whole would only
// stall the import.
inline constexpr qint64 kMaxVCardFileBytes = 32LL * 1024 * 1024;

// The contact of one bus_person row, every field read through NullToText; birthday and thetag are left
// unset when the row holds none.
cPersonFields PersonFromRecord(const QSqlRecord& record);

// The vCard 3.0 text of the contacts, one card each.
QByteArray WriteVCards(const QList<cPersonFields>& contacts);

// What an import is doing, in the order it does it.
enum class ImportStep { Reading, Parsing, Storing };
// Told on the importing thread after each slice of work how far the import has come (0 to 1000) and what
// it is doing; returning false cancels it, and nothing is imported.
using ImportProgress = std::function<bool(int permille, ImportStep step)>;

struct VCardReadResult {
    QList<cPersonFields> contacts; // thetag holds the tags joined by spaces, not yet counted
    int skipped = 0;               // cards that could not be read
    QString error;                 // set when the file as a whole is refused; then `contacts` is empty
    bool canceled = false;         // the progress asked to stop; then `contacts` is empty
};
// Reads every card of a file's contents, in one pass over it: time grows with the size of the file, however
// long a line or a card. A card with a line that is not "name:value", a version other than 2.1, 3.0 or 4.0
// or a character set that is not known is skipped and counted. The whole file is refused when it is empty,
// binary, larger than kMaxVCardFileBytes, holds no card or ends inside one.
VCardReadResult ReadVCards(const QByteArray& data, const ImportProgress& progress = {});

// Writes the contacts into a vCard file, whole or not at all. False with the reason in `error`.
bool ExportVCardFile(const QString& path, const QList<cPersonFields>& contacts, QString* error);

struct VCardImportResult {
    int added = 0;   // new contacts
    int updated = 0; // cards whose UID a contact is known by: that contact was rewritten
    int known = 0;   // cards without UID whose name and a phone or mail were a contact's already: passed over
    int skipped = 0; // cards that could not be read
    QString error;   // set when nothing was imported
    bool canceled = false; // the progress asked to stop: nothing was imported
};
// Stores every readable card of the file, in one transaction: either all of them are stored or none. A card
// whose UID a contact is known by (tContactUid) rewrites that contact (its group and, when the card has
// none, its birthday and tags stay; a new tag is counted once, as the editor counts an existing contact's);
// a card without UID whose name and a phone or a mail are a stored contact's is passed over (`known`);
// every other card is a new contact with an identifier larger than every stored one, its tags counted as
// CountTags counts them, and known from then on by its UID. The file is read through ReadRegularFile: a FIFO,
// a device or a folder is refused, and so is a file that turns out larger than kMaxVCardFileBytes while it is
// read. Touches no window and stores through a connection of its own to the database file, so it may run on a
// worker thread while the window goes on; the shared connection sees the contacts once it returns.
VCardImportResult ImportVCardFile(const QString& path, const ImportProgress& progress = {});
