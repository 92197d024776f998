#include "store/Schema.h"

#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/HolidaySeed.h"
#include "store/OfficialDays.h"

#include <QSet>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace {
// One of our tables: its columns with their types, then the constraints over several columns.
struct Table {
    QString name;
    QStringList columns;
    QString constraints;
    // Columns a later version added: a database of an older version lacks them until it is migrated.
    QStringList addedColumns = {};

    QString CreateStatement() const {
        QString body = (columns + addedColumns).join(QStringLiteral(", "));
        if (!constraints.isEmpty())
            body += QStringLiteral(", ") + constraints;
        return QStringLiteral("create table if not exists %1 (%2)").arg(name, body);
    }
};

// The name of a column definition is its first word.
QString ColumnName(const QString& definition) {
    return definition.section(QLatin1Char(' '), 0, 0);
}

const QList<Table> kTables = {
    {QStringLiteral("tRemind"),
     {QStringLiteral("RemindID text primary key not null"), QStringLiteral("GroupID text"),
      QStringLiteral("RemindType text"), QStringLiteral("RemindTime text"), QStringLiteral("RemindDate text"),
      QStringLiteral("IsShowForm integer"), QStringLiteral("FormType integer"),
      QStringLiteral("RemindText text"), QStringLiteral("WorkType integer"), QStringLiteral("WorkText text"),
      QStringLiteral("SoundFile text"), QStringLiteral("IsTask integer"), QStringLiteral("pcSound text"),
      QStringLiteral("TypeValue integer"), QStringLiteral("RemindAssort text"),
      QStringLiteral("IsDoRemind integer default 0")},
     {},
     // Version 3: the iCalendar identity; every row of a series shares it.
     {QStringLiteral("UID text")}},
    {QStringLiteral("tTask"),
     {QStringLiteral("TaskID text primary key not null"), QStringLiteral("TaskType integer"),
      QStringLiteral("TaskTime text"), QStringLiteral("TaskValue integer"), QStringLiteral("TaskName text"),
      QStringLiteral("TaskContent text"), QStringLiteral("TaskPrament text"),
      QStringLiteral("DoState integer default 0")},
     {},
     {QStringLiteral("UID text")}},
    {QStringLiteral("pSetup"),
     {QStringLiteral("SetupName text primary key not null"), QStringLiteral("SetupValue text")},
     {}},
    // A key over both columns and no empty value: every remembered list shows each value once.
    {QStringLiteral("AutoRecord"),
     {QStringLiteral("RecordCode text not null"),
      QStringLiteral("RecordValue text not null check (trim(RecordValue) <> '')")},
     QStringLiteral("primary key (RecordCode, RecordValue)")},
    {QStringLiteral("bus_person"),
     {QStringLiteral("personID text primary key not null"),
      QStringLiteral("personName text"),
      QStringLiteral("sex text"),
      QStringLiteral("birthday text"),
      QStringLiteral("subjection text"),
      QStringLiteral("thetag text"),
      QStringLiteral("mobilePhone text"),
      QStringLiteral("fixedPhone text"),
      QStringLiteral("EMail text"),
      QStringLiteral("address text"),
      QStringLiteral("city text"),
      QStringLiteral("province text"),
      QStringLiteral("postcode text"),
      QStringLiteral("country text"),
      QStringLiteral("ICQ text"),
      QStringLiteral("MSN text"),
      QStringLiteral("QQ text"),
      QStringLiteral("homepage text"),
      QStringLiteral("company text"),
      QStringLiteral("Position text"),
      QStringLiteral("fax text"),
      QStringLiteral("comfixedPhone text"),
      QStringLiteral("commobilePhone text"),
      QStringLiteral("comEMail text"),
      QStringLiteral("comhomepage text"),
      QStringLiteral("comaddress text"),
      QStringLiteral("comcity text"),
      QStringLiteral("comprovince text"),
      QStringLiteral("compostcode text"),
      QStringLiteral("comcountry text"),
      QStringLiteral("memorandum text"),
      QStringLiteral("IDCard text")},
     {}},
    {QStringLiteral("bus_tag"),
     {QStringLiteral("tag_id integer primary key autoincrement"), QStringLiteral("tag_name text unique"),
      QStringLiteral("tag_count integer")},
     {}},
    // Version 2: the holidays of the settings dialog. ShownDate is the day its pop-up was last shown.
    {QStringLiteral("tHoliday"),
     {QStringLiteral("HolidayID text primary key not null"), QStringLiteral("HolidayName text not null"),
      QStringLiteral("IsLunar integer not null"), QStringLiteral("HolidayMonth integer not null"),
      QStringLiteral("HolidayDay integer not null"), QStringLiteral("IsLeapMonth integer not null default 0"),
      QStringLiteral("RemindDays integer not null"), QStringLiteral("ShownDate text")},
     {},
     // Version 4: a holiday on a solar term (清明节) names it here.
     {QStringLiteral("SolarTerm integer")}},
    // Version 3: the version of each calendar entry an import took, so the same file imported again
    // changes nothing and only a newer SEQUENCE or LAST-MODIFIED replaces it.
    {QStringLiteral("tCalendarItem"),
     {QStringLiteral("UID text primary key not null"), QStringLiteral("Sequence integer not null default 0"),
      QStringLiteral("LastModified text")},
     {}},
    // Version 5: what each side held when an item was last in step with a server collection, so the next
    // sync tells a change here from a change there. Hash is over the item as stored here.
    {QStringLiteral("tSyncItem"),
     {QStringLiteral("Collection text not null"), QStringLiteral("UID text not null"),
      QStringLiteral("Href text not null"), QStringLiteral("ETag text"), QStringLiteral("Hash text")},
     QStringLiteral("primary key (Collection, UID)")},
    // Version 5: the vCard UID an address book knows each contact by. Beside bus_person, whose columns the
    // contact windows list whole.
    {QStringLiteral("tContactUid"),
     {QStringLiteral("personID text primary key not null"), QStringLiteral("UID text not null unique")},
     {}},
    // Version 5: a collection's RFC 6578 sync token and its collection tag after the last complete sync.
    {QStringLiteral("tSyncCollection"),
     {QStringLiteral("Collection text primary key not null"), QStringLiteral("SyncToken text"),
      QStringLiteral("CTag text")},
     {}},
    // Version 6: the official days off (IsOffDay 1) and make-up workdays (0) of the holiday arrangements.
    {QStringLiteral("tOfficialDay"),
     {QStringLiteral("OfficialDay text primary key not null"), QStringLiteral("IsOffDay integer not null"),
      QStringLiteral("DayName text")},
     {}},
};

