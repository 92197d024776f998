/*
 * Measures what the reminder store and the scheduler cost when a series is added, when a day, a
 * month or the missed reminders are read, when a tick scans today's list and when that list is
 * reloaded. Beside each stands a floor that does the same work in plain SQLite or over a plain
 * array. The reading benchmarks fill their table before the timed loop, with the same rows and
 * dates on both sides of a pair. The floors run their own copies of the store's statements, so a
 * change in the store has to be repeated here.
 */
#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "app/Scheduler.h"
#include "reminders/RemindCodes.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {
// The statements of the reminder store, word for word.
const QString kRemindColumns = QStringLiteral(
    "RemindID, GroupID, RemindType, RemindTime, RemindDate, IsShowForm, FormType, RemindText, WorkType, "
    "WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind");
// The placeholders take the day asked, the first day of the period and the first day after it. The
// in-list matches the bare types D and d alone; a type such as D500 comes in by its date, and only
// with a TypeValue of 0, null or empty. The ranges take in the types that begin with A or a,
// whatever their date: in SQLite's default byte order A, A1 and Azz all lie from A up to B.
const QString kPeriodQuery =
    QStringLiteral("select %1 from tRemind where "
                   "(RemindType in ('D', 'd') and RemindDate >= ?) "
                   "or (RemindDate >= ? and RemindDate < ? and (TypeValue = 0 or TypeValue is null or "
                   "TypeValue = '')) "
                   "or (RemindType >= 'A' and RemindType < 'B') or (RemindType >= 'a' and RemindType < 'b') "
                   "order by RemindTime")
        .arg(kRemindColumns);
// The strict comparisons leave out the current minute: asked at 12:00, a reminder of 11:59 the
// same day is missed and one of 12:00 is not.
const QString kMissedQuery = QStringLiteral("select %1 from tRemind where IsDoRemind = 0 and "
                                            "(RemindDate < ? or (RemindDate = ? and RemindTime < ?))")
                                 .arg(kRemindColumns);

// The statements compare days as text, which follows the calendar only with the year first and two
// digits for month and day: 2009-03-15 sorts before 2009-10-01, but 2009-3-15 would sort after it.
QString Day(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The floor of a period query: the day asked and the period [first, next).
void PeriodFloor(benchmark::State& state, const QDate& day, const QDate& first, const QDate& next) {
    SqliteFloor floor;
    // Prepared once outside the loop, so the time covers formatting and binding the three days and
    // reading the rows.
    floor.Prepare(kPeriodQuery);
    qint64 rows = 0;
    for (auto _ : state) {
        floor.BindText(1, Day(day));
        floor.BindText(2, Day(first));
        floor.BindText(3, Day(next));
        rows = floor.ReadRows();
    }
    // The count of the last pass. It should equal the counter of the store's benchmark of the same
    // period, or the two did not read the same reminders.
    state.counters["rows"] = double(rows);
}

const QDate kMiddleDay = kReminderFirstDay.addDays(kReminderDays / 2);
} // namespace

