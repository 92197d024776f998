#pragma once

#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/ProgramFolder.h"
#include "services/UserSettings.h"

#include <QTemporaryDir>

// A fresh program folder with an open database, a fixed clock, silent message boxes and default settings.
class BenchEnv {
public:
    BenchEnv();
    // The same in a given program folder, which stays when the environment ends.
    explicit BenchEnv(const QString& programFolder);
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
        QString given;
        QString Path() const override {
            return given.isEmpty() ? dir.path() + QStringLiteral("/Quillon") : given;
        }
    };
    void Open();
    class Silent final : public IMessageBox {
    public:
        Answer Show(const QString&, Buttons, Icon) override { return Answer::Ok; }
    };
    class Defaults final : public IUserSettings {
    public:
        QString Value(const QString&, const QString& defaultValue) const override { return defaultValue; }
        bool SetValue(const QString&, const QString&) override { return true; }
    };
    Clock clock_;
    Folder folder_;
    Silent box_;
    Defaults settings_;
};

// Ten years of reminders from kReminderFirstDay.
inline const QDate kReminderFirstDay(2005, 1, 1);
inline constexpr int kReminderDays = 3652;

// `rows` reminders spread evenly over ten years from `firstDay`, written in one transaction. Every
// 20th is part of a daily series, one in a thousand is a to-do row, a handful are start-up reminders and a
// few are until-dated "D" rows; past rows are marked dealt with except one in a hundred, as a user who keeps
// up leaves them.
void FillReminders(int rows, const QDate& firstDay = kReminderFirstDay);

// `count` contacts in twenty groups, each with three of a hundred tags and a note, written in one
// transaction; each takes the next second of `env`'s clock from 2008-01-01 08:00, so no two identifiers are
// alike.
void FillContacts(BenchEnv& env, int count);

// `count` tasks of all three kinds spread evenly over three years from `start`, written in one transaction;
// each takes the next second of `env`'s clock from `start`, so no two identifiers are alike.
void FillTasks(BenchEnv& env, int count, const QDateTime& start);