const QStringList kIndexes = {
    QStringLiteral("create index if not exists ix_tRemind_day on tRemind (RemindDate, RemindTime)"),
    QStringLiteral("create index if not exists ix_tRemind_group on tRemind (GroupID)"),
    QStringLiteral("create index if not exists ix_tRemind_type on tRemind (RemindType)"),
    QStringLiteral(
        "create index if not exists ix_tRemind_missed on tRemind (IsDoRemind, RemindDate, RemindTime)"),
    QStringLiteral("create index if not exists ix_tTask_period on tTask (TaskType, TaskTime)"),
    QStringLiteral("create index if not exists ix_tRemind_uid on tRemind (UID)"),
    QStringLiteral("create index if not exists ix_tTask_uid on tTask (UID)"),
    QStringLiteral("create index if not exists ix_person_name on bus_person (personName)"),
    QStringLiteral("create index if not exists ix_person_group on bus_person (subjection)"),
    QStringLiteral("create index if not exists ix_syncitem_href on tSyncItem (Collection, Href)"),
};

const QStringList kTaskCategories = {
    QStringLiteral("未知"), QStringLiteral("工作"), QStringLiteral("家庭"), QStringLiteral("成长"),
    QStringLiteral("人际"), QStringLiteral("健康"), QStringLiteral("财务"),
};
// Another program's database, or one of ours that has lost a column, is refused before anything is written.
bool CheckTables(QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> tables =
        Select(QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                              "'sqlite\\_%' escape '\\'"),
               {}, &sqlError);
    if (!tables) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    QStringList present;
    for (const QSqlRecord& row : tables->rows)
        present.append(row.value(0).toString());
    if (present.isEmpty())
        return true;

    QStringList missing;
    bool anyOfOurs = false;
    for (const Table& table : kTables) {
        const auto found = std::find_if(present.cbegin(), present.cend(), [&table](const QString& name) {
            return name.compare(table.name, Qt::CaseInsensitive) == 0;
        });
        if (found == present.cend())
            continue;
        anyOfOurs = true;
        const std::optional<RecordSet> info =
            Select(QStringLiteral("select name from pragma_table_info(?)"), {*found}, &sqlError);
        if (!info) {
            SetError(error, ErrorText(sqlError));
            return false;
        }
        QStringList columns;
        for (const QSqlRecord& row : info->rows)
            columns.append(row.value(0).toString());
        for (const QString& definition : table.columns) {
            const QString column = ColumnName(definition);
            if (!columns.contains(column, Qt::CaseInsensitive))
                missing.append(QStringLiteral("表 %1 缺少列 %2").arg(*found, column));
        }
    }
    if (!anyOfOurs) {
        SetError(error, QStringLiteral(
                            "这不是 Quillon 的数据库：其中的表（%1）都不是 Quillon 的。文件未做任何改动。")
                            .arg(present.join(QStringLiteral("、"))));
        return false;
    }
    if (!missing.isEmpty()) {
        SetError(error, missing.join(QStringLiteral("；")) + QStringLiteral("。文件未做任何改动。"));
        return false;
    }
    return true;
}
// The columns a table has, in lower case.
std::optional<QStringList> ColumnsOf(const QString& table, QSqlError* sqlError) {
    const std::optional<RecordSet> info =
        Select(QStringLiteral("select name from pragma_table_info(?)"), {table}, sqlError);
    if (!info)
        return std::nullopt;
    QStringList columns;
    for (const QSqlRecord& row : info->rows)
        columns.append(row.value(0).toString().toLower());
    return columns;
}

