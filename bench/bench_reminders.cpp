#include "BenchEnv.h"

#include "app/Scheduler.h"
#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {
const QDate kMiddleDay = kReminderFirstDay.addDays(kReminderDays / 2);
} // namespace

// A daily series of that many rows on an empty table, written in one transaction.
static void BM_AddSeries(benchmark::State& state) {
    BenchEnv env;
    const QString type = MakeRemindType(QLatin1Char('D'), int(state.range(0)));
    QDateTime now(QDate(2009, 3, 15), QTime(14, 30));
    for (auto _ : state) {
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

// GetTheseRemind(day, 1), what LoadTodayReminds asks.
static void BM_DayQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        const std::optional<cReminds> got = clsRemind().GetTheseRemind(kMiddleDay, clsRemind::Day);
        if (!got)
            state.SkipWithError("query failed");
        else
            rows = got->Count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_MonthQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    qint64 rows = 0;
    for (auto _ : state) {
        const std::optional<cReminds> got = clsRemind().GetTheseRemind(kMiddleDay, clsRemind::Month);
        if (!got)
            state.SkipWithError("query failed");
        else
            rows = got->Count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_MissedQuery(benchmark::State& state) {
    BenchEnv env;
    FillReminders(int(state.range(0)));
    const QDateTime now(kMiddleDay, QTime(12, 0));
    qint64 rows = 0;
    for (auto _ : state) {
        const std::optional<cReminds> got = GetMissedReminds(now);
        rows = got ? got->Count() : 0;
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MissedQuery)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One scan of today's list at a minute when nothing is due: what every 3-second tick costs.
static void BM_Tick(benchmark::State& state) {
    BenchEnv env;
    env.SetNow(QDateTime(QDate(2009, 3, 15), QTime(23, 59, 30)));
    cReminds list;
    for (int i = 0; i < state.range(0); ++i) {
        const QString id = QString::number(i);
        list.Add(id, QStringLiteral(" 000"), cMoment::TimeOfDay(QTime(0, 0).addSecs(i * 60 * 20)),
                 cMoment::Day(QDate(2009, 3, 15)), QStringLiteral("提醒"), 1, 1, 0, QString(), QString(), 0,
                 0, 0, QString(), QString(), RemindKey(id));
    }
    for (auto _ : state)
        CheckReminds(list);
}
BENCHMARK(BM_Tick)->Arg(50)->Unit(benchmark::kMicrosecond);
