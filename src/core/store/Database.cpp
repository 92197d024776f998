#include "store/Database.h"

#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>

namespace {
const QString kConnectionName = QStringLiteral("gConn");

std::optional<QSqlQuery> Run(const QString& statement, const QVariantList& values, QSqlError* error) {
    QSqlQuery query(gConn());
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    return query;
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
        *error = QStringLiteral("找不到 SQLite 数据库驱动（请安装 libqt6sql6-sqlite）。");
        return false;
    }
    if (!EnsureProgramFolder(error))
        return false;

    const QString path = DatabasePath();
    CloseDatabase();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *error = QStringLiteral("无法打开数据库 %1：%2").arg(path, ErrorText(db.lastError()));
            db = QSqlDatabase();
            CloseDatabase();
            return false;
        }
    }
    // Private whether new or old; an owner's read-only file stays read-only.
    QFile::setPermissions(path, QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner));

    QString schemaError;
    if (!PrepareSchema(&schemaError)) {
        *error = QStringLiteral("数据库 %1 无法使用：%2").arg(path, schemaError);
        CloseDatabase();
        return false;
    }
    return true;
}

void CloseDatabase() {
    if (QSqlDatabase::contains(kConnectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(kConnectionName);
    }
}

QString ToSqlText(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

std::optional<RecordSet> Select(const QString& statement, const QVariantList& values, QSqlError* error) {
    std::optional<QSqlQuery> query = Run(statement, values, error);
    if (!query)
        return std::nullopt;
    RecordSet set;
    while (query->next())
        set.rows.append(query->record());
    if (query->lastError().isValid()) {
        if (error)
            *error = query->lastError();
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
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(table).hasMatch() || !identifier.match(keyColumn).hasMatch())
        return false;
    const QString statement = QStringLiteral("delete from \"%1\" where \"%2\" = ?").arg(table, keyColumn);
    return Execute(statement, {keyValue}) >= 0;
}

QString NullToText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

QString GetNewID() {
    // One counter for the whole run; it is not tied to the second.
    static qint16 counter = 0;
    if (counter >= 999)
        counter = 0;
    ++counter;
    return Now().toString(QStringLiteral("yyyyMMddHHmmss")) +
           QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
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
