/*
 * Measures the week list of tasks, the search for contacts by tag and the saving of the note file,
 * each beside a floor that does the same with SQLite directly or with a plain file write. Each
 * benchmark creates its BenchEnv first and fills it before the timed loop. The counters
 * tasks_listed and contacts_found have to agree within a pair for the times to be comparable.
 */
#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "contacts/Person.h"
#include "mainwindow/Notes.h"
#include "store/Database.h"
#include "tasks/TaskManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
// Both task benchmarks fill from this moment, and the week they ask for lies about a year and a
// half after it.
const QDateTime kStart(QDate(2008, 1, 1), QTime(8, 0));
}

// The week list of the My Affairs window among N tasks.
static void BM_TaskWeek(benchmark::State& state) {
    BenchEnv env;
    FillTasks(env, static_cast<int>(state.range(0)), kStart);
    const QDate asked(2009, 6, 17);
    qsizetype found = 0;
    for (auto _ : state) {
        const cTasks week = cTaskManager().GetTaskData(kWeekTask, asked);
        found = week.Count();
        benchmark::DoNotOptimize(found);
    }
    state.counters["tasks_listed"] = static_cast<double>(found);
}
BENCHMARK(BM_TaskWeek)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_SqliteTaskWeek(benchmark::State& state) {
    BenchEnv env;
    FillTasks(env, static_cast<int>(state.range(0)), kStart);
    SqliteFloor floor;
    floor.Prepare(QStringLiteral("select TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, "
                                 "TaskPrament, DoState from tTask where TaskType = ? and TaskTime >= ? and "
                                 "TaskTime < ? order by rowid"));
    qint64 found = 0;
    for (auto _ : state) {
        // The bounds are the week of 2009-06-17, the Wednesday asked for in BM_TaskWeek: from
        // Sunday the 14th up to Sunday the 21st, which is excluded. They are written by hand, so a
        // change of that day must be made here too.
        floor.BindInt(1, kWeekTask);
        floor.BindText(2, QStringLiteral("2009-06-14 00:00:00"));
        floor.BindText(3, QStringLiteral("2009-06-21 00:00:00"));
        found = floor.ReadRows();
    }
    state.counters["tasks_listed"] = static_cast<double>(found);
}
BENCHMARK(BM_SqliteTaskWeek)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The contacts of one tag (a substring match over every contact's tags) among N contacts.
static void BM_PersonsByTag(benchmark::State& state) {
    BenchEnv env;
    const int count = static_cast<int>(state.range(0));
    FillContacts(env, count);
    qsizetype found = 0;
    for (auto _ : state) {
        const std::optional<RecordSet> set = cPerson().GetPersonByTag(QStringLiteral("tag42"));
        // A failed search shows as -1, which sets it apart from a tag that no contact has.
        found = set ? set->RecordCount() : -1;
        benchmark::DoNotOptimize(found);
    }
    state.counters["contacts_found"] = static_cast<double>(found);
}
BENCHMARK(BM_PersonsByTag)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_SqlitePersonsByTag(benchmark::State& state) {
    BenchEnv env;
    FillContacts(env, static_cast<int>(state.range(0)));
    SqliteFloor floor;
    // instr gives the position from 1, or 0 when the text is absent, so tag42 also finds tag421. A
    // NULL thetag yields NULL and drops out. The test has to look at every row.
    floor.Prepare(QStringLiteral(
        "select * from bus_person where instr(lower(thetag), lower(?)) > 0 order by personName"));
    qint64 found = 0;
    for (auto _ : state) {
        floor.BindText(1, QStringLiteral("tag42"));
        found = floor.ReadRows();
    }
    state.counters["contacts_found"] = static_cast<double>(found);
}
BENCHMARK(BM_SqlitePersonsByTag)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Writing the note file with N entries (the save after every edit of the to-do list).
static void BM_SaveNotes(benchmark::State& state) {
    BenchEnv env;
    cNotes notes;
    // The keys run from K1 to KN, so no two entries share one.
    for (int i = 0; i < state.range(0); ++i)
        notes.Add(QStringLiteral("K%1").arg(i + 1),
                  QStringLiteral("待处理事务 %1：给客户回电话, \"报价\"").arg(i), true);
    for (auto _ : state) {
        if (!notes.SaveNotes())
            std::abort();
    }
}
BENCHMARK(BM_SaveNotes)->Arg(100)->Unit(benchmark::kMicrosecond);

// Its floor: the same bytes saved whole the plainest way, to a new file synced and renamed over the old.
static void BM_FloorSaveNotes(benchmark::State& state) {
    BenchEnv env;
    cNotes notes;
    for (int i = 0; i < state.range(0); ++i)
        notes.Add(QStringLiteral("K%1").arg(i + 1),
                  QStringLiteral("待处理事务 %1：给客户回电话, \"报价\"").arg(i), true);
    QFile saved(NoteFilePath());
    // SaveNotes comes first in the condition because it writes the file that open then reads.
    if (!notes.SaveNotes() || !saved.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = saved.readAll();
    saved.close();
    // Only the write is timed; the bytes were made and read back beforehand.
    for (auto _ : state)
        WriteFileSynced(NoteFilePath(), bytes);
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_FloorSaveNotes)->Arg(100)->Unit(benchmark::kMicrosecond);