// The columns later versions added, to a table made by an older one.
bool AddMissingColumns(QSqlError* sqlError) {
    for (const Table& table : kTables) {
        if (table.addedColumns.isEmpty())
            continue;
        const std::optional<QStringList> columns = ColumnsOf(table.name, sqlError);
        if (!columns)
            return false;
        for (const QString& definition : table.addedColumns) {
            if (columns->contains(ColumnName(definition).toLower()))
                continue;
            if (Execute(QStringLiteral("alter table %1 add column %2").arg(table.name, definition), {},
                        sqlError) < 0)
                return false;
        }
    }
    return true;
}

// Version 3: every reminder and task gets the UID it is known by in calendars. A series shares one, so
// the rows of a GroupID are given the same; a once or start-up reminder has its own.
bool AddCalendarIdentity(QSqlError* sqlError) {
    // The group index serves a series, the key a single row; each statement touches only its own rows.
    const std::optional<RecordSet> rows = Select(
        QStringLiteral("select GroupID, RemindID from tRemind where UID is null or UID = ''"), {}, sqlError);
    if (!rows)
        return false;
    QSet<QString> seriesDone;
    for (const QSqlRecord& row : rows->rows) {
        const QString groupID = row.value(0).toString();
        if (!groupID.isEmpty()) {
            if (seriesDone.contains(groupID))
                continue;
            seriesDone.insert(groupID);
            if (Execute(QStringLiteral("update tRemind set UID = ? where GroupID = ?"),
                        {NewCalendarUid(), groupID}, sqlError) < 0)
                return false;
        } else if (Execute(QStringLiteral("update tRemind set UID = ? where RemindID = ?"),
                           {NewCalendarUid(), row.value(1).toString()}, sqlError) < 0) {
            return false;
        }
    }
    const std::optional<RecordSet> tasks =
        Select(QStringLiteral("select TaskID from tTask where UID is null or UID = ''"), {}, sqlError);
    if (!tasks)
        return false;
    for (const QSqlRecord& row : tasks->rows) {
        if (Execute(QStringLiteral("update tTask set UID = ? where TaskID = ?"),
                    {NewCalendarUid(), row.value(0).toString()}, sqlError) < 0)
            return false;
    }
    return true;
}
} // namespace

QString NewCalendarUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList SchemaTables() {
    return {QStringLiteral("tRemind"),    QStringLiteral("tTask"),      QStringLiteral("pSetup"),
            QStringLiteral("AutoRecord"), QStringLiteral("bus_person"), QStringLiteral("bus_tag")};
}

