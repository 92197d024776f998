/*
 * Builds SQL for the contact table and runs it with bound values. A cPersonFields is turned into
 * ordered column and value pairs, and the inserts and updates take both their column lists and
 * their bound values from the same pairs, so names and values stay in step. Simple lookups go
 * through GetRecordSet. Saving, deleting and exporting touch more than one table, so each opens a
 * Transaction first, runs its statements inside it and reports success only after the commit.
 */
#include "contacts/Person.h"

#include "contacts/Tags.h"
#include "contacts/VCard.h"
#include "services/ErrorOut.h"

#include <QHash>
#include <QUuid>

namespace {
// %1 takes a condition written in this code, with ? marks for its values; what the caller passes
// is bound and never becomes part of the SQL.
const QString kSelectPersons = QStringLiteral("select * from bus_person where %1 order by personName");

// The plain text columns the editor writes, with their values, in table order.
QList<QPair<QString, QString>> TextColumns(const cPersonFields& f) {
    // A text column added here reaches AddPerson, UpdatePerson and the vCard import at once.
    // birthday and thetag are left out because they can be unset, and the functions below treat
    // that case differently.
    return {
        {QStringLiteral("personName"), f.personName},
        {QStringLiteral("sex"), f.sex},
        {QStringLiteral("subjection"), f.subjection},
        {QStringLiteral("mobilePhone"), f.mobilePhone},
        {QStringLiteral("fixedPhone"), f.fixedPhone},
        {QStringLiteral("EMail"), f.EMail},
        {QStringLiteral("address"), f.address},
        {QStringLiteral("city"), f.city},
        {QStringLiteral("province"), f.province},
        {QStringLiteral("postcode"), f.postcode},
        {QStringLiteral("country"), f.country},
        {QStringLiteral("ICQ"), f.ICQ},
        {QStringLiteral("MSN"), f.MSN},
        {QStringLiteral("QQ"), f.QQ},
        {QStringLiteral("homepage"), f.homepage},
        {QStringLiteral("company"), f.company},
        {QStringLiteral("Position"), f.Position},
        {QStringLiteral("fax"), f.fax},
        {QStringLiteral("comfixedPhone"), f.comfixedPhone},
        {QStringLiteral("commobilePhone"), f.commobilePhone},
        {QStringLiteral("comEMail"), f.comEMail},
        {QStringLiteral("comhomepage"), f.comhomepage},
        {QStringLiteral("comaddress"), f.comaddress},
        {QStringLiteral("comcity"), f.comcity},
        {QStringLiteral("comprovince"), f.comprovince},
        {QStringLiteral("compostcode"), f.compostcode},
        {QStringLiteral("comcountry"), f.comcountry},
        {QStringLiteral("memorandum"), f.memorandum},
    };
}

// A birthday never given is null; every text, an empty one too, is bound as text (StoredValue).
QVariant Birthday(const QDate& date) {
    // Only a date that is set gets here, so an invalid one is an explicit request for null: in an
    // update it clears the stored birthday, while an unset one leaves it alone.
    return date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd")))
                          : QVariant(QMetaType::fromType<QString>());
}

// Every column written by the editor: the plain texts plus birthday and thetag when they are set.
QList<QPair<QString, QVariant>> WrittenColumns(const cPersonFields& fields) {
    QList<QPair<QString, QVariant>> columns;
    for (const auto& [name, text] : TextColumns(fields))
        columns.append({name, text});
    if (fields.birthday)
        columns.append({QStringLiteral("birthday"), Birthday(*fields.birthday)});
    if (fields.thetag)
        columns.append({QStringLiteral("thetag"), *fields.thetag});
    return columns;
}
} // namespace

