#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// The Chinese lunar calendar (农历) as China publishes it, for the Gregorian years 1900 to 2100: ICU's
// Chinese calendar, corrected where its new moons fall a few minutes off and so a day off (春节 2027 is
// on 6 February, ICU puts it on the 7th) and where its leap months differ from the published ones. The
// years are worked out once by tools/make_lunar_years.cpp into a table (LunarYears.inc).
//
// A lunar year is named by the Gregorian year in which its new year (正月初一) falls.

inline constexpr int kFirstLunarYear = 1900; // the Gregorian years whose days have a lunar date here
inline constexpr int kLastLunarYear = 2100;

struct LunarDate {
    int year = 0;  // the Gregorian year of its new year; 1899 for the days of January 1900 before 春节
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 30
    bool leap = false;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// The lunar date of the day; none for a day outside the years 1900 to 2100.
std::optional<LunarDate> LunarDateOf(const QDate& day);

// The day of a lunar date; invalid when that date does not exist (a leap month the year lacks, a 30th in
// a month of 29 days) or lies outside the years 1899 to 2100.
QDate GregorianOf(const LunarDate& date);

// The month that follows the leap month of the lunar year (闰六月 -> 6), or 0 when the year has none.
int LeapMonthOf(int lunarYear);

// The days of the month: 29 or 30, or 0 when the year does not have that month.
int LunarMonthDays(int lunarYear, int month, bool leap);

// The last day of the lunar year (除夕); invalid outside the years 1899 to 2100.
QDate LunarYearLastDay(int lunarYear);

// "初五", "十五", "廿一", "三十".
QString LunarDayText(int day);

// "正月", "二月", "闰六月", "冬月", "腊月".
QString LunarMonthText(int month, bool leap);

// The year's name in the sixty-year cycle: "丙午".
QString LunarYearText(int lunarYear);

// "农历丙午年正月初一".
QString LunarDateText(const LunarDate& date);

// What a calendar shows under the day: its festival ("春节", "中秋节", "除夕", "国庆节"), else its solar
// term ("立春"), else the lunar month on its first day ("二月", "闰六月"), else the lunar day ("初五"). The
// empty text outside the years 1900 to 2100.
QString LunarDayLabel(const QDate& day);

// LunarDayLabel of every day of a Gregorian month, the 1st first; empty texts outside the years 1900 to
// 2100 and an empty list for a month that does not exist. The months asked last are kept, so a grid that
// is drawn again and again works each out once.
QList<QString> LunarDayLabels(int year, int month);
