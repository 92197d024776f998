#include "store/Schema.h"

#include "settings/Holidays.h"
#include "store/Database.h"

#include <QStringList>

namespace {
const QStringList kTables = {
    QStringLiteral("create table if not exists tRemind ("
                   "RemindID text primary key not null, GroupID text, RemindType text, RemindTime text, "
                   "RemindDate text, IsShowForm integer, FormType integer, RemindText text, "
                   "WorkType integer, WorkText text, SoundFile text, IsTask integer, pcSound text, "
                   "TypeValue integer, RemindAssort text, IsDoRemind integer default 0)"),
    QStringLiteral("create table if not exists tTask ("
                   "TaskID text primary key not null, TaskType integer, TaskTime text, TaskValue integer, "
                   "TaskName text, TaskContent text, TaskPrament text, DoState integer default 0)"),
    QStringLiteral("create table if not exists pSetup ("
                   "SetupName text primary key not null, SetupValue text)"),
    // A key over both columns and no empty value: every remembered list shows each value once.
    QStringLiteral("create table if not exists AutoRecord ("
                   "RecordCode text not null, RecordValue text not null check (trim(RecordValue) <> ''), "
                   "primary key (RecordCode, RecordValue))"),
    QStringLiteral("create table if not exists bus_person ("
                   "personID text primary key not null, personName text, sex text, birthday text, "
                   "subjection text, thetag text, mobilePhone text, fixedPhone text, EMail text, "
                   "address text, city text, province text, postcode text, country text, ICQ text, "
                   "MSN text, QQ text, homepage text, company text, Position text, fax text, "
                   "comfixedPhone text, commobilePhone text, comEMail text, comhomepage text, "
                   "comaddress text, comcity text, comprovince text, compostcode text, comcountry text, "
                   "memorandum text, IDCard text)"),
    QStringLiteral("create table if not exists bus_tag ("
                   "tag_id integer primary key autoincrement, tag_name text unique, tag_count integer)"),
    // Version 2: the holidays of the settings dialog. ShownDate is the day its pop-up was last shown.
    QStringLiteral(
        "create table if not exists tHoliday ("
        "HolidayID text primary key not null, HolidayName text not null, IsLunar integer not null, "
        "HolidayMonth integer not null, HolidayDay integer not null, IsLeapMonth integer not null "
        "default 0, RemindDays integer not null, ShownDate text)"),
};

const QStringList kIndexes = {
    QStringLiteral("create index if not exists ix_tRemind_day on tRemind (RemindDate, RemindTime)"),
    QStringLiteral("create index if not exists ix_tRemind_group on tRemind (GroupID)"),
    QStringLiteral("create index if not exists ix_tRemind_type on tRemind (RemindType)"),
    QStringLiteral(
        "create index if not exists ix_tRemind_missed on tRemind (IsDoRemind, RemindDate, RemindTime)"),
    QStringLiteral("create index if not exists ix_tTask_period on tTask (TaskType, TaskTime)"),
    QStringLiteral("create index if not exists ix_person_name on bus_person (personName)"),
    QStringLiteral("create index if not exists ix_person_group on bus_person (subjection)"),
};

const QStringList kTaskCategories = {
    QStringLiteral("未知"), QStringLiteral("工作"), QStringLiteral("家庭"), QStringLiteral("成长"),
    QStringLiteral("人际"), QStringLiteral("健康"), QStringLiteral("财务"),
};
} // namespace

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
        *error = ErrorText(sqlError);
        return false;
    }
    const std::optional<RecordSet> version = Select(QStringLiteral("pragma user_version"), {}, &sqlError);
    if (!version || version->IsEmpty()) {
        *error = ErrorText(sqlError);
        return false;
    }
    const int userVersion = version->rows.first().value(0).toInt();
    const bool fresh = catalogue->rows.first().value(0).toInt() == 0;

    Execute(QStringLiteral("pragma synchronous = full"));
    Transaction transaction;
    if (!transaction.IsOpen()) {
        *error = ErrorText(gConn().lastError());
        return false;
    }
    for (const QStringList* statements : {&kTables, &kIndexes}) {
        for (const QString& statement : *statements) {
            if (Execute(statement, {}, &sqlError) < 0) {
                *error = ErrorText(sqlError);
                return false;
            }
        }
    }
    if (fresh) {
        for (const QString& category : kTaskCategories) {
            if (Execute(QStringLiteral("insert into AutoRecord (RecordCode, RecordValue) values (?, ?)"),
                        {QStringLiteral("taskprament"), category}, &sqlError) < 0) {
                *error = ErrorText(sqlError);
                return false;
            }
        }
    }
    // Version 2 brought the holidays: a new database and one of version 1 start with the usual ones.
    if (userVersion < 2) {
        for (const Holiday& holiday : DefaultHolidays()) {
            if (Execute(QStringLiteral("insert into tHoliday (HolidayID, HolidayName, IsLunar, HolidayMonth, "
                                       "HolidayDay, IsLeapMonth, RemindDays) values (?, ?, ?, ?, ?, ?, ?)"),
                        {GetNewID(), holiday.HolidayName, holiday.IsLunar ? 1 : 0, holiday.HolidayMonth,
                         holiday.HolidayDay, holiday.IsLeapMonth ? 1 : 0, holiday.RemindDays},
                        &sqlError) < 0) {
                *error = ErrorText(sqlError);
                return false;
            }
        }
    }
    if (userVersion < kSchemaVersion &&
        Execute(QStringLiteral("pragma user_version = %1").arg(kSchemaVersion), {}, &sqlError) < 0) {
        *error = ErrorText(sqlError);
        return false;
    }
    if (!transaction.Commit()) {
        *error = ErrorText(gConn().lastError());
        return false;
    }
    return true;
}
