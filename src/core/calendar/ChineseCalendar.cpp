#include "calendar/ChineseCalendar.h"

#include "calendar/SolarTerms.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

namespace {
constexpr double kMillisPerDay = 86400000.0;
// ICU counts its years from 2637 BC.
constexpr int kIcuYearOffset = 2637;
constexpr int kFirstTableYear = kFirstLunarYear - 1;
constexpr int kTableYears = kLastLunarYear - kFirstTableYear + 1;

// Where ICU's new moons fall a few minutes on the wrong side of midnight in Beijing, the month begins a
// day off. Found by comparing ICU 72 with the published month starts of 1900 to 2100 (tests/data/lunar).
struct StartFix {
    QDate icu;
    QDate published;
};
const StartFix kStartFixes[] = {
    {QDate(1933, 7, 23), QDate(1933, 7, 22)}, {QDate(1954, 2, 4), QDate(1954, 2, 3)},
    {QDate(1955, 2, 23), QDate(1955, 2, 22)}, {QDate(1999, 1, 18), QDate(1999, 1, 17)},
    {QDate(2012, 8, 18), QDate(2012, 8, 17)}, {QDate(2018, 11, 7), QDate(2018, 11, 8)},
    {QDate(2027, 2, 7), QDate(2027, 2, 6)},   {QDate(2030, 2, 2), QDate(2030, 2, 3)},
    {QDate(2070, 3, 13), QDate(2070, 3, 12)}, {QDate(2097, 8, 7), QDate(2097, 8, 8)},
};

// Years whose leap month the published calendar places elsewhere than ICU (the same months, numbered
// differently: ICU has 闰三月 in 1917, 闰六月 in 1922 and 闰七月 in 1987).
struct LeapFix {
    int year;
    int leapMonth;
};
constexpr LeapFix kLeapFixes[] = {{1917, 2}, {1922, 5}, {1987, 6}};

// One lunar year: the first days of its 12 or 13 months, then the first day of the next year.
struct YearTable {
    std::array<QDate, 14> starts;
    int months = 0;
    int leapIndex = -1; // the position of the leap month, which is also the number of the month before it

    int MonthAt(int index) const { return leapIndex < 0 || index < leapIndex ? index + 1 : index; }
    int IndexOf(int month, bool leap) const {
        if (month < 1 || month > 12)
            return -1;
        if (leap)
            return leapIndex == month ? month : -1;
        return leapIndex >= 0 && month > leapIndex ? month : month - 1;
    }
};

QDate Fixed(const QDate& icu) {
    for (const StartFix& fix : kStartFixes) {
        if (fix.icu == icu)
            return fix.published;
    }
    return icu;
}

QDate FromMillis(UDate millis) {
    return QDate(1970, 1, 1).addDays(qint64(std::floor(millis / kMillisPerDay)));
}

UDate ToMillis(const QDate& date) {
    return double(QDate(1970, 1, 1).daysTo(date)) * kMillisPerDay;
}

YearTable BuildYear(int year) {
    YearTable table;
    UErrorCode status = U_ZERO_ERROR;
    // On GMT, so that a day is a whole number of days since 1970; ICU still finds the months for China's
    // own time.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("en_US@calendar=chinese"), status));
    if (U_FAILURE(status) || !calendar)
        return table;
    const int extended = year + kIcuYearOffset;
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, extended);
    calendar->set(UCAL_MONTH, 0);
    calendar->set(UCAL_IS_LEAP_MONTH, 0);
    calendar->set(UCAL_DATE, 1);
    QDate start = FromMillis(calendar->getTime(status));
    int icuLeapIndex = -1;
    int count = 0;
    while (U_SUCCESS(status) && count < 14) {
        calendar->setTime(ToMillis(start), status);
        if (calendar->get(UCAL_EXTENDED_YEAR, status) != extended)
            break;
        if (calendar->get(UCAL_IS_LEAP_MONTH, status) != 0)
            icuLeapIndex = count;
        table.starts[count++] = start;
        // A month has 29 or 30 days: its 30th day, if any, follows the 29th.
        calendar->setTime(ToMillis(start.addDays(29)), status);
        start = start.addDays(calendar->get(UCAL_DATE, status) == 1 ? 29 : 30);
    }
    if (U_FAILURE(status) || count < 12 || count > 13)
        return YearTable();
    table.starts[count] = start;
    table.months = count;
    table.leapIndex = icuLeapIndex;
    for (int index = 0; index <= count; ++index)
        table.starts[index] = Fixed(table.starts[index]);
    for (const LeapFix& fix : kLeapFixes) {
        if (fix.year == year && count == 13)
            table.leapIndex = fix.leapMonth;
    }
    return table;
}

// Each year is asked of ICU once; a year it cannot give has no months.
const YearTable* TableOf(int year) {
    if (year < kFirstTableYear || year > kLastLunarYear)
        return nullptr;
    static std::array<YearTable, kTableYears> tables;
    static std::array<std::once_flag, kTableYears> built;
    const int slot = year - kFirstTableYear;
    std::call_once(built[slot], [&] { tables[slot] = BuildYear(year); });
    return tables[slot].months == 0 ? nullptr : &tables[slot];
}

bool InRange(const QDate& day) {
    return day.isValid() && day.year() >= kFirstLunarYear && day.year() <= kLastLunarYear;
}