bool PrepareSchema(QString* error) {
    QSqlError sqlError;
    // Reading the catalogue is the first thing that fails on a file that is not a database,
    // and it writes nothing, so the file stays exactly as it was.
    const std::optional<RecordSet> catalogue =
        Select(QStringLiteral("select count(*) from sqlite_master"), {}, &sqlError);
    if (!catalogue) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    const std::optional<RecordSet> version = Select(QStringLiteral("pragma user_version"), {}, &sqlError);
    if (!version || version->IsEmpty()) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    const int userVersion = version->rows.first().value(0).toInt();
    const bool fresh = catalogue->rows.first().value(0).toInt() == 0;
    // Everything that would make us refuse the file is checked before the first change to it.
    if (userVersion > kSchemaVersion) {
        SetError(error, QStringLiteral("它由更新版本的 Quillon 建立（数据库版本 %1，本程序只认识到版本 %2）。"
                                       "请使用更新版本的 Quillon；文件未做任何改动。")
                            .arg(userVersion)
                            .arg(kSchemaVersion));
        return false;
    }
    if (!CheckTables(error))
        return false;

    Execute(QStringLiteral("pragma synchronous = full"));
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return false;
    }
    QStringList statements;
    for (const Table& table : kTables)
        statements.append(table.CreateStatement());
    for (const QString& statement : statements) {
        if (Execute(statement, {}, &sqlError) < 0) {
            SetError(error, ErrorText(sqlError));
            return false;
        }
    }
    if (userVersion < kSchemaVersion && !AddMissingColumns(&sqlError)) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    if (userVersion < 3 && !AddCalendarIdentity(&sqlError)) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    for (const QString& statement : kIndexes) {
        if (Execute(statement, {}, &sqlError) < 0) {
            SetError(error, ErrorText(sqlError));
            return false;
        }
    }
    if (fresh) {
        for (const QString& category : kTaskCategories) {
            if (Execute(QStringLiteral("insert into AutoRecord (RecordCode, RecordValue) values (?, ?)"),
                        {QStringLiteral("taskprament"), category}, &sqlError) < 0) {
                SetError(error, ErrorText(sqlError));
                return false;
            }
        }
    }
    // Version 2 brought the holidays: a new database and one of version 1 start with the usual ones.
    // Version 4 added 除夕 and 清明节, given to an older database unless it has a holiday of that name.
    if (userVersion < 4) {
        const QList<SeedHoliday> holidays = userVersion < 2 ? DefaultHolidays() : AddedDefaultHolidays();
        QString idError;
        const QStringList ids = GetNewRowIDs(QStringLiteral("tHoliday"), QStringLiteral("HolidayID"),
                                             int(holidays.size()), &idError);
        if (ids.size() != holidays.size()) {
            SetError(error, idError);
            return false;
        }
        for (qsizetype i = 0; i < holidays.size(); ++i) {
            const SeedHoliday& holiday = holidays.at(i);
            if (Execute(
                    QStringLiteral("insert into tHoliday (HolidayID, HolidayName, IsLunar, HolidayMonth, "
                                   "HolidayDay, IsLeapMonth, RemindDays, SolarTerm) select ?, ?, ?, ?, ?, "
                                   "?, ?, ? where not exists (select 1 from tHoliday where HolidayName = ?)"),
                    {ids.at(i), holiday.name, holiday.lunar ? 1 : 0, holiday.month, holiday.day, 0,
                     kSeedRemindDays,
                     holiday.solarTerm >= 0 ? QVariant(holiday.solarTerm)
                                            : QVariant(QMetaType(QMetaType::Int)),
                     holiday.name},
                    &sqlError) < 0) {
                SetError(error, ErrorText(sqlError));
                return false;
            }
        }
    }
    // Version 6 brought the holiday arrangements: every database starts with the years that come with the
    // program; a day already there (entered by hand) is kept.
    if (userVersion < 6) {
        const QList<OfficialDay> official = BuiltinOfficialDays();
        if (official.isEmpty()) {
            SetError(error, QStringLiteral("程序自带的节假日数据无法读取。文件未做任何改动。"));
            return false;
        }
        QString officialError;
        if (!InsertOfficialDays(official, &officialError, /*keepStored=*/true)) {
            SetError(error, officialError);
            return false;
        }
    }
    if (userVersion < kSchemaVersion &&
        Execute(QStringLiteral("pragma user_version = %1").arg(kSchemaVersion), {}, &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return false;
    }
    return true;
}
