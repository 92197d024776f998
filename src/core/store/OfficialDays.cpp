/*
 * Turns holiday JSON into dated day-off and make-up-workday records, stores them in tOfficialDay,
 * and answers calendar questions from that table. Text goes through one parser whether it comes
 * from the built-in resource or an imported file, and is checked whole before a row is written.
 * Inserts and deletes first drop the in-memory copy of the table; the next span lookup outside a
 * transaction reads it again. The mark and workday rules work on a map the caller has already
 * loaded, while the workday search loads its own maps span by span.
 */
#include "store/OfficialDays.h"

#include "services/ErrorOut.h"
#include "store/Database.h"
#include "store/StoredText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {
const QString kResource = QStringLiteral(":/holidays/chinese-days.json");

// A day written "yyyy-MM-dd"; the reason in `error` for any other text or a day that does not exist.
std::optional<QDate> ReadDay(const QString& text, QString* error) {
    // Two checks are needed because the pattern tests the shape alone: "2026-2-5" fails here,
    // while "2026-02-30" matches and is refused by isValid() below.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        SetError(error, QStringLiteral("“%1”不是“年-月-日”形式的日期").arg(text));
        return std::nullopt;
    }
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid()) {
        SetError(error, QStringLiteral("日期“%1”不存在").arg(text));
        return std::nullopt;
    }
    return day;
}

// "Spring Festival,春节,4" -> "春节"; a text without commas is the name itself.
QString NameOf(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(','));
    return (parts.size() >= 2 ? parts.at(1) : value).trimmed();
}

// `seen` belongs to one parse. A repeated date has to be refused here, because the table is keyed
// by date and a replacing insert would let the later entry silently win.
bool AddDay(QList<OfficialDay>* days, QSet<QDate>* seen, const OfficialDay& day, QString* error) {
    if (seen->contains(day.day)) {
        SetError(error, QStringLiteral("日期“%1”出现了不止一次").arg(StoredDay(day.day)));
        return false;
    }
    seen->insert(day.day);
    days->append(day);
    return true;
}

// {"holidays": {day: text}, "workdays": {day: text}}; inLieuDays repeats days already among the holidays.
bool ReadDayMaps(const QJsonObject& root, QList<OfficialDay>* days, QString* error) {
    // One set serves both maps, so a date listed under "holidays" and again under "workdays" is
    // refused as a duplicate.
    QSet<QDate> seen;
    for (const auto& [key, offDay] :
         {std::pair{QStringLiteral("holidays"), true}, std::pair{QStringLiteral("workdays"), false}}) {
        const QJsonValue value = root.value(key);
        // Either map may be absent, since the caller asks for just one of the two; a key that is
        // present with a value other than an object is still an error.
        if (value.isUndefined())
            continue;
        if (!value.isObject()) {
            SetError(error, QStringLiteral("“%1”应是以日期为键的对象").arg(key));
            return false;
        }
        const QJsonObject map = value.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            QString reason;
            const std::optional<QDate> day = ReadDay(it.key(), &reason);
            if (!day) {
                SetError(error, reason);
                return false;
            }
            if (!it.value().isString()) {
                SetError(error, QStringLiteral("日期“%1”的节日名称应是文字").arg(it.key()));
                return false;
            }
            if (!AddDay(days, &seen, {*day, offDay, NameOf(it.value().toString())}, error))
                return false;
        }
    }
    return true;
}

// {"year": 2026, "days": [{"name": ..., "date": ..., "isOffDay": ...}]}.
bool ReadDayList(const QJsonObject& root, QList<OfficialDay>* days, QString* error) {
    const QJsonValue list = root.value(QStringLiteral("days"));
    if (!list.isArray()) {
        SetError(error, QStringLiteral("“days”应是数组"));
        return false;
    }
    // The year is optional: without a number here the range check below is skipped. With 2026,
    // dates from 2025 to 2027 pass, which leaves room for a holiday that crosses New Year.
    const QJsonValue year = root.value(QStringLiteral("year"));
    QSet<QDate> seen;
    int index = 0;
    for (const auto& entry : list.toArray()) {
        ++index;
        // toObject() gives an empty object for an entry of another type, so the lookups below are
        // harmless and the single test after them covers the entry and both fields.
        const QJsonObject item = entry.toObject();
        const QJsonValue date = item.value(QStringLiteral("date"));
        const QJsonValue off = item.value(QStringLiteral("isOffDay"));
        if (!entry.isObject() || !date.isString() || !off.isBool()) {
            SetError(error, QStringLiteral("“days”的第 %1 项应有文字“date”和真假值“isOffDay”").arg(index));
            return false;
        }
        QString reason;
        const std::optional<QDate> day = ReadDay(date.toString(), &reason);
        if (!day) {
            SetError(error, reason);
            return false;
        }
        // A file names its year; a day of another year there is a slip, not an arrangement.
        if (year.isDouble() && day->year() != year.toInt() && day->year() != year.toInt() + 1 &&
            day->year() != year.toInt() - 1) {
            SetError(
                error,
                QStringLiteral("日期“%1”不在文件所说的 %2 年前后").arg(date.toString()).arg(year.toInt()));
            return false;
        }
        // The name is not required: when it is missing or not text, toString() gives an empty
        // string and the day is still taken.
        const OfficialDay official{*day, off.toBool(),
                                   item.value(QStringLiteral("name")).toString().trimmed()};
        if (!AddDay(days, &seen, official, error))
            return false;
    }
    return true;
}

