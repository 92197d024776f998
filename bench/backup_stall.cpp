// The longest stall of the event loop while the day's backup of a large database is made:
//   quillon_bench_backup_stall [reminders, default 1000000] [--at-once] [--runs N]
// In steps (StartDailyBackup: what start-up does) or, with --at-once, in one go (MakeDailyBackup: what
// start-up did before, and what the first tick of a new day does). A timer ticks every millisecond
// throughout; the longest gap between two of its ticks is how long a window would have waited to answer.
// The database lives in a temporary folder on the disk of the working folder, so the copy is really synced.
#include "BenchEnv.h"

#include "backup/Backup.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
struct Run {
    qint64 backupMs = 0;
    qint64 longestStallMs = 0;
    qint64 ticks = 0;
};

// One backup of `day` with the event loop running; returns once it is made.
Run Measure(const QDate& day, bool atOnce) {
    Run run;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const qint64 now = clock.elapsed();
        run.longestStallMs = std::max(run.longestStallMs, now - lastTick);
        lastTick = now;
        ++run.ticks;
    });
    QTimer watcher; // ends the loop once the backup in steps is made
    watcher.setInterval(1);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        if (!DailyBackupRunning())
            QCoreApplication::exit(0);
    });
    QTimer::singleShot(0, &probe, [&] {
        clock.start();
        probe.start();
        if (atOnce) {
            QString error;
            if (!MakeDailyBackup(day, &error))
                std::fprintf(stderr, "backup failed: %s\n", qPrintable(error));
            QCoreApplication::exit(0);
        } else {
            StartDailyBackup(day);
            watcher.start();
        }
    });
    QCoreApplication::exec();
    run.backupMs = clock.elapsed();
    // The last gap: from the last tick to the end.
    run.longestStallMs = std::max(run.longestStallMs, run.backupMs - lastTick);
    return run;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool atOnce = arguments.contains(QStringLiteral("--at-once"));
    int runs = 3;
    int reminders = 1000000;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else if (!arguments[i].startsWith(QLatin1String("--")))
            reminders = arguments[i].toInt();
    }
    if (reminders < 10 || runs < 1) {
        std::fprintf(stderr, "usage: %s [reminders, at least 10] [--at-once] [--runs N]\n", argv[0]);
        return 2;
    }

    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/backup-stall-XXXXXX"));
    BenchEnv env(folder.path() + QStringLiteral("/Quillon"));
    QElapsedTimer filling;
    filling.start();
    FillReminders(reminders);
    const double databaseMb = double(QFileInfo(DatabasePath()).size()) / (1024.0 * 1024.0);
    std::printf("%d reminders, dat.db %.1f MB, filled in %lld ms\n", reminders, databaseMb,
                static_cast<long long>(filling.elapsed()));

    qint64 worst = 0;
    QDate day(2010, 1, 1);
    for (int i = 0; i < runs; ++i, day = day.addDays(1)) {
        const Run run = Measure(day, atOnce);
        worst = std::max(worst, run.longestStallMs);
        std::printf("%s: backup %lld ms, longest stall of the event loop %lld ms (%lld ticks)\n",
                    atOnce ? "at once" : "in steps", static_cast<long long>(run.backupMs),
                    static_cast<long long>(run.longestStallMs), static_cast<long long>(run.ticks));
    }
    const QList<BackupInfo> backups = ListBackups();
    if (backups.size() != runs || backups.first().reminders != reminders) {
        std::fprintf(stderr, "the backups are not all there\n");
        return 1;
    }
    std::printf("worst stall over %d runs: %lld ms\n", runs, static_cast<long long>(worst));
    return 0;
}
