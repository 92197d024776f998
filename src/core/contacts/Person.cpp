#include "contacts/Person.h"

#include "services/ErrorOut.h"

namespace {
const QString kSelectPersons = QStringLiteral("select * from bus_person where %1 order by personName");

// The plain text columns the editor writes, with their values, in table order.
QList<QPair<QString, QString>> TextColumns(const cPersonFields& f) {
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

std::optional<RecordSet> cPerson::GetPersonByIDCard(const QString& idCard) const {
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("IDCard = ?")), {idCard});
}

std::optional<RecordSet> cPerson::GetPersonBySubjection(const QString& subjection) const {
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("subjection = ?")), {subjection});
}

std::optional<RecordSet> cPerson::GetPersonByTag(const QString& tag) const {
    // instr has no wildcards and no pattern-length limit (like refuses patterns of 50,000 bytes); lower()
    // folds ASCII letters only, as like does.
    return GetRecordSet(kSelectPersons.arg(QStringLiteral("instr(lower(thetag), lower(?)) > 0")), {tag});
}

std::optional<RecordSet> cPerson::GetSubjection() const {
    return GetRecordSet(
        QStringLiteral("select distinct subjection as subjection from bus_person order by subjection"));
}

QList<QPair<QString, QVariant>> NewPersonColumns(const cPersonFields& fields) {
    const QVariant null(QMetaType::fromType<QString>());
    QList<QPair<QString, QVariant>> columns;
    for (const auto& [name, text] : TextColumns(fields))
        columns.append({name, text});
    columns.append({QStringLiteral("birthday"), fields.birthday ? Birthday(*fields.birthday) : null});
    columns.append({QStringLiteral("thetag"), fields.thetag ? QVariant(*fields.thetag) : null});
    return columns;
}

QString cPerson::AddPerson(const cPersonFields& fields, QString* error) const {
    QStringList names = {QStringLiteral("personID")};
    QVariantList values = {QString()};
    for (const auto& column : WrittenColumns(fields)) {
        names.append(column.first);
        values.append(column.second);
    }
    QStringList marks;
    marks.fill(QStringLiteral("?"), names.size());
    const QString statement = QStringLiteral("insert into bus_person (%1) values (%2)")
                                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Larger than every stored identifier; one that another Quillon took meanwhile is passed on the next try.
    for (int attempt = 0;; ++attempt) {
        QString idError;
        const QStringList ids =
            GetNewRowIDs(QStringLiteral("bus_person"), QStringLiteral("personID"), 1, &idError);
        if (ids.isEmpty()) {
            SetError(error, idError);
            return QString();
        }
        values[0] = ids.constFirst();
        QSqlError sqlError;
        if (Execute(statement, values, &sqlError) == 1)
            return ids.constFirst();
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
    values.append(id);
    QSqlError sqlError;
    const int rows = Execute(QStringLiteral("update bus_person set %1 where personID = ?")
                                 .arg(assignments.join(QStringLiteral(", "))),
                             values, &sqlError);
    if (rows < 0) {
        SetError(error, ErrorText(sqlError));
        return UpdateResult::Failed;
    }
    return rows == 0 ? UpdateResult::NotFound : UpdateResult::Saved;
}
