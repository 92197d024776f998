#pragma once

#include "store/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the contact editor writes into one row of bus_person. Texts are written as typed (an empty box is
// the empty text, never null). The two optional fields are left as stored when not set: a new contact then
// has a null birthday and a null thetag.
struct cPersonFields {
    QString personName;
    QString sex;
    std::optional<QDate> birthday; // stored as "yyyy-MM-dd"; an invalid date is stored as null
    QString subjection;
    std::optional<QString> thetag; // the text CountTags returned
    QString mobilePhone;
    QString fixedPhone;
    QString EMail;
    QString address;
    QString city;
    QString province;
    QString postcode;
    QString country;
    QString ICQ;
    QString MSN;
    QString QQ;
    QString homepage;
    QString company;
    QString Position;
    QString fax;
    QString comfixedPhone;
    QString commobilePhone;
    QString comEMail;
    QString comhomepage;
    QString comaddress;
    QString comcity;
    QString comprovince;
    QString compostcode;
    QString comcountry;
    QString memorandum;
    // The vCard UID the contact is known by (table tContactUid, not a column of bus_person): set when it is
    // read from a card or handed out for an export; the empty text otherwise.
    QString uid;
};

// Every column of bus_person, in table order ("personID" first, "IDCard" last).
const QStringList& PersonColumns();

// The columns and values of a new row for the contact, but personID and IDCard: every text as typed (the
// empty text for an empty one), birthday and thetag null when not set. What AddPerson writes.
QList<QPair<QString, QVariant>> NewPersonColumns(const cPersonFields& fields);

// The columns and values UpdatePerson rewrites: every text as typed, birthday and thetag only when set.
QList<QPair<QString, QVariant>> UpdatedPersonColumns(const cPersonFields& fields);

// The contact queries and writes (tables bus_person). Keeps no state: make one for each question.
//
// The queries return whole rows ordered by personName, through GetRecordSet: on an error they show
// "Error <n> (<description>) in procedure GetRecordSet of Module mdDb" and return none.
// Read every field through NullToText; birthday reads as "yyyy-MM-dd" or the empty text.
class cPerson {
public:
    std::optional<RecordSet> GetPersonByID(const QString& id) const;
    std::optional<RecordSet> GetPersonByIDCard(const QString& idCard) const;
    // The empty text gives the contacts whose group is the empty text.
    std::optional<RecordSet> GetPersonBySubjection(const QString& subjection) const;
    // Contacts whose thetag holds `tag` anywhere (so "ab" finds "abc" and "xab"). Letters match without
    // regard to ASCII case; "%", "_" and "\" in the tag match themselves, not as wildcards.
    std::optional<RecordSet> GetPersonByTag(const QString& tag) const;
    // One row per distinct group, column "subjection", ascending; the null and empty groups are among
    // them (first) and the caller skips them.
    std::optional<RecordSet> GetSubjection() const;

    // Inserts a contact with a new identifier (larger than every stored one, even when more than 999 are
    // added within a second) and returns it; the empty text when nothing was written,
    // with the database's description in `error`. Shows nothing.
    QString AddPerson(const cPersonFields& fields, QString* error = nullptr) const;

    enum class UpdateResult { Saved, NotFound, Failed };
    // Rewrites every column of the contact `id` but personID and IDCard (birthday and thetag only when
    // set). NotFound when no such row exists any more; Failed with the description in `error`.
    UpdateResult UpdatePerson(const QString& id, const cPersonFields& fields, QString* error = nullptr) const;

    // What the contact editor's save does, in one transaction: counts the tags typed (CountTags, every
    // occurrence for a new contact, only the unknown ones for an existing one), stores their normalised
    // text in thetag unless it is empty, and adds the contact (`*id` empty; it then receives the new
    // identifier) or rewrites the contact `*id`. NotFound when that contact is gone; NotFound and Failed
    // (with the description in `error`) leave the tag counts and the contact as they were.
    UpdateResult SavePerson(QString* id, cPersonFields fields, const QString& typedTags,
                            QString* error = nullptr) const;

    // Deletes the contact and the vCard UID it is known by, both or neither. False on an error.
    bool DeletePerson(const QString& id, QString* error = nullptr) const;

    // Every contact, by name.
    std::optional<RecordSet> GetAllPersons() const;

    // Contacts whose name, a phone (mobile, fixed, work, work mobile), a mail (home, work) or the tags hold
    // `text`, by name; letters match without regard to ASCII case, "%" and "_" as themselves. Empty text
    // (or spaces only) finds nothing.
    std::optional<RecordSet> FindPersons(const QString& text) const;

    // The contacts `ids` (every contact when `ids` is empty) as an export writes them, by name, each with
    // the vCard UID it is known by: a contact that has none is given a new one, stored in the same
    // transaction, so importing the file again updates the contacts instead of adding them twice.
    // None on an error, with the description in `error`.
    std::optional<QList<cPersonFields>> PersonsForExport(const QStringList& ids,
                                                         QString* error = nullptr) const;
};
