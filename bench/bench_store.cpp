#include "BenchEnv.h"

#include "store/Database.h"
#include "store/Setup.h"

#include <benchmark/benchmark.h>

// Opening an existing database: the schema check that every start-up pays.
static void BM_OpenDatabase(benchmark::State& state) {
    BenchEnv env;
    for (auto _ : state) {
        CloseDatabase();
        QString error;
        benchmark::DoNotOptimize(OpenDatabase(&error));
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMicrosecond);

static void BM_SetSetup(benchmark::State& state) {
    BenchEnv env;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(SetSetup(QStringLiteral("IsUpForm"), QString::number(++i % 2)));
}
BENCHMARK(BM_SetSetup)->Unit(benchmark::kMicrosecond);
