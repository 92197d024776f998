/*
 * Times the calendar export and import, each beside a floor that does only the matching SQLite
 * work. Each benchmark builds its own BenchEnv and prepares its input before the timed loop, so
 * filling tables and composing the calendar file are not measured. The floors open a second
 * connection to the environment's database file, which must therefore exist first. The import pair
 * empties its tables with the timer paused, so each round starts from the same state.
 */
#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "calendar/CalendarRows.h"
#include "store/Database.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kExportRows = 100000;
constexpr int kImportEvents = 10000;
// A fixed stamp keeps the written calendar independent of when the benchmark runs.
const QDateTime kStamp(QDate(2024, 1, 1), QTime(8, 0));

// The columns the export reads, in its order.
const QString kExportQuery = QStringLiteral("select RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                                            "IsShowForm, FormType, RemindText, WorkType, "
                                            "WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, "
                                            "IsDoRemind, UID from tRemind order by UID, "
                                            "RemindDate, RemindTime, RemindID");

// A calendar of `count` single events, each with its own UID, an alarm and a category, as another program
// would send them.
QByteArray EventsFile(int count) {
    CalendarRows rows;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        CalendarRemindRow row;
        row.RemindID = QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0'));
        row.RemindType = QStringLiteral(" 001");
        // Times run from 08:00 to 19:59; event 65 is at 13:05. Dates start over after 3650 events,
        // so several events can share a day.
        row.RemindTime = QTime(8 + i % 12, i % 60);
        row.RemindDate = first.addDays(i % 3650);
        row.RemindText = QStringLiteral("会议 %1").arg(i);
        row.RemindAssort = QStringLiteral("工作");
        // Distinct for each index; the import benchmark counts on getting one reminder per event.
        row.UID = QStringLiteral("event-%1@bench").arg(i);
        rows.reminds.append(row);
    }
    return WriteCalendar(rows, QStringLiteral("Asia/Shanghai"), kStamp);
}
} // namespace

// Every reminder row to iCalendar text: read, grouped into series, written by libical.
static void BM_ExportCalendar(benchmark::State& state) {
    BenchEnv env;
    FillReminders(kExportRows);
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::optional<CalendarRows> rows = ReadCalendarRows(nullptr);
        if (!rows) {
            state.SkipWithError("read failed");
            // Leaves before the empty optional would be dereferenced below.
            break;
        }
        bytes = WriteCalendar(*rows, QStringLiteral("Asia/Shanghai"), kStamp).size();
    }
    state.counters["rows"] = kExportRows;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportCalendar)->Unit(benchmark::kMillisecond);

// The floor: the same rows read through SQLite directly, every column by position.
static void BM_SqliteExportCalendar(benchmark::State& state) {
    BenchEnv env;
    FillReminders(kExportRows);
    // Declared after `env` so that it opens an existing file and closes its connection before the
    // environment is torn down.
    SqliteFloor floor;
    floor.Prepare(kExportQuery);
    qint64 rows = 0;
    for (auto _ : state)
        rows = floor.ReadRows();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SqliteExportCalendar)->Unit(benchmark::kMillisecond);

// Ten thousand events from a file's bytes into an empty table: parsed, checked, stored in one transaction.
static void BM_ImportCalendar(benchmark::State& state) {
    BenchEnv env;
    const QByteArray file = EventsFile(kImportEvents);
    for (auto _ : state) {
        // Without this clearing, later rounds would meet the events stored by the one before.
        state.PauseTiming();
        Execute(QStringLiteral("delete from tRemind"));
        Execute(QStringLiteral("delete from tCalendarItem"));
        state.ResumeTiming();
        const std::optional<CalendarImport> calendar =
            ParseCalendar(file, QStringLiteral("bench.ics"), nullptr);
        // A failed parse skips the storing and arrives at the same check below as a failed import.
        const std::optional<ImportSummary> summary =
            calendar ? ApplyCalendarImport(*calendar, false, nullptr) : std::nullopt;
        // The count is compared too, so a round that stored fewer reminders is not reported as a
        // full import.
        if (!summary || summary->reminders != kImportEvents) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.counters["events"] = kImportEvents;
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_ImportCalendar)->Unit(benchmark::kMillisecond);

// The floor: the same rows written through SQLite directly, one prepared insert in one transaction.
static void BM_SqliteImportCalendar(benchmark::State& state) {
    BenchEnv env;
    SqliteFloor floor;
    // The five placeholders are identifier, time, date, text and UID, bound below from 1, unlike
    // QSqlQuery's positions, which start at 0.
    floor.Prepare(QStringLiteral(
        "insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, "
        "RemindText, WorkType, WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind, "
        "UID) "
        "values (?, '', ' 001', ?, ?, 1, 1, ?, 0, '', '', 0, '0', 0, '工作', 0, ?)"));
    const QDate first(2024, 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // Runs on the environment's connection, while the inserts use the floor's. It has to be
        // finished before the floor starts writing, as SQLite allows one writer at a time.
        Execute(QStringLiteral("delete from tRemind"));
        state.ResumeTiming();
        // One transaction for the whole round, so the 10,000 inserts share a single commit instead
        // of each paying for its own.
        floor.Exec("begin");
        for (int i = 0; i < kImportEvents; ++i) {
            // These values repeat the formulas in EventsFile; change both together, or the two
            // import benchmarks no longer store comparable rows.
            floor.BindText(1, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
            floor.BindText(2, QTime(8 + i % 12, i % 60).toString(QStringLiteral("HH:mm")));
            floor.BindText(3, first.addDays(i % 3650).toString(QStringLiteral("yyyy-MM-dd")));
            floor.BindText(4, QStringLiteral("会议 %1").arg(i));
            floor.BindText(5, QStringLiteral("event-%1@bench").arg(i));
            // Also resets the statement, which SQLite requires before the next row's values can be
            // bound.
            floor.Step();
        }
        // Inside the timed part, so the cost of syncing to disk counts towards the floor.
        floor.Exec("commit");
    }
    state.counters["events"] = kImportEvents;
}
BENCHMARK(BM_SqliteImportCalendar)->Unit(benchmark::kMillisecond);
