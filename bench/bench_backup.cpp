#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "app/mdMain.h"
#include "backup/Backup.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The daily backup of a large database: 100,000 reminders and 10,000 contacts, copied by SQLite's online
// copy and synced to disk. Each iteration makes a new day's copy; the seven-day limit keeps removing one.
static void BM_DailyBackup(benchmark::State& state) {
    BenchEnv env;
    FillReminders(100000);
    FillContacts(env, 10000);
    QDate day(2010, 1, 1);
    for (auto _ : state) {
        QString error;
        if (!MakeDailyBackup(day, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        day = day.addDays(1);
    }
    const QList<BackupInfo> list = ListBackups();
    if (!list.isEmpty())
        state.counters["copy_MB"] = double(list.first().size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DailyBackup)->Unit(benchmark::kMillisecond);

// Its floor: SQLite's online copy of the same database into a new file, synced to disk.
static void BM_SqliteDailyBackup(benchmark::State& state) {
    BenchEnv env;
    FillReminders(100000);
    FillContacts(env, 10000);
    SqliteFloor floor;
    const QString copy = DatabasePath() + QStringLiteral(".floor-copy");
    for (auto _ : state) {
        CopyDatabaseSynced(floor.Connection(), copy);
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
    state.counters["copy_MB"] = double(QFileInfo(DatabasePath()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SqliteDailyBackup)->Unit(benchmark::kMillisecond);

// The same database restored from a backup: the check, the kept copy, the swap and the reload that
// follows it.
static void BM_RestoreBackup(benchmark::State& state) {
    BenchEnv env;
    FillReminders(100000);
    FillContacts(env, 10000);
    const QDate day(2010, 1, 1);
    if (!MakeDailyBackup(day))
        std::abort();
    for (auto _ : state) {
        QString error;
        if (!RestoreBackup(day, &error) || !ReloadAfterRestore(&error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.PauseTiming();
        for (const QString& name : QDir(BackupFolder()).entryList({QStringLiteral("*before-restore*")}))
            QFile::remove(BackupFolder() + QLatin1Char('/') + name);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond);

// Its floor: what any restore of a copy must do. The copy checked whole, the live database copied aside,
// the copy written beside the live file and renamed over it, each synced to disk, and the database opened
// again to read its version.
static void BM_SqliteRestoreBackup(benchmark::State& state) {
    BenchEnv env;
    FillReminders(100000);
    FillContacts(env, 10000);
    const QString live = DatabasePath();
    const QString backup = live + QStringLiteral(".floor-backup");
    const QString aside = live + QStringLiteral(".floor-aside");
    {
        SqliteFloor floor;
        CopyDatabaseSynced(floor.Connection(), backup);
    }
    QFile backupFile(backup);
    if (!backupFile.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray backupBytes = backupFile.readAll();
    const std::string backupPath = QFile::encodeName(backup).toStdString();
    const std::string livePath = QFile::encodeName(live).toStdString();
    for (auto _ : state) {
        sqlite3* check = nullptr;
        if (sqlite3_open_v2(backupPath.c_str(), &check, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_exec(check, "pragma integrity_check", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(check);
        {
            SqliteFloor floor;
            CopyDatabaseSynced(floor.Connection(), aside);
        }
        WriteFileSynced(live, backupBytes);
        sqlite3* reopened = nullptr;
        if (sqlite3_open_v2(livePath.c_str(), &reopened, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(reopened, "pragma user_version", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(reopened);
        state.PauseTiming();
        QFile::remove(aside);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteRestoreBackup)->Unit(benchmark::kMillisecond);
