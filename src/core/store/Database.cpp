#include "store/Database.h"

#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QTimeZone>

#include <sqlite3.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kConnectionName = QStringLiteral("gConn");

// Statements prepared once on the shared connection, until it closes. Never destroyed at exit: the driver
// may be gone by then, and the process ends anyway.
QHash<QString, QSqlQuery*>& PreparedCache() {
    static auto* const cache = new QHash<QString, QSqlQuery*>;
    return *cache;
}

// The same for statements that go to SQLite directly.
QHash<QString, sqlite3_stmt*>& RawCache() {
    static auto* const cache = new QHash<QString, sqlite3_stmt*>;
    return *cache;
}

void ClearPreparedCache() {
    QHash<QString, QSqlQuery*>& cache = PreparedCache();
    qDeleteAll(cache);
    cache.clear();
    QHash<QString, sqlite3_stmt*>& raw = RawCache();
    for (sqlite3_stmt* statement : std::as_const(raw))
        sqlite3_finalize(statement);
    raw.clear();
}

std::function<void()>& ClosingHook() {
    static auto* const hook = new std::function<void()>;
    return *hook;
}

quint64 gConnectionGeneration = 1;

// A table or column name that can go into a statement as it is.
bool IsPlainName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

bool BindRaw(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        // A text, the null text too, is stored as text: SQLite would take a null pointer for null.
        const QByteArray text = ReplaceLoneSurrogates(value.toString()).toUtf8();
        return sqlite3_bind_text(statement, index, text.isEmpty() ? "" : text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

std::optional<QSqlQuery> Run(const QString& statement, const QVariantList& values, QSqlError* error) {
    QSqlQuery query(gConn());
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    for (const QVariant& value : values)
        query.addBindValue(StoredValue(value));
    if (!query.exec()) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    return query;
}

// SQLite opens a file it may not write read-only without a word, and every later save would fail; a folder
// it may not write takes no journal, and every later save would fail too. Both are asked of SQLite and of
// the file system rather than tried with a write: a start that changes nothing writes nothing (a journal
// made and removed again on every start).
bool CheckWritable(const QString& path, QString* error) {
    sqlite3* db = RawConnection();
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const bool fileReadOnly = db == nullptr || sqlite3_db_readonly(db, "main") != 0;
    // The effective identity decides, as it does for SQLite's own open.
    if (!fileReadOnly && ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    SetError(error,
             QStringLiteral("数据库文件只读：%1\nQuillon 无法在其中保存任何内容。请让当前用户可以写入这个文件"
                            "（以及它所在的文件夹）后再启动 Quillon；文件未做任何改动。")
                 .arg(QDir::toNativeSeparators(path)));
    return false;
}

// SQLite takes an empty file for a new database and follows a link to a file that is not there, creating
// it: either way the data the user had would be replaced by an empty database without a word. Both are
// refused before SQLite sees them; the file (or the link) stays as it is.
bool CheckDatabaseFile(const QString& path, QString* error) {
    const QFileInfo file(path);
    if (file.isSymLink() && !file.exists()) {
        SetError(error,
                 QStringLiteral("数据库文件 %1 是一个符号链接，它指向的文件不存在：%2\n"
                                "Quillon 不会跟随这个链接去新建一个空数据库。请让链接重新指向数据库文件"
                                "（例如接上存放它的磁盘），或者删除这个链接后再启动 Quillon；"
                                "链接未做任何改动。")
                     .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(file.symLinkTarget())));
        return false;
    }
    // With a journal beside it SQLite first puts back what the interrupted write changed (a first start cut
    // short leaves an empty file and a journal that makes it a new database again).
    const bool journal = QFileInfo::exists(path + QStringLiteral("-journal")) ||
                         QFileInfo::exists(path + QStringLiteral("-wal"));
    if (file.exists() && file.isFile() && file.size() == 0 && !journal) {
        SetError(
            error,
            QStringLiteral("数据库文件 %1 是空的（0 字节），其中没有任何数据，可能是写入时被中断了。\n"
                           "Quillon 不会用一个新的空数据库替换它。请从 data/backup 中的备份恢复"
                           "（见 README 的 Restoring by hand 一节），或者在确认不再需要后删除或移走这个文件，"
                           "Quillon 下次启动时会新建数据库；文件未做任何改动。")
                .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}
} // namespace

QString ErrorText(const QSqlError& error) {
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

QSqlDatabase gConn() {
    return QSqlDatabase::database(kConnectionName, false);
}

QString DatabasePath() {
    return DataFolder() + QStringLiteral("/dat.db");
}

bool OpenDatabase(QString* error) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        SetError(error, QStringLiteral("找不到 SQLite 数据库驱动（请安装 libqt6sql6-sqlite）。"));
        return false;
    }
    if (!EnsureProgramFolder(error))
        return false;

    const QString path = DatabasePath();
    CloseDatabase();
    if (!CheckDatabaseFile(path, error))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            SetError(error, QStringLiteral("无法打开数据库 %1：%2").arg(path, ErrorText(db.lastError())));
            db = QSqlDatabase();
            CloseDatabase();
            return false;
        }
    }
    if (!CheckWritable(path, error)) {
        CloseDatabase();
        return false;
    }

    QString schemaError;
    if (!PrepareSchema(&schemaError)) {
        SetError(error, QStringLiteral("数据库 %1 无法使用：%2").arg(path, schemaError));
        CloseDatabase();
        return false;
    }
    // Private whether new or old, once it is known to be ours: a file that is refused keeps its mode.
    QFile::setPermissions(path, QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner));
    return true;
}

