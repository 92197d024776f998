// The contact list and the schedule grid at scale, drawn offscreen: what a user waits for after a click.
#include "BenchEnv.h"

#include "calendar/DayGrid.h"
#include "contacts/Person.h"
#include "contacts/Tags.h"
#include "contacts/frmNetworkingList.h"
#include "reminders/MonthCellDelegate.h"
#include "reminders/clsRemind.h"
#include "reminders/frmDayView.h"
#include "store/Database.h"
#include "store/OfficialDays.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {
const QDateTime kStart(QDate(2009, 1, 1), QTime(8, 0));
}

// Opening the contact list (group tree and tag list) and clicking a tag among N contacts.
static void BM_ContactListOpenAndTag(benchmark::State& state) {
    BenchEnv env;
    const int count = static_cast<int>(state.range(0));
    const QStringList tags = {QStringLiteral("同事"), QStringLiteral("项目"), QStringLiteral("羽毛球"),
                              QStringLiteral("读书会"), QStringLiteral("家人")};
    {
        Transaction transaction;
        for (int i = 0; i < count; ++i) {
            env.SetNow(kStart.addSecs(i));
            cPersonFields fields;
            fields.personName = QStringLiteral("联系人 %1").arg(i, 5, 10, QLatin1Char('0'));
            fields.sex = QStringLiteral("男");
            fields.subjection = QStringLiteral("组 %1").arg(i % 40);
            fields.mobilePhone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
            fields.thetag = *CountTags(
                tags.at(i % tags.size()) + QLatin1Char(' ') + tags.at((i / 5) % tags.size()), true);
            if (cPerson().AddPerson(fields).isEmpty())
                std::abort();
        }
        if (!transaction.Commit())
            std::abort();
    }
    qsizetype listed = 0;
    for (auto _ : state) {
        frmNetworkingList window;
        window.ShowMe(QDateTime());
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabGroups"));
        auto* tagList = window.findChild<QTreeWidget*>(QStringLiteral("lvwTag"));
        tabs->setCurrentWidget(tagList);
        tagList->setCurrentItem(tagList->findItems(QStringLiteral("项目"), Qt::MatchExactly).first());
        window.LoadData(false); // what a click on the tag runs
        QApplication::processEvents();
        listed = window.findChild<QTreeWidget*>(QStringLiteral("lvwPerson"))->topLevelItemCount();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["contacts_listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ContactListOpenAndTag)->Arg(10000)->Unit(benchmark::kMillisecond);

// The window alone, without a contact: what opening costs before any query.
static void BM_ContactListWindowOnly(benchmark::State& state) {
    BenchEnv env;
    for (auto _ : state) {
        frmNetworkingList window;
        window.ShowMe(QDateTime());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ContactListWindowOnly)->Unit(benchmark::kMillisecond);

// The schedule grid's refill (both pages) for a day of a month holding N reminders.
static void BM_ScheduleGridMonth(benchmark::State& state) {
    BenchEnv env;
    const int count = static_cast<int>(state.range(0));
    const QDate month(2009, 6, 1);
    {
        // The store writes each reminder in its own transaction; the set-up need not wait for the disk.
        Execute(QStringLiteral("pragma synchronous = off"));
        for (int i = 0; i < count; ++i) {
            env.SetNow(kStart.addSecs(i));
            const QDate day = month.addDays(i % 30);
            const QTime time(i % 24, (i * 7) % 60);
            QString error;
            if (clsRemind()
                    .Add(QStringLiteral(" "), time, day, 1, 1, QStringLiteral("提醒 %1").arg(i), 0, QString(),
                         QString(), 0, QStringLiteral("0"), 0, QString(), &error)
                    .isEmpty()) {
                std::fprintf(stderr, "Add failed: %s\n", qPrintable(error));
                std::abort();
            }
        }
    }
    env.SetNow(QDateTime(QDate(2009, 3, 15), QTime(14, 30)));
    frmDayView grid;
    grid.resize(720, 560);
    grid.ShowMe(QDateTime(QDate(2009, 6, 17), QTime(9, 0)));
    for (auto _ : state) {
        grid.LoadData();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ScheduleGridMonth)->Arg(5000)->Unit(benchmark::kMillisecond);

// The month page of the grid, February 2026 with no reminder or 500 (the second argument), filled as the
// grid fills it: first argument 0 with the dates and reminders alone, 1 with the lunar line and the 休/班
// marks as well (the month's official days read from the store). 1 stays within 1.3x of 0.
// `drawn`: the table's window is exposed first, so that its repaint draws the cells; unexposed (as the
// filled case has always been measured) the repaint draws nothing.
static void MonthGrid(benchmark::State& state, bool drawn) {
    BenchEnv env;
    const bool calendarLines = state.range(0) != 0;
    const QDate month(2026, 2, 1);
    Execute(QStringLiteral("pragma synchronous = off"));
    for (int i = 0; i < state.range(1); ++i) {
        env.SetNow(kStart.addSecs(i));
        if (clsRemind()
                .Add(QStringLiteral(" "), QTime(i % 24, (i * 7) % 60), month.addDays(i % 28), 1, 1,
                     QStringLiteral("提醒 %1").arg(i), 0, QString(), QString(), 0, QStringLiteral("0"), 0,
                     QString())
                .isEmpty())
            std::abort();
    }
    // Drawn as the grid draws its month page.
    QTableWidget table(6, 7);
    table.setItemDelegate(new MonthCellDelegate(&table));
    table.setWordWrap(true);
    table.setTextElideMode(Qt::ElideNone);
    table.resize(720, 560);
    table.show();
    if (drawn)
        QApplication::processEvents();
    const QList<QDate> days = DayGrid::MonthDays(month);
    qsizetype characters = 0;
    for (auto _ : state) {
        const std::optional<cReminds> reminds = clsRemind().GetTheseRemind(month, PeriodKind::Month);
        QList<QString> texts = DayGrid::MonthTexts(days, reminds ? *reminds : cReminds());
        if (calendarLines) {
            const std::optional<OfficialDayMap> official =
                LoadOfficialDays(month, month.addDays(month.daysInMonth() - 1));
            DayGrid::AddCalendarLines(days, official.value_or(OfficialDayMap()), &texts);
        }
        table.clearContents();
        for (int cell = 0; cell < days.size(); ++cell)
            table.setItem(cell / 7, cell % 7, new QTableWidgetItem(texts.at(cell)));
        table.repaint();
        characters = 0;
        for (const QString& text : texts)
            characters += text.size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = static_cast<double>(characters);
}

static void BM_MonthGridCalendarLines(benchmark::State& state) {
    MonthGrid(state, false);
}
BENCHMARK(BM_MonthGridCalendarLines)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Unit(benchmark::kMicrosecond);

// The same with the cells drawn by the grid's own delegate, which keeps each text laid out, so the
// refill of an unchanged month shapes nothing again.
static void BM_MonthGridCalendarLinesDrawn(benchmark::State& state) {
    MonthGrid(state, true);
}
BENCHMARK(BM_MonthGridCalendarLinesDrawn)->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
