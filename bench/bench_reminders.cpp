#include "BenchEnv.h"

#include "app/Scheduler.h"
#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {
const QDate kFirstDay(2005, 1, 1);
const int kDays = 3652; // ten years
const QDate kMiddleDay = kFirstDay.addDays(kDays / 2);

// `rows` reminders spread evenly over ten years from kFirstDay, written in one transaction. Every 20th is
// part of a daily series, one in a thousand is a to-do row, a handful are start-up reminders and a few are
// until-dated "D" rows; past rows are marked dealt with except one in a hundred, as a user who keeps up
// leaves them.
void FillTable(int rows) {
    Transaction transaction;
    QSqlQuery insert(gConn());
    insert.prepare(
        QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                       "IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, "
                       "pcSound, TypeValue, RemindAssort, IsDoRemind) "
                       "values (?, ?, ?, ?, ?, 1, 1, ?, 0, 'File:', '', 0, '0', ?, '', ?)"));
    for (int i = 0; i < rows; ++i) {
        const QDate day = kFirstDay.addDays(qint64(i) * kDays / rows);
        QString type = QStringLiteral(" 000");
        QString group;
        if (i % 20 == 0) {
            type = QStringLiteral("D030");
            group = QStringLiteral("G%1").arg(i / 600);
        }
        if (i % (rows / 5) == 7)
            type = QStringLiteral("A001");
        if (i % (rows / 4) == 11)
            type = QStringLiteral("D");
        const bool past = day < kMiddleDay;
        insert.bindValue(0, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
        insert.bindValue(1, group);
        insert.bindValue(2, type);
        insert.bindValue(3, QTime(0, 0).addSecs((i * 37 % 1440) * 60).toString(QStringLiteral("HH:mm")));
        insert.bindValue(4, day.toString(QStringLiteral("yyyy-MM-dd")));
        insert.bindValue(5, QStringLiteral("提醒 %1").arg(i));
        insert.bindValue(6, i % 1000 == 3 ? 1 : 0);
        insert.bindValue(7, past && i % 100 != 0 ? 1 : 0);
        if (!insert.exec())
            std::abort();
    }
    insert.finish();
    transaction.Commit();
}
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
    FillTable(int(state.range(0)));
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
    FillTable(int(state.range(0)));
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
    FillTable(int(state.range(0)));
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
