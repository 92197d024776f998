#pragma once

#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"

#include <QTemporaryDir>

// A fresh program folder with an open database, a fixed clock and silent message boxes.
class BenchEnv {
public:
    BenchEnv();
    ~BenchEnv();
    BenchEnv(const BenchEnv&) = delete;
    BenchEnv& operator=(const BenchEnv&) = delete;

    void SetNow(const QDateTime& now) { clock_.now = now; }

private:
    class Clock final : public IClock {
    public:
        QDateTime now = QDateTime(QDate(2009, 3, 15), QTime(14, 30));
        QDateTime Now() const override { return now; }
    };
    class Folder final : public IProgramFolder {
    public:
        QTemporaryDir dir;
        QString Path() const override { return dir.path() + QStringLiteral("/Quillon"); }
    };
    class Silent final : public IMessageBox {
    public:
        Answer Show(const QString&, Buttons, Icon) override { return Answer::Ok; }
    };
    Clock clock_;
    Folder folder_;
    Silent box_;
};
