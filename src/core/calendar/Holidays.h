#pragma once

#include "store/HolidaySeed.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// One row of tHoliday: a day of the year in the Gregorian (公历) or the Chinese lunar (农历) calendar, or
// one of the 24 solar terms (节气), and how many days ahead it is announced.
struct Holiday {
    QString HolidayID; // empty for a holiday not stored yet
    QString HolidayName;
    bool IsLunar = false;
    int HolidayMonth = 1;     // 1 to 12
    int HolidayDay = 1;       // 1 to 31 (Gregorian), 1 to 30 (lunar)
    bool IsLeapMonth = false; // lunar only: the leap month that follows HolidayMonth
    // The solar term (0 小寒 to 23 冬至) the holiday falls on, or -1; HolidayMonth and HolidayDay then
    // hold the Gregorian day it usually has, so that the list keeps its order.
    int SolarTerm = -1;
    int RemindDays = 3; // 0 to 23
    QDate ShownDate;    // the day its pop-up was last shown; invalid when never
    friend bool operator==(const Holiday&, const Holiday&) = default;
};

inline constexpr int kMaxRemindDays = 23;

// The column value of the holiday's solar term: null when it has none.
QVariant SolarTermValue(const Holiday& holiday);

// The date as the list shows it: "公历 1月1日", "农历 8月15日", "农历 闰4月5日", "节气 清明".
QString HolidayDateText(const Holiday& holiday);

// The reason a holiday cannot be stored, or the empty text when it can.
QString CheckHoliday(const Holiday& holiday);

// The holiday's date in the year that begins in Gregorian `year` (for a lunar date: the lunar year whose
// new year falls in it). A lunar day 30 in a month of 29 days falls on the 29th; a leap month the year does
// not have falls on the ordinary month of that number; a Gregorian 29 February falls on 28 February in
// other years. A solar term falls on its day of that Gregorian year. Invalid when the date cannot be worked
// out, as for years outside 1900 to 2100 for lunar dates and solar terms.
QDate HolidayDateIn(const Holiday& holiday, int year);

// The first date of the holiday on or after `from`; invalid when none can be worked out.
QDate NextHolidayDate(const Holiday& holiday, const QDate& from);

// "今天是<name>" on the day, "距离<name>还有N天" within its days of warning, else the empty text.
QString HolidayMessage(const Holiday& holiday, const QDate& today);

// Every stored holiday, ordered by month and day; none with the reason on an error.
std::optional<QList<Holiday>> LoadHolidays(QString* error = nullptr);

// Makes the table hold exactly `holidays`, in one transaction: rows whose ID is missing from the list are
// deleted, rows with an ID are updated (their ShownDate is left as stored), rows without one are added.
// Every holiday must pass CheckHoliday. False with the reason, and nothing changed, on an error.
bool SaveHolidays(const QList<Holiday>& holidays, QString* error = nullptr);

// Shows one plain pop-up for every holiday due `today` that has not been shown today, and remembers in its
// row that it was. Returns the messages shown.
QStringList ShowDueHolidays(const QDate& today);

// Runs ShowDueHolidays at the first tick of each day: at start-up and after midnight.
class HolidayWatch {
public:
    void Tick(const QDateTime& now);

private:
    QDate checked_;
};
