#include "BenchEnv.h"

#include "app/mdMain.h"
#include "backup/Backup.h"

#include <QDir>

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
