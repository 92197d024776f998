#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <optional>

// The one connection of the program. Opened by start-up; lives until the process ends.
QSqlDatabase gConn();

// Opens (and on first start creates) <program folder>/data/dat.db with every table.
// A file that is not a database is left exactly as it is, and the result is false with a description.
bool OpenDatabase(QString* error);
// Drops the connection; start-up never calls it, tests do between cases.
void CloseDatabase();
// SQLite's own handle of the shared connection, or null when it is not open. Valid until CloseDatabase.
struct sqlite3;
sqlite3* RawConnection();
// Runs at the start of every CloseDatabase: whatever holds SQLite's objects on the shared connection from
// one event to the next (the daily backup made in steps) lets go of them there. One hook; an empty function
// removes it.
void SetConnectionClosingHook(std::function<void()> hook);
// Changes at every CloseDatabase (so also at every open): what keeps rows read from the connection outside
// SQLite (the official days) compares it to know they came from the connection open now.
quint64 ConnectionGeneration();

// The full path of the database file.
QString DatabasePath();

// Doubles every single quote. Statements bind their values; this stays for texts that are
// shown or compared in the quoted form.
QString ToSqlText(const QString& text);

// The rows of one query, read whole: the row count is known as soon as it is open.
struct RecordSet {
    QList<QSqlRecord> rows;
    qsizetype RecordCount() const { return rows.size(); }
    bool IsEmpty() const { return rows.isEmpty(); }
};

// Runs a query with bound values; on an error shows
// "Error <n> (<description>) in procedure GetRecordSet of Module mdDb" and returns none.
std::optional<RecordSet> GetRecordSet(const QString& statement, const QVariantList& values = {});

// Runs a query with bound values and returns its rows, or none on an error; shows nothing.
std::optional<RecordSet> Select(const QString& statement, const QVariantList& values = {},
                                QSqlError* error = nullptr);

// Runs a query that is prepared once on the shared connection and kept until the connection closes: the
// reading operations that run often. Bound with StoredValue and executed; read it forward by column
// position, then call finish(). Null with the error on failure. The query belongs to the cache: never
// delete it, and do not hold it across another call for the same statement.
QSqlQuery* PreparedQuery(const QString& statement, const QVariantList& values, QSqlError* error = nullptr);

// The reading path that runs most (the reminder lists): a statement prepared once on the shared connection
// through SQLite's own interface and kept until the connection closes, reset and bound (texts as UTF-8
// without lone surrogates) for this call, ready to step. Step it with sqlite3_step, read columns by position,
// and sqlite3_reset it when done. Null with the description in `error` on failure. Include <sqlite3.h> to
// use.
struct sqlite3_stmt;
sqlite3_stmt* PreparedStatement(const QString& statement, const QVariantList& values,
                                QString* error = nullptr);
// Binds one value (numbers as numbers, texts as UTF-8 without lone surrogates, the null text as the empty
// text, a null QVariant as null) at a position from 1; what PreparedStatement does for each of its values.
// False when SQLite refuses it.
bool BindStatementValue(sqlite3_stmt* statement, int index, const QVariant& value);
// A column of the statement's current row as SQLite holds it, UTF-8, valid until the next step or reset; a
// null view for null. QString::fromUtf8 of it is the column's text, the null text for null.
QByteArrayView ColumnBytes(sqlite3_stmt* statement, int column);
// The text of a column's bytes: QString::fromUtf8 of them, but a leading U+FEFF stays part of the text
// (fromUtf8 takes it for a byte-order mark and drops it). The null text for a null view.
QString ColumnText(QByteArrayView bytes);
// The database's description of the last error of the statement's connection.
QString StatementError(sqlite3_stmt* statement);

// Runs a statement with bound values. Returns the rows affected, or -1 on an error; shows nothing.
int Execute(const QString& statement, const QVariantList& values = {}, QSqlError* error = nullptr);