const QStringList& PersonColumns() {
    // Built on the first call and kept, so the returned reference stays valid. birthday and thetag
    // stand among the texts here but at the end of the written column lists: match the two by
    // name, not by position.
    static const QStringList columns = {
        QStringLiteral("personID"),
        QStringLiteral("personName"),
        QStringLiteral("sex"),
        QStringLiteral("birthday"),
        QStringLiteral("subjection"),
        QStringLiteral("thetag"),
        QStringLiteral("mobilePhone"),
        QStringLiteral("fixedPhone"),
        QStringLiteral("EMail"),
        QStringLiteral("address"),
        QStringLiteral("city"),
        QStringLiteral("province"),
        QStringLiteral("postcode"),
        QStringLiteral("country"),
        QStringLiteral("ICQ"),
        QStringLiteral("MSN"),
        QStringLiteral("QQ"),
        QStringLiteral("homepage"),
        QStringLiteral("company"),
        QStringLiteral("Position"),
        QStringLiteral("fax"),
        QStringLiteral("comfixedPhone"),
        QStringLiteral("commobilePhone"),
        QStringLiteral("comEMail"),
        QStringLiteral("comhomepage"),
        QStringLiteral("comaddress"),
        QStringLiteral("comcity"),
        QStringLiteral("comprovince"),
        QStringLiteral("compostcode"),
        QStringLiteral("comcountry"),
        QStringLiteral("memorandum"),
        QStringLiteral("IDCard"),
    };
    return columns;
}

std::optional<RecordSet> cPerson::GetPersonByID(const QString& id) const {
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("personID = ?")), {id});
}

// AddPerson and UpdatePerson leave IDCard out of their statements, so a value that matches here
// was stored by other means.
std::optional<RecordSet> cPerson::GetPersonByIDCard(const QString& idCard) const {
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("IDCard = ?")), {idCard});
}

// In SQL "=" is never true for null, so the empty text does not find contacts whose subjection is
// null.
std::optional<RecordSet> cPerson::GetPersonBySubjection(const QString& subjection) const {
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("subjection = ?")), {subjection});
}

// instr gives a position counted from 1, or 0 when there is no match: "ab" in "xAB" gives 2. For a
// null thetag it gives null, which leaves the contact out.
std::optional<RecordSet> cPerson::GetPersonByTag(const QString& tag) const {
    // instr has no wildcards and no pattern-length limit (like refuses patterns of 50,000 bytes); lower()
    // folds ASCII letters only, as like does.
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("instr(lower(thetag), lower(?)) > 0")), {tag});
}

// distinct folds all nulls into one row but keeps it apart from the empty text, so up to two rows
// without a group name can come first.
std::optional<RecordSet> cPerson::GetSubjection() const {
    return GetRecordSet(
        QStringLiteral("select distinct subjection as subjection from bus_person order by subjection"));
}

QList<QPair<QString, QVariant>> NewPersonColumns(const cPersonFields& fields) {
    const QVariant null(QMetaType::fromType<QString>());
    QList<QPair<QString, QVariant>> columns;
    for (const auto& [name, text] : TextColumns(fields))
        columns.append({name, text});
    // Unset fields still get a column here, so the number and order of columns never depend on the
    // contact. The vCard import relies on this: it prepares one insert from an empty cPersonFields
    // and binds every new contact to it by position.
    columns.append({QStringLiteral("birthday"), fields.birthday ? Birthday(*fields.birthday) : null});
    columns.append({QStringLiteral("thetag"), fields.thetag ? QVariant(*fields.thetag) : null});
    return columns;
}

// The list has 28 to 30 columns, depending on whether birthday and thetag are set, so a statement
// prepared for one contact may not fit the next.
QList<QPair<QString, QVariant>> UpdatedPersonColumns(const cPersonFields& fields) {
    return WrittenColumns(fields);
}

QString cPerson::AddPerson(const cPersonFields& fields, QString* error) const {
    QStringList names = {QStringLiteral("personID")};
    // The first value is a placeholder for personID; each attempt below overwrites it, while the
    // statement and the other values are built once.
    QVariantList values = {QString()};
    for (const auto& column : WrittenColumns(fields)) {
        names.append(column.first);
        values.append(column.second);
    }
    QStringList marks;
    // fill also resizes the list, giving one mark per name: 29 for the 28 texts and personID when
    // neither optional field is set.
    marks.fill(QStringLiteral("?"), names.size());
    const QString statement = QStringLiteral("insert into bus_person (%1) values (%2)")
                                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Larger than every stored identifier; one that another Quillon took meanwhile is passed on the next try.
    for (int attempt = 0;; ++attempt) {
        QString idError;
        const QStringList ids =
            GetNewRowIDs(QStringLiteral("bus_person"), QStringLiteral("personID"), 1, &idError);
        // Without an identifier there is nothing to insert, and this failure is not retried.
        if (ids.isEmpty()) {
            SetError(error, idError);
            return QString();
        }
        values[0] = ids.constFirst();
        QSqlError sqlError;
        if (Execute(statement, values, &sqlError) == 1)
            return ids.constFirst();
        // A failed insert is retried only if its identifier is now in the table, which means
        // another writer took it. Any other cause would fail again the same way, so it is reported
        // at once. Counting from 0, there are at most kNewIDRetries + 1 inserts.
        if (attempt >= kNewIDRetries ||
            !RowIDExists(QStringLiteral("bus_person"), QStringLiteral("personID"), ids.constFirst())) {
            SetError(error, ErrorText(sqlError));
            return QString();
        }
    }
}