// Qt's driver uses the system's libsqlite3 too, so its handle is SQLite's own.
sqlite3* RawConnection() {
    const QSqlDatabase db = gConn();
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void SetConnectionClosingHook(std::function<void()> hook) {
    ClosingHook() = std::move(hook);
}

quint64 ConnectionGeneration() {
    return gConnectionGeneration;
}

void CloseDatabase() {
    if (const std::function<void()>& hook = ClosingHook())
        hook();
    ClearPreparedCache();
    ++gConnectionGeneration;
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

QSqlQuery* PreparedQuery(const QString& statement, const QVariantList& values, QSqlError* error) {
    QHash<QString, QSqlQuery*>& cache = PreparedCache();
    QSqlQuery* query = cache.value(statement);
    if (query == nullptr) {
        auto fresh = std::make_unique<QSqlQuery>(gConn());
        fresh->setForwardOnly(true);
        if (!fresh->prepare(statement)) {
            if (error)
                *error = fresh->lastError();
            return nullptr;
        }
        query = fresh.release();
        cache.insert(statement, query);
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, StoredValue(values.at(i)));
    if (!query->exec()) {
        if (error)
            *error = query->lastError();
        query->finish();
        return nullptr;
    }
    return query;
}

sqlite3_stmt* PreparedStatement(const QString& statement, const QVariantList& values, QString* error) {
    sqlite3* db = RawConnection();
    if (db == nullptr) {
        if (error)
            *error = QStringLiteral("数据库没有打开。");
        return nullptr;
    }
    QHash<QString, sqlite3_stmt*>& cache = RawCache();
    sqlite3_stmt* prepared = cache.value(statement);
    if (prepared == nullptr) {
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(prepared);
            return nullptr;
        }
        cache.insert(statement, prepared);
    }
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    for (int i = 0; i < values.size(); ++i) {
        if (!BindRaw(prepared, i + 1, values.at(i))) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(db));
            return nullptr;
        }
    }
    return prepared;
}

bool BindStatementValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    return BindRaw(statement, index, value);
}

QByteArrayView ColumnBytes(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(statement, column)) : QByteArrayView();
}

QString ColumnText(QByteArrayView bytes) {
    QString text = QString::fromUtf8(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF)); // fromUtf8 dropped exactly this one
    return text;
}

QString StatementError(sqlite3_stmt* statement) {
    return QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
}

