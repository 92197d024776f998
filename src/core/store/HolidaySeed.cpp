#include "store/HolidaySeed.h"

QList<SeedHoliday> DefaultHolidays() {
    const QList<SeedHoliday> holidays = {
        {QStringLiteral("元旦"), false, 1, 1},   {QStringLiteral("春节"), true, 1, 1},
        {QStringLiteral("劳动节"), false, 5, 1}, {QStringLiteral("端午节"), true, 5, 5},
        {QStringLiteral("中秋节"), true, 8, 15}, {QStringLiteral("国庆节"), false, 10, 1},
    };
    return holidays + AddedDefaultHolidays();
}

QList<SeedHoliday> AddedDefaultHolidays() {
    // 除夕 is the last day of the lunar year: the 30th of 腊月, or its 29th when it has no 30th.
    return {{QStringLiteral("除夕"), true, 12, 30}, {QStringLiteral("清明节"), false, 4, 5, kQingmingTerm}};
}
