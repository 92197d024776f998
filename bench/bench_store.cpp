#include "BenchEnv.h"
#include "SqliteFloor.h"

#include "store/Database.h"
#include "store/Setup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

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

// Its floor: the same file opened through SQLite's C interface and what any start must read of it, the
// schema version and the catalogue.
static void BM_SqliteOpenDatabase(benchmark::State& state) {
    BenchEnv env;
    const std::string path = DatabasePath().toStdString();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "pragma user_version", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "select name, sql from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_close(db);
    }
}
BENCHMARK(BM_SqliteOpenDatabase)->Unit(benchmark::kMicrosecond);

// Its floor: the row's update alone, prepared once, each a transaction of its own on disk.
static void BM_SqliteSetSetup(benchmark::State& state) {
    BenchEnv env;
    if (!SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("0")))
        std::abort();
    SqliteFloor floor;
    floor.Prepare(QStringLiteral("update pSetup set SetupValue = ? where SetupName = ?"));
    int i = 0;
    for (auto _ : state) {
        floor.BindText(1, QString::number(++i % 2));
        floor.BindText(2, QStringLiteral("IsUpForm"));
        floor.Step();
    }
}
BENCHMARK(BM_SqliteSetSetup)->Unit(benchmark::kMicrosecond);
