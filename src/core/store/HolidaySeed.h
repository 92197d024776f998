#pragma once

#include <QList>
#include <QString>

inline constexpr int kQingmingTerm = 6; // 清明, the solar term of 清明节

// A row of tHoliday that the schema writes into a database it creates or migrates: the usual holidays,
// announced three days ahead.
struct SeedHoliday {
    QString name;
    bool lunar = false;
    int month = 1;
    int day = 1;
    int solarTerm = -1; // the solar term the holiday falls on, or -1; month and day are its usual date
};

// The holidays a new database starts with.
QList<SeedHoliday> DefaultHolidays();

// The ones among them that version 4 brought (除夕, 清明节), which an older database is given too.
QList<SeedHoliday> AddedDefaultHolidays();

inline constexpr int kSeedRemindDays = 3;
