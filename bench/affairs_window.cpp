// The My Affairs window over years of data, offscreen: filling its lists for a day, a week and a month, and
// a filter change. Run with bench/affairs.sh.
#include "BenchEnv.h"

#include "app/mdMain.h"
#include "reminders/TodayReminds.h"
#include "services/UserSettings.h"
#include "store/Database.h"
#include "tasks/TaskManager.h"
#include "tasks/frmDayRemind.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {
const QDate kFirstDay(2005, 1, 1);
const int kDays = 3652; // ten years
const QDate kToday = kFirstDay.addDays(kDays / 2);

class MemorySettings final : public IUserSettings {
public:
    QHash<QString, QString> values;
    QString Value(const QString& key, const QString& defaultValue) const override {
        return values.value(key, defaultValue);
    }
    bool SetValue(const QString& key, const QString& value) override {
        values.insert(key, value);
        return true;
    }
};

// 10,000 tasks and 100,000 reminders spread over ten years; one reminder in twenty is part of a daily
// series, past ones are mostly dealt with, one task in three is done.
void Fill() {
    Transaction transaction;
    QSqlQuery task(gConn());
    task.prepare(
        QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, "
                       "TaskPrament, DoState) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < 10000; ++i) {
        const QDate day = kFirstDay.addDays(qint64(i) * kDays / 10000);
        task.bindValue(0, QStringLiteral("T%1").arg(i, 16, 10, QLatin1Char('0')));
        task.bindValue(1, i % 3);
        task.bindValue(2, day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"));
        task.bindValue(3, i % 4);
        task.bindValue(4, QStringLiteral("任务 %1").arg(i));
        task.bindValue(5, QStringLiteral("备注 %1").arg(i));
        task.bindValue(6, QStringLiteral("工作"));
        task.bindValue(7, i % 3 == 0 ? 1 : 0);
        if (!task.exec())
            std::abort();
    }
    task.finish();
    QSqlQuery remind(gConn());
    remind.prepare(
        QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                       "IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, "
                       "pcSound, TypeValue, RemindAssort, IsDoRemind) "
                       "values (?, ?, ?, ?, ?, 1, 1, ?, 0, 'File:', '', 0, '0', 0, '工作', ?)"));
    for (int i = 0; i < 100000; ++i) {
        const QDate day = kFirstDay.addDays(qint64(i) * kDays / 100000);
        const bool series = i % 20 == 0;
        remind.bindValue(0, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
        remind.bindValue(1, series ? QStringLiteral("G%1").arg(i / 600) : QString());
        remind.bindValue(2, series ? QStringLiteral("D030") : QStringLiteral(" 000"));
        remind.bindValue(3, QTime(0, 0).addSecs((i * 37 % 1440) * 60).toString(QStringLiteral("HH:mm")));
        remind.bindValue(4, day.toString(QStringLiteral("yyyy-MM-dd")));
        remind.bindValue(5, QStringLiteral("提醒 %1").arg(i));
        remind.bindValue(6, day < kToday && i % 100 != 0 ? 1 : 0);
        if (!remind.exec())
            std::abort();
    }
    remind.finish();
    transaction.Commit();
}

struct World {
    BenchEnv env;
    MemorySettings settings;
    std::unique_ptr<frmDayRemind> window;
    World() {
        Service<IUserSettings>::Set(&settings);
        env.SetNow(QDateTime(kToday, QTime(12, 0)));
        Fill();
        LoadTodayReminds();
        settings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        window = std::make_unique<frmDayRemind>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1024, 700);
        window->ShowMe(QDateTime(kToday, QTime(12, 0)));
        window->findChild<QCheckBox*>(QStringLiteral("chkGroup"))->setChecked(true);
    }
    ~World() {
        window.reset();
        Service<IUserSettings>::Set(nullptr);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// LoadData for the period: 0 today (the shared list), 1 another day, 2 its week, 3 its month.
void BM_LoadData(benchmark::State& state) {
    World& world = TheWorld();
    const char* options[] = {"optDay", "optDay", "optWeek", "optMonth"};
    world.window->findChild<QRadioButton*>(QString::fromLatin1(options[state.range(0)]))->setChecked(true);
    world.window->ShowMe(QDateTime(state.range(0) == 0 ? kToday : kToday.addDays(40), QTime(12, 0)));
    for (auto _ : state)
        world.window->LoadData();
    state.counters["rows"] =
        world.window->findChild<QTreeWidget*>(QStringLiteral("lvwThis"))->topLevelItemCount();
}
BENCHMARK(BM_LoadData)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// "已完成事务" switched on and off again over a month: each switch fills every list anew.
void BM_FilterChange(benchmark::State& state) {
    World& world = TheWorld();
    world.window->findChild<QRadioButton*>(QStringLiteral("optMonth"))->setChecked(true);
    world.window->ShowMe(QDateTime(kToday.addDays(40), QTime(12, 0)));
    QCheckBox* done = world.window->findChild<QCheckBox*>(QStringLiteral("chkDoes"));
    for (auto _ : state)
        done->toggle();
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

// What a user waits for: the window built, shown for today and painted whole, over the same data (its
// statements prepared afresh each time, as on the first opening of a run).
void BM_OpenToPaint(benchmark::State& state) {
    TheWorld();
    for (auto _ : state) {
        frmDayRemind window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1024, 700);
        window.ShowMe(QDateTime(kToday, QTime(12, 0)));
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_OpenToPaint)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