// The stored days, by day, read whole once per connection: the month grid, the workday rule and quick add
// ask for a span at every turn, a read of SQLite costs a lock of the file each time, and the table (a few
// dozen days a year) changes only here. Filled only from a read outside any transaction, so it never holds
// what a rollback takes back.
struct StoredDays {
    quint64 generation = 0; // ConnectionGeneration() of the read; 0 before the first
    QList<std::pair<QDate, bool>> days;
};

// Holds the one copy for the whole process; its generation ties it to a connection, so days read
// from one database are not served after another is opened.
StoredDays& Cached() {
    static StoredDays cached;
    return cached;
}

// Resetting the generation is enough to force a new read; the old list stays in memory, unused,
// until LoadOfficialDays replaces it.
void ForgetStoredDays() {
    Cached().generation = 0;
}

// Reads the span from the database, sorted by day, which the binary search in LoadOfficialDays
// depends on. The bounds are compared as text, and that agrees with date order because years have
// four digits.
std::optional<QList<std::pair<QDate, bool>>> QueryDays(const QDate& first, const QDate& last,
                                                       QString* error) {
    QSqlError sqlError;
    QSqlQuery* query = PreparedQuery(QStringLiteral("select OfficialDay, IsOffDay from tOfficialDay where "
                                                    "OfficialDay between ? and ? order by OfficialDay"),
                                     {StoredDay(first), StoredDay(last)}, &sqlError);
    if (query == nullptr) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    QList<std::pair<QDate, bool>> days;
    while (query->next()) {
        const QDate day = QDate::fromString(query->value(0).toString(), Qt::ISODate);
        // A row whose text is not a date is left out rather than failing the whole read.
        if (day.isValid())
            days.append({day, query->value(1).toInt() != 0});
    }
    // next() returns false both at the end of the rows and on an error, so the error is what tells
    // them apart. It is copied before finish(), which clears it; finish() then ends the read so
    // the statement does not keep its lock on the file.
    const QSqlError failed = query->lastError();
    query->finish();
    if (failed.isValid()) {
        SetError(error, ErrorText(failed));
        return std::nullopt;
    }
    return days;
}

// Opens no transaction of its own: if a row fails, the rows before it are already written, so a
// caller with several days must hold a transaction to undo them.
bool InsertDays(const QList<OfficialDay>& days, QString* error, bool keepStored = false) {
    // Dropped before the write, so a failed insert also leads to a new read. Inside a transaction
    // LoadOfficialDays does not refill the copy, so it stays dropped until the commit or rollback.
    ForgetStoredDays();
    // Both forms act on the primary key OfficialDay: "ignore" keeps the stored row of that date,
    // "replace" overwrites its flag and name.
    const QString statement = keepStored ? QStringLiteral("insert or ignore into tOfficialDay (OfficialDay, "
                                                          "IsOffDay, DayName) values (?, ?, ?)")
                                         : QStringLiteral("insert or replace into tOfficialDay (OfficialDay, "
                                                          "IsOffDay, DayName) values (?, ?, ?)");
    // Prepared once for all the days: a new database gets some hundreds of them, and reading the
    // statement afresh for each was most of the time a first start spent making the database.
    QSqlQuery insert(gConn());
    if (!insert.prepare(statement)) {
        SetError(error, ErrorText(insert.lastError()));
        return false;
    }
    for (const OfficialDay& day : days) {
        insert.bindValue(0, StoredDay(day.day));
        insert.bindValue(1, day.offDay ? 1 : 0);
        insert.bindValue(2, day.name);
        if (!insert.exec()) {
            SetError(error, ErrorText(insert.lastError()));
            return false;
        }
    }
    return true;
}
} // namespace

