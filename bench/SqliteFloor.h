#pragma once

#include "store/Database.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The floor a store is measured against: the same statement on the same database file, written directly
// against SQLite's C interface, prepared once and stepped, every column of every row read by position.
class SqliteFloor {
public:
    SqliteFloor() {
        const std::string path = DatabasePath().toStdString();
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db_, 5000);
        Exec("pragma synchronous = full");
    }
    ~SqliteFloor() {
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
    }
    SqliteFloor(const SqliteFloor&) = delete;
    SqliteFloor& operator=(const SqliteFloor&) = delete;

    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }

    // The one statement of this floor, prepared once.
    sqlite3_stmt* Prepare(const QString& sql) {
        const std::string text = sql.toStdString();
        if (sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), &statement_, nullptr) != SQLITE_OK)
            std::abort();
        return statement_;
    }

    void BindText(int index, const QString& value) {
        const std::string text = value.toStdString();
        sqlite3_bind_text(statement_, index, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
    }
    void BindInt(int index, qint64 value) { sqlite3_bind_int64(statement_, index, value); }

    // Steps through the result, touching every column as its type says; the row count.
    qint64 ReadRows() {
        qint64 rows = 0;
        qint64 sink = 0;
        const int columns = sqlite3_column_count(statement_);
        while (sqlite3_step(statement_) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement_, c) == SQLITE_INTEGER) {
                    sink += sqlite3_column_int64(statement_, c);
                } else {
                    const unsigned char* text = sqlite3_column_text(statement_, c);
                    sink += sqlite3_column_bytes(statement_, c) + (text ? text[0] : 0);
                }
            }
            ++rows;
        }
        sqlite3_reset(statement_);
        benchmark_sink_ = sink;
        return rows;
    }

    sqlite3* Connection() const { return db_; }

    // Runs the statement once as a write; aborts on failure.
    void Step() {
        if (sqlite3_step(statement_) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(statement_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    qint64 benchmark_sink_ = 0;
};

// The floor of a file saved whole: the bytes written to a new file beside it, synced to disk, and renamed
// over it; aborts on failure.
inline void WriteFileSynced(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray part = target + ".part";
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || std::rename(part.constData(), target.constData()) != 0)
        std::abort();
}

// The floor of a database copied whole: SQLite's online copy of the open database `db` into `to`, then
// synced to disk; aborts on failure.
inline void CopyDatabaseSynced(sqlite3* db, const QString& to) {
    const std::string path = QFile::encodeName(to).toStdString();
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(path.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        std::abort();
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
    if (backup == nullptr || sqlite3_backup_step(backup, -1) != SQLITE_DONE)
        std::abort();
    sqlite3_backup_finish(backup);
    sqlite3_close(copy);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0)
        std::abort();
}
