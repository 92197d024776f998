/*
 * Gives tests their data and their file permissions. BuildDatabase finds its script with
 * TestDataPath, loads it with FileBytes and runs it statement by statement into an SQLite file
 * until one fails. FileModesApply clears two capability bits on construction and raises them on
 * destruction, both times by reading the full set, changing those bits and writing it back.
 */
#include "TestData.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool CapabilitySets(bool get, __user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{};
    // Version 3 spreads the bits over two 32-bit structs, hence the array of two; pid 0 means the
    // calling thread.
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    return syscall(get ? SYS_capget : SYS_capset, &header, data) == 0;
}

// Capabilities 1 and 2, so the mask is 6 and lies wholly in data[0].
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
} // namespace

QString TestDataPath(const QString& name) {
    return QStringLiteral(QUILLON_TEST_DATA "/") + name;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool BuildDatabase(const QString& path, const QString& scriptName) {
    const QByteArray script = FileBytes(TestDataPath(scriptName));
    // A missing script and an empty one look alike here.
    if (script.isEmpty()) {
        qWarning("no test data %s", qPrintable(scriptName));
        return false;
    }
    const QString connection = QStringLiteral("test-data-builder");
    bool ok = true;
    {
        // The inner block destroys `db` and its queries before removeDatabase, which needs the
        // connection unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        const QStringList statements = QString::fromUtf8(script).split(QStringLiteral(";\n"));
        for (const QString& statement : statements) {
            if (!ok || statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

FileModesApply::FileModesApply() {
    if (geteuid() != 0)
        return;
    __user_cap_data_struct data[2]{};
    if (!CapabilitySets(true, data))
        return;
    // The permitted set keeps the bits, so they can be raised again.
    data[0].effective &= ~kOverrides;
    dropped_ = CapabilitySets(false, data);
}

FileModesApply::~FileModesApply() {
    if (!dropped_)
        return;
    __user_cap_data_struct data[2]{};
    if (!CapabilitySets(true, data))
        return;
    data[0].effective |= kOverrides & data[0].permitted;
    CapabilitySets(false, data);
}