// Works on the text alone and touches no database. The helpers give a bare reason; the opening
// words and the closing full stop are added here, so a helper's message should carry neither.
std::optional<QList<OfficialDay>> ParseOfficialDays(const QByteArray& json, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    const QString refused = QStringLiteral("这不是可以导入的节假日数据：");
    if (parseError.error != QJsonParseError::NoError) {
        // The parser's offset counts from 0, while the message counts from 1.
        SetError(error, refused + QStringLiteral("不是 JSON 文件（第 %1 个字符处：%2）。")
                                      .arg(parseError.offset + 1)
                                      .arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        SetError(error, refused + QStringLiteral("JSON 的最外层应是对象。"));
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    QList<OfficialDay> days;
    QString reason;
    bool read = false;
    // "days" is tested first, so an object that also has "holidays" or "workdays" is read as a
    // list and those two are ignored.
    if (root.contains(QStringLiteral("days")))
        read = ReadDayList(root, &days, &reason);
    else if (root.contains(QStringLiteral("holidays")) || root.contains(QStringLiteral("workdays")))
        read = ReadDayMaps(root, &days, &reason);
    else
        reason = QStringLiteral("其中既没有“days”，也没有“holidays”和“workdays”");
    if (read && days.isEmpty()) {
        read = false;
        reason = QStringLiteral("其中没有任何放假或调休的日期");
    }
    if (!read) {
        SetError(error, refused + reason + QStringLiteral("。"));
        return std::nullopt;
    }
    // A list may come in any order, and the map form yields all holidays before the workdays.
    // Dates are unique by now, so comparing the day alone gives one definite order.
    std::sort(days.begin(), days.end(),
              [](const OfficialDay& a, const OfficialDay& b) { return a.day < b.day; });
    return days;
}

// A resource that cannot be opened and one the parser refuses both give an empty list.
// PrepareSchema relies on this: it takes empty as a failure and stops the migration.
QList<OfficialDay> BuiltinOfficialDays() {
    QFile file(kResource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseOfficialDays(file.readAll()).value_or(QList<OfficialDay>());
}

bool InsertOfficialDays(const QList<OfficialDay>& days, QString* error, bool keepStored) {
    return InsertDays(days, error, keepStored);
}

std::optional<QList<int>> ImportOfficialDays(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("无法读取“%1”：%2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // A holiday file is a few kilobytes a year; anything far larger is not one.
    constexpr qint64 kLargest = qint64{16} * 1024 * 1024;
    // Checked before readAll(), so a huge file is not loaded into memory; the limit is 16 MiB.
    if (file.size() > kLargest) {
        SetError(error, QStringLiteral("“%1”太大，不是节假日数据文件。").arg(path));
        return std::nullopt;
    }
    QString reason;
    const std::optional<QList<OfficialDay>> days = ParseOfficialDays(file.readAll(), &reason);
    if (!days) {
        SetError(error, QStringLiteral("“%1”没有导入。").arg(path) + reason);
        return std::nullopt;
    }
    QList<int> years;
    for (const OfficialDay& day : *days) {
        if (!years.contains(day.day.year()))
            years.append(day.day.year());
    }
    std::sort(years.begin(), years.end());
    // Opened only after the file is parsed and the years are collected, so a refused file never
    // starts a write. The returns below that come before Commit() leave the import uncommitted.
    Transaction transaction;
    if (!transaction.IsOpen()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    if (!InsertDays(*days, error))
        return std::nullopt;
    if (!transaction.Commit()) {
        SetError(error, ErrorText(gConn().lastError()));
        return std::nullopt;
    }
    return years;
}

bool SetOfficialDay(const OfficialDay& day, QString* error) {
    if (!day.day.isValid()) {
        SetError(error, QStringLiteral("日期无效。"));
        return false;
    }
    // A single row needs no transaction around it: the one statement either takes effect or does
    // not.
    return InsertDays({day}, error);
}

// Removing a day that is not stored succeeds too, since a delete that matches no row is not an SQL
// error.
bool RemoveOfficialDay(const QDate& day, QString* error) {
    ForgetStoredDays();
    QSqlError sqlError;
    if (Execute(QStringLiteral("delete from tOfficialDay where OfficialDay = ?"), {StoredDay(day)},
                &sqlError) < 0) {
        SetError(error, ErrorText(sqlError));
        return false;
    }
    return true;
}

std::optional<OfficialDayMap> LoadOfficialDays(const QDate& first, const QDate& last, QString* error) {
    OfficialDayMap map;
    const auto add = [&](const QList<std::pair<QDate, bool>>& days) {
        // Finds the first stored day not before `first`, then walks up to `last`. A span whose end
        // lies before its start adds nothing.
        auto at = std::lower_bound(
            days.cbegin(), days.cend(), first,
            [](const std::pair<QDate, bool>& stored, const QDate& day) { return stored.first < day; });
        for (; at != days.cend() && at->first <= last; ++at)
            map.insert(at->first, at->second);
    };
    sqlite3* connection = RawConnection();
    if (connection == nullptr) {
        SetError(error, QStringLiteral("数据库没有打开。"));
        return std::nullopt;
    }
    // SQLite reports 0 here while a transaction is open. The span is then read directly, so the
    // caller sees its own uncommitted rows and they do not reach the shared copy.
    if (sqlite3_get_autocommit(connection) == 0) {
        const std::optional<QList<std::pair<QDate, bool>>> days = QueryDays(first, last, error);
        if (!days)
            return std::nullopt;
        add(*days);
        return map;
    }
    StoredDays& cached = Cached();
    const quint64 generation = ConnectionGeneration();
    // Differs after a write has reset it, and after the connection has changed. If the read fails
    // the generation is left as it was, so the next call tries again.
    if (cached.generation != generation) {
        // Every stored day: the years a date is written with four digits.
        std::optional<QList<std::pair<QDate, bool>>> days =
            QueryDays(QDate(1, 1, 1), QDate(9999, 12, 31), error);
        if (!days)
            return std::nullopt;
        cached.days = std::move(*days);
        cached.generation = generation;
    }
    add(cached.days);
    return map;
}

// Goes to the table on each call, because the shared copy holds no names.
std::optional<QList<OfficialDay>> LoadOfficialYear(int year, QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select OfficialDay, IsOffDay, DayName from tOfficialDay where OfficialDay "
                              "between ? and ? order by OfficialDay"),
               {StoredDay(QDate(year, 1, 1)), StoredDay(QDate(year, 12, 31))}, &sqlError);
    if (!rows) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    QList<OfficialDay> days;
    for (const QSqlRecord& row : rows->rows) {
        const QDate day = QDate::fromString(row.value(0).toString(), Qt::ISODate);
        if (day.isValid())
            days.append({day, row.value(1).toInt() != 0, row.value(2).toString()});
    }
    return days;
}

std::optional<QList<int>> OfficialYears(QString* error) {
    QSqlError sqlError;
    // The first four characters of the stored text are the year, and with four digits text order
    // is also numeric order.
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select distinct substr(OfficialDay, 1, 4) from tOfficialDay order by 1"), {},
               &sqlError);
    if (!rows) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    QList<int> years;
    for (const QSqlRecord& row : rows->rows)
        years.append(row.value(0).toInt());
    return years;
}

QString OfficialDayMark(const OfficialDayMap& days, const QDate& day) {
    const auto found = days.constFind(day);
    if (found == days.constEnd())
        return QString();
    return *found ? QStringLiteral("休") : QStringLiteral("班");
}

// A stored day outranks the weekday in both directions: Saturday 2026-02-14 stored as false is a
// workday, and a Monday stored as true is not.
bool IsWorkday(const OfficialDayMap& days, const QDate& day) {
    const auto found = days.constFind(day);
    if (found != days.constEnd())
        return !*found;
    return day.dayOfWeek() <= 5;
}

QList<QDate> WorkdaysFrom(const QDate& start, int count, QString* error) {
    // A count of zero or less gives an empty list without setting an error; only an invalid start
    // gives a reason.
    if (!start.isValid() || count <= 0) {
        if (!start.isValid())
            SetError(error, QStringLiteral("日期无效。"));
        return {};
    }
    QList<QDate> workdays;
    workdays.reserve(count);
    // Read a span at a time: count workdays fit in about count * 7 / 5 days and the longest holiday.
    QDate first = start;
    while (workdays.size() < count) {
        // For 10 missing workdays this is 10 * 7 / 5 + 31 = 45 days ahead. The product is taken in
        // 64 bits so a large count does not overflow.
        const QDate last = first.addDays(qint64(count - workdays.size()) * 7 / 5 + 31);
        const std::optional<OfficialDayMap> official = LoadOfficialDays(first, last, error);
        if (!official)
            return {};
        for (QDate day = first; day <= last && workdays.size() < count; day = day.addDays(1)) {
            if (IsWorkday(*official, day))
                workdays.append(day);
        }
        // Continues on the day after the span, so no day is tested twice; the next span is sized
        // by what is still missing.
        first = last.addDays(1);
    }
    return workdays;
}
