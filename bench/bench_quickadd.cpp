#include "BenchEnv.h"

#include "calendar/QuickAdd.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {
const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 20, 30));

// The phrases of the quick-add box's examples, the slowest kinds among them: a lunar date searched year
// by year, a date to come next year, and a line of the longest length read.
const std::array<QString, 6> kPhrases = {
    QStringLiteral("明天下午3点开会"), QStringLiteral("每周一早上9点例会"), QStringLiteral("工作日早上8点半"),
    QStringLiteral("农历八月十五"),    QStringLiteral("大年三十"),          QStringLiteral("每年3月12日"),
};

void BM_ReadQuickAdd(benchmark::State& state) {
    BenchEnv env; // "工作日" reads the official arrangements from the store
    const QString& phrase = kPhrases.at(size_t(state.range(0)));
    state.SetLabel(phrase.toStdString());
    for (auto _ : state) {
        QuickAddReading reading = ReadQuickAdd(phrase, kNow);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ReadQuickAdd)->DenseRange(0, int(kPhrases.size()) - 1)->Unit(benchmark::kMicrosecond);

// The longest line read (200 characters), which is mostly text.
void BM_ReadQuickAddLongest(benchmark::State& state) {
    const QString line = QStringLiteral("明天下午3点") + QString(kQuickAddMaxLine - 6, u'会');
    for (auto _ : state) {
        QuickAddReading reading = ReadQuickAdd(line, kNow);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ReadQuickAddLongest)->Unit(benchmark::kMicrosecond);

// What the preview shows, with the days of a lunar series worked out.
void BM_QuickAddSummaryLunarSeries(benchmark::State& state) {
    const QuickAdd reminder = ReadQuickAdd(QStringLiteral("每年农历八月十五"), kNow).reminder;
    for (auto _ : state) {
        QString summary = QuickAddSummary(reminder, kNow.date());
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_QuickAddSummaryLunarSeries)->Unit(benchmark::kMicrosecond);
} // namespace