cPerson::UpdateResult cPerson::UpdatePerson(const QString& id, const cPersonFields& fields,
                                            QString* error) const {
    QStringList assignments;
    QVariantList values;
    for (const auto& column : WrittenColumns(fields)) {
        assignments.append(column.first + QStringLiteral(" = ?"));
        values.append(column.second);
    }
    // Values are bound by position, and the mark for personID comes after all the assignments, so
    // the identifier must be appended last.
    values.append(id);
    QSqlError sqlError;
    const int rows = Execute(QStringLiteral("update bus_person set %1 where personID = ?")
                                 .arg(assignments.join(QStringLiteral(", "))),
                             values, &sqlError);
    if (rows < 0) {
        SetError(error, ErrorText(sqlError));
        return UpdateResult::Failed;
    }
    // SQLite counts the rows matched, even when the new values equal the old ones, so saving an
    // unchanged contact is still Saved; 0 means that no row has this identifier.
    return rows == 0 ? UpdateResult::NotFound : UpdateResult::Saved;
}

cPerson::UpdateResult cPerson::SavePerson(QString* id, cPersonFields fields, const QString& typedTags,
                                          QString* error) const {
    const bool adding = id->isEmpty();
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return UpdateResult::Failed;
    }
    // The tags are counted before the contact is written because thetag stores the normalised text
    // this returns. For a new contact " a  b a " becomes "a b a" and adds 2 to a and 1 to b. The
    // counts become permanent only with the commit below.
    const std::optional<QString> tags = CountTags(typedTags, adding, error);
    if (!tags)
        return UpdateResult::Failed;
    // With no tags typed, thetag stays as the caller passed it; if that is unset, an existing
    // contact keeps its stored tags.
    if (!tags->isEmpty())
        fields.thetag = *tags;
    // The new identifier is held in a copy until the commit succeeds. After a failure *id is still
    // empty, so another try adds the contact instead of updating a row that was never stored.
    QString saved = *id;
    if (adding) {
        saved = AddPerson(fields, error);
        if (saved.isEmpty())
            return UpdateResult::Failed;
    } else if (const UpdateResult result = UpdatePerson(saved, fields, error);
               result != UpdateResult::Saved) {
        // NotFound also leaves before the commit, so the tags counted above are not kept for a
        // contact that is gone. It sets no error text.
        return result;
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        gConn().rollback(); // a commit that failed leaves the transaction open
        return UpdateResult::Failed;
    }
    *id = saved;
    return UpdateResult::Saved;
}

bool cPerson::DeletePerson(const QString& id, QString* error) const {
    Transaction transaction;
    QSqlError sqlError;
    // The conditions run from left to right and stop at the first failure. Deleting no rows is not
    // an error, so a contact without a UID, or one already deleted, still gives true.
    if (!transaction.IsOpen() ||
        Execute(QStringLiteral("delete from tContactUid where personID = ?"), {id}, &sqlError) < 0 ||
        Execute(QStringLiteral("delete from bus_person where personID = ?"), {id}, &sqlError) < 0) {
        // sqlError is filled only by a failed statement; if the transaction did not open, the
        // description comes from the connection.
        SetError(error, ErrorText(sqlError.isValid() ? sqlError : gConn().lastError()));
        return false;
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        gConn().rollback();
        return false;
    }
    return true;
}

std::optional<RecordSet> cPerson::GetAllPersons() const {
    return GetRecordSet(QStringLiteral("select * from bus_person order by personName"));
}