QString ToSqlText(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

std::optional<RecordSet> Select(const QString& statement, const QVariantList& values, QSqlError* error) {
    QSqlQuery* query = PreparedQuery(statement, values, error);
    if (query == nullptr)
        return std::nullopt;
    RecordSet set;
    while (query->next())
        set.rows.append(query->record());
    const QSqlError failed = query->lastError();
    query->finish();
    if (failed.isValid()) {
        if (error)
            *error = failed;
        return std::nullopt;
    }
    return set;
}

std::optional<RecordSet> GetRecordSet(const QString& statement, const QVariantList& values) {
    QSqlError error;
    std::optional<RecordSet> set = Select(statement, values, &error);
    if (!set)
        MsgBox(ErrorMessage(error, QStringLiteral("procedure GetRecordSet of Module mdDb")));
    return set;
}

int Execute(const QString& statement, const QVariantList& values, QSqlError* error) {
    std::optional<QSqlQuery> query = Run(statement, values, error);
    if (!query)
        return -1;
    return query->numRowsAffected();
}

bool DelByKey(const QString& table, const QString& keyColumn, const QString& keyValue) {
    if (!IsPlainName(table) || !IsPlainName(keyColumn))
        return false;
    const QString statement = QStringLiteral("delete from \"%1\" where \"%2\" = ?").arg(table, keyColumn);
    return Execute(statement, {keyValue}) >= 0;
}

QString NullToText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

namespace {
// The identifiers' time part is the wall clock's digits; it is counted in UTC so that adding a second never
// falls into a daylight-saving gap.
QDateTime WallSecond(const QDateTime& now) {
    const QTime time = now.time();
    return QDateTime(now.date(), QTime(time.hour(), time.minute(), time.second()), QTimeZone::utc());
}

// The time part and counter of an identifier of 17 digits whose time is a real one.
bool SplitID(QStringView id, QDateTime* second, int* counter) {
    if (id.size() != 17)
        return false;
    for (const QChar c : id) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const auto number = [&id](qsizetype from, qsizetype digits) { return id.mid(from, digits).toInt(); };
    const QDate day(number(0, 4), number(4, 2), number(6, 2));
    const int hour = number(8, 2);
    const int minute = number(10, 2);
    const int secs = number(12, 2);
    if (!day.isValid() || !QTime::isValid(hour, minute, secs))
        return false;
    *second = QDateTime(day, QTime(hour, minute, secs), QTimeZone::utc());
    *counter = number(14, 3);
    return true;
}

QString TimePart(const QDateTime& second) {
    return second.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// One counter for the whole run, not tied to the second, and the last identifier made from it.
struct NewIDState {
    QMutex mutex;
    QDateTime last; // its time part; invalid before the first
    int counter = 0;
};
NewIDState& IDState() {
    static NewIDState state;
    return state;
}
} // namespace

QString GetNewID() {
    return GetNewIDsAfter(1, QString()).constFirst();
}

QStringList GetNewIDs(int count) {
    return GetNewIDsAfter(count, QString());
}

QStringList GetNewIDsAfter(int count, const QString& largestStored) {
    QDateTime floorSecond;
    int floorCounter = 0;
    const bool hasFloor = SplitID(largestStored, &floorSecond, &floorCounter);
    const QDateTime now = WallSecond(Now());

    NewIDState& state = IDState();
    const QMutexLocker lock(&state.mutex);
    QStringList ids;
    ids.reserve(count);
    QDateTime prefixOf;
    QString prefix;
    for (int i = 0; i < count; ++i) {
        int counter = state.counter >= 999 ? 1 : state.counter + 1;
        // The time part never goes back, whatever the clock does; a counter that wraps within the second of
        // the identifier before moves it on by a second.
        QDateTime second = state.last.isValid() && state.last > now ? state.last : now;
        if (state.last.isValid() && second == state.last && counter <= state.counter)
            second = second.addSecs(1);
        // An identifier stored earlier (by a run before this one, or with the clock set later) is passed.
        if (hasFloor && (second < floorSecond || (second == floorSecond && counter <= floorCounter))) {
            second = floorSecond;
            counter = floorCounter + 1;
            if (counter > 999) {
                counter = 1;
                second = second.addSecs(1);
            }
        }
        state.last = second;
        state.counter = counter;
        if (second != prefixOf) {
            prefixOf = second;
            prefix = TimePart(second);
        }
        const char16_t digits[3] = {char16_t(u'0' + counter / 100), char16_t(u'0' + counter / 10 % 10),
                                    char16_t(u'0' + counter % 10)};
        QString id = prefix;
        id.append(QStringView(digits, 3));
        ids.append(id);
    }
    return ids;
}

std::optional<QString> LargestStoredID(const QString& table, const QString& keyColumn, sqlite3* connection,
                                       QString* error) {
    if (!IsPlainName(table) || !IsPlainName(keyColumn)) {
        SetError(error, QStringLiteral("无效的表名或列名：%1.%2").arg(table, keyColumn));
        return std::nullopt;
    }
    sqlite3* db = connection ? connection : RawConnection();
    if (db == nullptr) {
        SetError(error, QStringLiteral("数据库没有打开。"));
        return std::nullopt;
    }
    // Newest first through the key's index, from the largest text 17 digits can make: the first row in the
    // form is read and the rest is never touched. A key of another form (letters, another length, a time that
    // is none) is passed over.
    const QByteArray statement =
        QStringLiteral("select \"%2\" from \"%1\" where \"%2\" between '00000000000000000' and "
                       "'99999999999999999' and length(\"%2\") = 17 and \"%2\" not glob '*[^0-9]*' "
                       "order by \"%2\" desc")
            .arg(table, keyColumn)
            .toUtf8();
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, statement.constData(), int(statement.size()), &query, nullptr) != SQLITE_OK) {
        SetError(error, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(query);
        return std::nullopt;
    }
    QString largest;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
        const QString id = ColumnText(ColumnBytes(query, 0));
        QDateTime second;
        int counter = 0;
        if (SplitID(id, &second, &counter)) {
            largest = id;
            step = SQLITE_DONE;
            break;
        }
    }
    if (step != SQLITE_DONE) {
        SetError(error, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(query);
        return std::nullopt;
    }
    sqlite3_finalize(query);
    return largest;
}

QStringList GetNewRowIDs(const QString& table, const QString& keyColumn, int count, QString* error) {
    const std::optional<QString> largest = LargestStoredID(table, keyColumn, nullptr, error);
    if (!largest)
        return QStringList();
    return GetNewIDsAfter(count, *largest);
}

bool RowIDExists(const QString& table, const QString& keyColumn, const QString& id) {
    if (!IsPlainName(table) || !IsPlainName(keyColumn))
        return false;
    const std::optional<RecordSet> found =
        Select(QStringLiteral("select 1 from \"%1\" where \"%2\" = ?").arg(table, keyColumn), {id});
    return found && !found->IsEmpty();
}

void ResetNewIDs() {
    NewIDState& state = IDState();
    const QMutexLocker lock(&state.mutex);
    state.last = QDateTime();
    state.counter = 0;
}

QString ReplaceLoneSurrogates(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Most texts have no surrogate at all: hand them back without a copy.
    while (i < n && !text.at(i).isSurrogate())
        ++i;
    if (i == n)
        return text;
    QString result = text.left(i);
    result.reserve(n);
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
        } else if (c.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(c);
        }
    }
    return result;
}

