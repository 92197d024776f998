#include "BenchEnv.h"

#include "store/Database.h"

#include <cstdio>
#include <cstdlib>

BenchEnv::BenchEnv() {
    Service<IClock>::Set(&clock_);
    Service<IProgramFolder>::Set(&folder_);
    Service<IMessageBox>::Set(&box_);
    QString error;
    if (!OpenDatabase(&error)) {
        std::fprintf(stderr, "OpenDatabase failed: %s\n", qPrintable(error));
        std::abort();
    }
}

BenchEnv::~BenchEnv() {
    CloseDatabase();
    Service<IClock>::Set(nullptr);
    Service<IProgramFolder>::Set(nullptr);
    Service<IMessageBox>::Set(nullptr);
}