// A daily series of that many rows on an empty table, written in one transaction.
static void BM_AddSeries(benchmark::State& state) {
    BenchEnv env;
    const QString type = MakeRemindType(QLatin1Char('D'), int(state.range(0)));
    QDateTime now(QDate(2009, 3, 15), QTime(14, 30));
    for (auto _ : state) {
        // Emptying the table and moving the clock on a minute stay out of the time, and every pass
        // starts with no rows.
        state.PauseTiming();
        Execute(QStringLiteral("delete from tRemind"));
        now = now.addSecs(60);
        env.SetNow(now);
        state.ResumeTiming();
        const QString id =
            clsRemind().Add(type, QTime(9, 0), QDate(2009, 3, 15), 1, 1, QStringLiteral("系列"), 0,
                            QStringLiteral("File:"), QString(), 0, QStringLiteral("1"), 0, QString());
        if (id.isEmpty())
            state.SkipWithError("Add failed");
    }
}
BENCHMARK(BM_AddSeries)->Arg(1)->Arg(30)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same rows through SQLite directly: one transaction, one prepared insert stepped per row. The values
// all rows share are bound once; each row formats its identifier and day into a buffer on the stack.
static void BM_SqliteAddSeries(benchmark::State& state) {
    BenchEnv env;
    SqliteFloor floor;
    sqlite3_stmt* insert = floor.Prepare(
        QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                       "IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, "
                       "pcSound, TypeValue, RemindAssort) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int count = int(state.range(0));
    const QDate start(2009, 3, 15);
    qint64 serial = 0;
    char id[32];
    char group[32];
    char day[16];
    for (auto _ : state) {
        state.PauseTiming();
        Execute(QStringLiteral("delete from tRemind"));
        state.ResumeTiming();
        floor.Exec("begin");
        // Identifiers have 17 digits, the pass in 14 and a number in 3. Pass 1 gives the group
        // 00000000000001001 and, for 500 rows, the identifiers 00000000000001000 to
        // 00000000000001499. The remainder of 1000 below holds the last part to three digits, so
        // the rows of one pass are distinct up to 1000 of them.
        std::snprintf(group, sizeof group, "%014lld001", static_cast<long long>(++serial));
        // With SQLITE_STATIC SQLite keeps the pointer and makes no copy, so a buffer must stay
        // alive and unchanged until its row is stepped. Bindings survive a reset, which is why the
        // shared values are set once per pass.
        sqlite3_bind_text(insert, 2, group, -1, SQLITE_STATIC);
        // Written out for the one registered size of 500 rows; another size needs its own text.
        sqlite3_bind_text(insert, 3, "D500", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, "09:00", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 6, 1);
        sqlite3_bind_int(insert, 7, 1);
        sqlite3_bind_text(insert, 8, "系列", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 9, 0);
        sqlite3_bind_text(insert, 10, "File:", -1, SQLITE_STATIC);
        sqlite3_bind_null(insert, 11);
        sqlite3_bind_int(insert, 12, 0);
        sqlite3_bind_text(insert, 13, "1", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 14, 0);
        sqlite3_bind_null(insert, 15);
        for (int i = 0; i < count; ++i) {
            std::snprintf(id, sizeof id, "%014lld%03d", static_cast<long long>(serial), i % 1000);
            int y = 0;
            int m = 0;
            int d = 0;
            // The series starts on the start day itself, and addDays carries over month ends: i =
            // 0 gives 2009-03-15 and i = 17 gives 2009-04-01.
            start.addDays(i).getDate(&y, &m, &d);
            std::snprintf(day, sizeof day, "%04d-%02d-%02d", y, m, d);
            sqlite3_bind_text(insert, 1, id, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, day, -1, SQLITE_STATIC);
            floor.Step();
        }
        floor.Exec("commit");
    }
}
BENCHMARK(BM_SqliteAddSeries)->Arg(500)->Unit(benchmark::kMicrosecond);

// GetTheseRemind(day, PeriodKind::Day), what LoadTodayReminds asks.
static void BM_DayQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        // An empty optional stands for a failed query. It is not dereferenced, and the benchmark
        // is reported as an error.
        const std::optional<cReminds> got = clsRemind().GetTheseRemind(kMiddleDay, PeriodKind::Day);
        if (!got)
            state.SkipWithError("query failed");
        else
            rows = got->Count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_SqliteDayQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    PeriodFloor(state, kMiddleDay, kMiddleDay, kMiddleDay.addDays(1));
}
BENCHMARK(BM_SqliteDayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The day query's rows made into the same records straight from SQLite's C interface, without the checks of
// unreadable rows: measured against the store when it still read through Qt SQL, it decided the way the
// reminder lists now read.
static void BM_DayQueryDirectApi(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    SqliteFloor floor;
    sqlite3_stmt* statement = floor.Prepare(kPeriodQuery);
    // SQLite's text pointer is good only until the next step or reset, so the text is copied into
    // a QString at once. A NULL column gives a null pointer with 0 bytes, which becomes a null
    // string.
    const auto text = [statement](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)),
                                 sqlite3_column_bytes(statement, c));
    };
    qint64 rows = 0;
    for (auto _ : state) {
        floor.BindText(1, Day(kMiddleDay));
        floor.BindText(2, Day(kMiddleDay));
        floor.BindText(3, Day(kMiddleDay.addDays(1)));
        cReminds result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto r = std::make_shared<cRemind>();
            // Columns count from 0 in the order of kRemindColumns, while bound parameters count
            // from 1. A column inserted there shifts the numbers after it; 13, TypeValue, is
            // passed over.
            r->RemindID = text(0);
            r->GroupID = text(1);
            r->RemindType = text(2);
            // Text that cannot be read as a moment leaves a default cMoment, and the row stays in
            // the result.
            r->RemindTime = cMoment::FromText(text(3)).value_or(cMoment());
            r->RemindDate = cMoment::FromText(text(4)).value_or(cMoment());
            r->IsShowForm = qint16(sqlite3_column_int(statement, 5));
            r->FormType = qint16(sqlite3_column_int(statement, 6));
            r->RemindText = text(7);
            r->WorkType = qint16(sqlite3_column_int(statement, 8));
            r->WorkText = text(9);
            r->SoundFile = text(10);
            r->IsTask = qint16(sqlite3_column_int(statement, 11));
            r->pcSound = qint16(text(12).toInt());
            r->RemindAssort = text(14);
            r->IsDoRemind = qint16(sqlite3_column_int(statement, 15));
            result.Add(r, RemindKey(r->RemindID));
        }
        // SQLite refuses new bindings on a statement that has been stepped until it is reset, so
        // the next pass depends on this.
        sqlite3_reset(statement);
        rows = result.Count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DayQueryDirectApi)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_MonthQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        const std::optional<cReminds> got = clsRemind().GetTheseRemind(kMiddleDay, PeriodKind::Month);
        if (!got)
            state.SkipWithError("query failed");
        else
            rows = got->Count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_SqliteMonthQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    // The period runs from the first of the month up to the first of the next, which is excluded;
    // addMonths also carries December into January. The day asked is still the middle day, and it
    // limits the D and d rows.
    const QDate first(kMiddleDay.year(), kMiddleDay.month(), 1);
    PeriodFloor(state, kMiddleDay, first, first.addMonths(1));
}
BENCHMARK(BM_SqliteMonthQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_MissedQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    const QDateTime now(kMiddleDay, QTime(12, 0));
    qint64 rows = 0;
    for (auto _ : state) {
        const std::optional<cReminds> got = GetMissedReminds(now);
        // A failed read counts as 0 rows here.
        rows = got ? got->Count() : 0;
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MissedQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_SqliteMissedQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    SqliteFloor floor;
    floor.Prepare(kMissedQuery);
    qint64 rows = 0;
    for (auto _ : state) {
        // The day is bound twice, for the earlier days and for the day itself, and 12:00 is the
        // same moment that BM_MissedQuery asks about.
        floor.BindText(1, Day(kMiddleDay));
        floor.BindText(2, Day(kMiddleDay));
        floor.BindText(3, QStringLiteral("12:00"));
        rows = floor.ReadRows();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SqliteMissedQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One scan of today's list at a minute when nothing is due: what every 3-second tick costs.
static void BM_Tick(benchmark::State& state) {
    BenchEnv env;
    env.SetNow(QDateTime(QDate(2009, 3, 15), QTime(23, 59, 30)));
    cReminds list;
    for (int i = 0; i < state.range(0); ++i) {
        const QString id = QString::number(i);
        // The times lie 20 minutes apart from 00:00, so the 50 entries end at 16:20 (49 * 20 = 980
        // minutes). No multiple of 20 minutes falls on 23:59, the minute of the clock.
        list.Add(id, QStringLiteral(" 000"), cMoment::TimeOfDay(QTime(0, 0).addSecs(i * 60 * 20)),
                 cMoment::Day(QDate(2009, 3, 15)), QStringLiteral("提醒"), 1, 1, 0, QString(), QString(), 0,
                 0, 0, QString(), QString(), RemindKey(id));
    }
    for (auto _ : state)
        CheckReminds(list);
}
BENCHMARK(BM_Tick)->Arg(50)->Unit(benchmark::kMicrosecond);

// Its floor: the same minutes in a plain array, each compared with the current minute.
static void BM_FloorTick(benchmark::State& state) {
    const QTime now(23, 59, 30);
    std::vector<int> minutes;
    for (int i = 0; i < state.range(0); ++i)
        minutes.push_back(QTime(0, 0).addSecs(i * 60 * 20).msecsSinceStartOfDay() / 60000);
    // Whole minutes since midnight, the seconds cut off: 23:59:30 becomes 1439.
    const int current = now.msecsSinceStartOfDay() / 60000;
    for (auto _ : state) {
        int due = 0;
        for (const int minute : minutes)
            due += minute == current ? 1 : 0;
        benchmark::DoNotOptimize(due);
    }
}
BENCHMARK(BM_FloorTick)->Arg(50)->Unit(benchmark::kMicrosecond);

// Today's list read again (after a save or a delete) with 1,000 reminders of the day, none or all of them
// snoozed: keeping what the user did may cost at most twice the plain reload.
static void BM_ReloadToday(benchmark::State& state) {
    BenchEnv env;
    const QDate today(2009, 3, 15);
    // One reminder a minute from 00:00 to 16:39, since 999 is 16 * 60 + 39.
    for (int i = 0; i < 1000; ++i)
        clsRemind().Add(QStringLiteral(" 000"), QTime(i / 60 % 24, i % 60), today, 1, 1, QStringLiteral("r"),
                        0, QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
    // gReminds is global, so entries left by an earlier run must go before the list is loaded.
    ClearTodayReminds();
    LoadTodayReminds();
    // Snoozing works on the loaded entries and so has to follow the first load.
    if (state.range(0) == 1) {
        for (const cRemindRef& remind : gReminds)
            SnoozeTodayRemind(remind, QDateTime(today, QTime(23, 30)));
    }
    for (auto _ : state) {
        if (!LoadTodayReminds())
            state.SkipWithError("reload failed");
    }
    // A RemindTime that carries a day marks a snoozed entry. With the argument 1, a counter of
    // 1000 shows that the snoozes outlived every reload.
    qint64 snoozed = 0;
    for (const cRemindRef& remind : gReminds)
        snoozed += remind->RemindTime.HasDay() ? 1 : 0;
    state.counters["snoozed"] = double(snoozed);
    ClearTodayReminds();
}
BENCHMARK(BM_ReloadToday)->ArgName("snoozed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Its floor: the day's statement over the same 1,000 reminders.
static void BM_SqliteReloadToday(benchmark::State& state) {
    BenchEnv env;
    const QDate today(2009, 3, 15);
    for (int i = 0; i < 1000; ++i)
        clsRemind().Add(QStringLiteral(" 000"), QTime(i / 60 % 24, i % 60), today, 1, 1, QStringLiteral("r"),
                        0, QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
    // The period is today alone, with tomorrow as the excluded end.
    PeriodFloor(state, today, today, today.addDays(1));
}
BENCHMARK(BM_SqliteReloadToday)->Unit(benchmark::kMicrosecond);