QVariant StoredValue(const QVariant& value) {
    if (value.typeId() != QMetaType::QString || value.isNull())
        return value;
    // SQLite reads a high surrogate without its partner as the first half of a pair and takes the next
    // character with it; the text is stored as the user sees it instead, with U+FFFD for the half.
    QString text = ReplaceLoneSurrogates(value.toString());
    // Qt's driver binds a null text as null; a text column holds the empty text instead.
    if (text.isNull())
        return QVariant(QStringLiteral(""));
    // The mark SQLite drops is this one, in the byte order the driver writes; the text's own stays.
    if (text.startsWith(QChar(0xFEFF)) || text.startsWith(QChar(0xFFFE)))
        text.prepend(QChar(0xFEFF));
    return text;
}

void ReportSkippedRows(const QStringList& skipped) {
    if (skipped.isEmpty())
        return;
    MsgBox(QStringLiteral("有 %1 条记录无法读取，已跳过；它们在数据库中保持原样：\n%2")
               .arg(skipped.size())
               .arg(skipped.join(QLatin1Char('\n'))));
}

QString KeyToID(const QString& key) {
    return key.mid(1);
}

QString ErrorMessage(const QSqlError& error, const QString& procedureAndModule) {
    QString number = error.nativeErrorCode();
    if (number.isEmpty())
        number = QString::number(static_cast<int>(error.type()));
    return QStringLiteral("Error %1 (%2) in %3").arg(number, ErrorText(error), procedureAndModule);
}

Transaction::Transaction() : open_(gConn().transaction()) {}

Transaction::~Transaction() {
    if (open_)
        gConn().rollback();
}

bool Transaction::Commit() {
    if (!open_)
        return false;
    open_ = false;
    return gConn().commit();
}