QString Digit(int n) {
    static const QString digits = QStringLiteral("〇一二三四五六七八九十");
    return digits.mid(n, 1);
}
} // namespace

std::optional<LunarDate> LunarDateOf(const QDate& day) {
    if (!InRange(day))
        return std::nullopt;
    const YearTable* table = TableOf(day.year());
    int year = day.year();
    if (table && day < table->starts[0]) {
        year -= 1;
        table = TableOf(year);
    }
    if (!table)
        return std::nullopt;
    for (int index = 0; index < table->months; ++index) {
        if (day < table->starts[index + 1]) {
            return LunarDate{year, table->MonthAt(index), int(table->starts[index].daysTo(day)) + 1,
                             index == table->leapIndex};
        }
    }
    return std::nullopt;
}

QDate GregorianOf(const LunarDate& date) {
    const YearTable* table = TableOf(date.year);
    if (!table)
        return QDate();
    const int index = table->IndexOf(date.month, date.leap);
    if (index < 0 || index >= table->months)
        return QDate();
    const qint64 length = table->starts[index].daysTo(table->starts[index + 1]);
    if (date.day < 1 || date.day > length)
        return QDate();
    return table->starts[index].addDays(date.day - 1);
}

int LeapMonthOf(int lunarYear) {
    const YearTable* table = TableOf(lunarYear);
    return table && table->leapIndex >= 0 ? table->leapIndex : 0;
}

int LunarMonthDays(int lunarYear, int month, bool leap) {
    const YearTable* table = TableOf(lunarYear);
    if (!table)
        return 0;
    const int index = table->IndexOf(month, leap);
    if (index < 0 || index >= table->months)
        return 0;
    return int(table->starts[index].daysTo(table->starts[index + 1]));
}

QDate LunarYearLastDay(int lunarYear) {
    const YearTable* table = TableOf(lunarYear);
    return table ? table->starts[table->months].addDays(-1) : QDate();
}

QString LunarDayText(int day) {
    if (day < 1 || day > 30)
        return QString();
    if (day <= 10)
        return QStringLiteral("初") + Digit(day);
    if (day < 20)
        return QStringLiteral("十") + Digit(day - 10);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + Digit(day - 20);
    return QStringLiteral("三十");
}

QString LunarMonthText(int month, bool leap) {
    if (month < 1 || month > 12)
        return QString();
    QString name;
    if (month == 1)
        name = QStringLiteral("正");
    else if (month == 11)
        name = QStringLiteral("冬");
    else if (month == 12)
        name = QStringLiteral("腊");
    else
        name = Digit(month);
    return (leap ? QStringLiteral("闰") : QString()) + name + QStringLiteral("月");
}

QString LunarYearText(int lunarYear) {
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // 1984 was 甲子, the first year of a cycle.
    const int cycle = ((lunarYear - 1984) % 60 + 60) % 60;
    return stems.mid(cycle % 10, 1) + branches.mid(cycle % 12, 1);
}

QString LunarDateText(const LunarDate& date) {
    return QStringLiteral("农历") + LunarYearText(date.year) + QStringLiteral("年") +
           LunarMonthText(date.month, date.leap) + LunarDayText(date.day);
}

QString LunarDayLabel(const QDate& day) {
    const std::optional<LunarDate> lunar = LunarDateOf(day);
    if (!lunar)
        return QString();
    if (!lunar->leap) {
        struct Festival {
            int month;
            int day;
            const char16_t* name;
        };
        static constexpr Festival lunarFestivals[] = {
            {1, 1, u"春节"},    {1, 15, u"元宵节"}, {5, 5, u"端午节"},  {7, 7, u"七夕"},
            {8, 15, u"中秋节"}, {9, 9, u"重阳节"},  {12, 8, u"腊八节"},
        };
        for (const Festival& festival : lunarFestivals) {
            if (festival.month == lunar->month && festival.day == lunar->day)
                return QString::fromUtf16(festival.name);
        }
    }
    if (day == LunarYearLastDay(lunar->year))
        return QStringLiteral("除夕");
    if (day.month() == 1 && day.day() == 1)
        return QStringLiteral("元旦");
    if (day.month() == 5 && day.day() == 1)
        return QStringLiteral("劳动节");
    if (day.month() == 10 && day.day() == 1)
        return QStringLiteral("国庆节");
    const int term = SolarTermOn(day);
    if (term >= 0)
        return SolarTermName(term);
    if (lunar->day == 1)
        return LunarMonthText(lunar->month, lunar->leap);
    return LunarDayText(lunar->day);
}

QList<QString> LunarDayLabels(int year, int month) {
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    // The month shown, the ones paged to beside it, and the main window's: a few are enough.
    struct Month {
        int key = -1;
        QList<QString> labels;
    };
    static std::array<Month, 6> kept;
    static std::size_t next = 0;
    static std::mutex guard;
    const int key = year * 12 + month - 1;
    {
        const std::lock_guard lock(guard);
        for (const Month& entry : kept) {
            if (entry.key == key)
                return entry.labels;
        }
    }
    QList<QString> labels;
    labels.reserve(first.daysInMonth());
    for (int day = 0; day < first.daysInMonth(); ++day)
        labels.append(LunarDayLabel(first.addDays(day)));
    const std::lock_guard lock(guard);
    kept[next] = Month{key, labels};
    next = (next + 1) % kept.size();
    return labels;
}