std::optional<RecordSet> cPerson::FindPersons(const QString& text) const {
    const QString wanted = text.trimmed();
    // An empty result, not none, tells the caller that nothing failed. Without this check the
    // empty text would be found in every name that is not null.
    if (wanted.isEmpty())
        return RecordSet();
    // Phones are compared without the spaces and dashes people write them with, on both sides.
    QString digits = wanted;
    // "010-12 34" becomes "0101234", and so does a stored "0101 234" through the replace calls
    // below. Letters are kept, so this is not always a number.
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    const QString phone = QStringLiteral("instr(replace(replace(%1, ' ', ''), '-', ''), q.phone) > 0");
    QStringList conditions = {QStringLiteral("instr(lower(personName), q.text) > 0"),
                              QStringLiteral("instr(lower(EMail), q.text) > 0"),
                              QStringLiteral("instr(lower(comEMail), q.text) > 0"),
                              QStringLiteral("instr(lower(thetag), q.text) > 0")};
    // A search for "-" leaves nothing to compare, and instr finds the empty text everywhere, so
    // the phone conditions would match every contact with a stored phone.
    if (!digits.isEmpty()) {
        for (const char* column : {"mobilePhone", "fixedPhone", "comfixedPhone", "commobilePhone"})
            conditions.append(phone.arg(QLatin1String(column)));
    }
    // q names the two bound values once, so up to eight conditions can share them without
    // repeating marks. Selecting bus_person.* keeps the columns of q out of the returned rows.
    return GetRecordSet(QStringLiteral("with q(text, phone) as (select lower(?), ?) select bus_person.* "
                                       "from bus_person, q where %1 order by personName")
                            .arg(conditions.join(QStringLiteral(" or "))),
                        {wanted, digits});
}

std::optional<QList<cPersonFields>> cPerson::PersonsForExport(const QStringList& ids, QString* error) const {
    // Reading the known UIDs and storing the new ones happen in one transaction, so a failure
    // partway does not commit UIDs for a list the caller never receives.
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    QSqlError sqlError;
    const std::optional<RecordSet> cards =
        Select(QStringLiteral("select personID, UID from tContactUid"), {}, &sqlError);
    if (!cards) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    // Maps personID to UID, read once for all contacts. If a contact has several UIDs, insert
    // replaces the earlier one and the last row read counts.
    QHash<QString, QString> uids;
    for (const QSqlRecord& row : cards->rows)
        uids.insert(row.value(0).toString(), row.value(1).toString());

    QList<QSqlRecord> rows;
    if (ids.isEmpty()) {
        const std::optional<RecordSet> all =
            Select(QStringLiteral("select * from bus_person order by personName"), {}, &sqlError);
        if (!all) {
            SetError(error, ErrorText(sqlError));
            return std::nullopt;
        }
        rows = all->rows;
    } else {
        for (const QString& id : ids) {
            const std::optional<RecordSet> one =
                Select(QStringLiteral("select * from bus_person where personID = ?"), {id}, &sqlError);
            if (!one) {
                SetError(error, ErrorText(sqlError));
                return std::nullopt;
            }
            rows.append(one->rows); // a contact deleted meanwhile is left out
        }
    }
    QList<cPersonFields> persons;
    persons.reserve(rows.size());
    for (const QSqlRecord& row : std::as_const(rows)) {
        const QString id = NullToText(row.value(QStringLiteral("personID")));
        // A contact missing from the map gives the empty text, which selects the branch that
        // creates and stores a UID.
        QString uid = uids.value(id);
        if (uid.isEmpty()) {
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (Execute(QStringLiteral("insert into tContactUid (UID, personID) values (?, ?)"), {uid, id},
                        &sqlError) < 0) {
                SetError(error, ErrorText(sqlError));
                return std::nullopt;
            }
        }
        // PersonFromRecord reads only columns of bus_person, so the UID has to be added here.
        cPersonFields person = PersonFromRecord(row);
        person.uid = uid;
        persons.append(std::move(person));
    }
    // The list is returned only once the new UIDs are stored. Otherwise an exported card could
    // carry a UID that a later import would not recognise.
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        gConn().rollback();
        return std::nullopt;
    }
    return persons;
}