// Deletes the rows of `table` whose `keyColumn` equals `keyValue`. True when the statement ran.
// Table and column must be plain identifiers; anything else is refused.
bool DelByKey(const QString& table, const QString& keyColumn, const QString& keyValue);

// The value as text, or the empty text for null.
QString NullToText(const QVariant& value);

// "yyyyMMddHHmmss" of the clock's now, followed by a program-wide counter 001..999 that wraps. Each one is
// greater than the one before: the time part never goes back, and moves on by a second where the counter
// wraps within the same second. Safe to call from any thread.
QString GetNewID();
// `count` identifiers at once, the same as that many calls of GetNewID in a row, with the clock read once:
// what a series of rows takes.
QStringList GetNewIDs(int count);
// The same, each also greater than `largestStored`, an identifier already stored (ignored when it is empty
// or not 17 digits with a valid time): where the clock or the counter would come out at or below it, the
// time part and the counter go on from it, so the 17-character form stays.
QStringList GetNewIDsAfter(int count, const QString& largestStored);
// The largest identifier of 17 digits with a valid time in the key column `keyColumn` of `table` on
// `connection` (SQLite's handle; the shared connection's when null), read through the key's index; the
// empty text when there is none. None on a database error, with the description in `error`.
struct sqlite3;
std::optional<QString> LargestStoredID(const QString& table, const QString& keyColumn,
                                       sqlite3* connection = nullptr, QString* error = nullptr);
// `count` new identifiers for rows of `table`: GetNewIDsAfter the largest stored in `keyColumn`, so a new
// row never meets one stored before, whatever the clock did or a run before this one made. Empty on a
// database error, with the description in `error`.
QStringList GetNewRowIDs(const QString& table, const QString& keyColumn, int count, QString* error = nullptr);
// True when a row of `table` holds `id` in `keyColumn`: after an insert failed, whether another Quillon took
// that identifier meanwhile, so the insert is tried again with the next one.
bool RowIDExists(const QString& table, const QString& keyColumn, const QString& id);
// How often an insert that met an identifier taken meanwhile is tried again with a new one.
inline constexpr int kNewIDRetries = 3;
// Forgets the counter and the last identifier made, as a new process starts without them; tests stand for
// a restart with it.
void ResetNewIDs();

// The text with every UTF-16 surrogate that has no partner replaced by U+FFFD.
QString ReplaceLoneSurrogates(const QString& text);
// A value as it is handed to Qt's driver (Select, Execute, PreparedQuery), so that SQLite stores the text as
// it is: without lone surrogates (ReplaceLoneSurrogates), a null text (QString()) as the empty text, so a
// text column never holds null, and with a U+FEFF put in front of a text that begins with U+FEFF or U+FFFE,
// which SQLite takes for a byte-order mark of the UTF-16 the driver hands over and drops (reading the rest
// in the other byte order after U+FFFE). Null is bound only for a null QVariant: QVariant() or
// QVariant(QMetaType::fromType<QString>()), what a date column without a date holds. Anything else
// unchanged. PreparedStatement binds the same texts as UTF-8, where SQLite keeps a leading U+FEFF.
QVariant StoredValue(const QVariant& value);

// One message that lists the rows a reading operation skipped because they could not be read.
// Nothing is shown for an empty list.
void ReportSkippedRows(const QStringList& skipped);

// A list key without its first letter ("K2009..." -> "2009...").
QString KeyToID(const QString& key);

// The database's own words for an error, else the driver's.
QString ErrorText(const QSqlError& error);

// The "Error <n> (<description>) in procedure <procedure> of <module>" form of the few reported errors.
QString ErrorMessage(const QSqlError& error, const QString& procedureAndModule);

// Commits on Commit(); rolls back when dropped without it, so a series is stored whole or not at all.
class Transaction {
public:
    Transaction();
    ~Transaction();
    bool IsOpen() const { return open_; }
    bool Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    bool open_ = false;
};
