/*
 * Converts between Gregorian days and lunar dates by comparing days with the first days of the
 * lunar months. The packed year records are unpacked on first use into one YearTable a year, which
 * stays unchanged afterwards, and TableOf hands out the right one or null outside the table. The
 * text functions only format numbers, while LunarDayLabel joins the conversion, the festivals and
 * the solar terms into one label. LunarDayLabels keeps a few finished months behind a mutex; that
 * small store is the only state that changes after start-up.
 */
#include "calendar/ChineseCalendar.h"

#include "calendar/SolarTerms.h"

#include <array>
#include <iterator>
#include <mutex>

namespace {
constexpr int kFirstTableYear = kFirstLunarYear - 1;
constexpr int kTableYears = kLastLunarYear - kFirstTableYear + 1;

// One lunar year as tools/make_lunar_years.cpp wrote it.
struct StoredYear {
    int year;
    int firstDay;   // days from 1970-01-01 to 正月初一
    int months;     // 12 or 13
    int leapIndex;  // the position of the leap month, -1 without one
    unsigned longs; // bit i: the month at position i has 30 days
};
constexpr StoredYear kStoredYears[] = {
#include "calendar/LunarYears.inc"
};
// TableOf finds a record by its position alone, so the number of records must match the span of
// years exactly.
static_assert(std::size(kStoredYears) == kTableYears);

// One lunar year: the first days of its 12 or 13 months, then the first day of the next year.
struct YearTable {
    // Thirteen months and the end of the last one need 14 places. starts[months] is the day after
    // the year's last day, so the length of a month is the distance to the next entry, for the
    // last month too.
    std::array<QDate, 14> starts;
    int months = 0;
    int leapIndex = -1; // the position of the leap month, which is also the number of the month before it

    // With leapIndex 6, positions 0 to 5 are months 1 to 6, position 6 is month 6 again as the
    // leap month, and position 7 is month 7.
    int MonthAt(int index) const { return leapIndex < 0 || index < leapIndex ? index + 1 : index; }
    // The inverse of MonthAt. With leapIndex 6, the ordinary month 6 is at position 5, the leap
    // one at 6 and month 7 at 7. -1 stands for a month the year does not have.
    int IndexOf(int month, bool leap) const {
        if (month < 1 || month > 12)
            return -1;
        if (leap)
            return leapIndex == month ? month : -1;
        return leapIndex >= 0 && month > leapIndex ? month : month - 1;
    }
};

YearTable Unpacked(const StoredYear& stored) {
    YearTable table;
    table.months = stored.months;
    table.leapIndex = stored.leapIndex;
    QDate start = QDate(1970, 1, 1).addDays(stored.firstDay);
    for (int index = 0; index < stored.months; ++index) {
        table.starts[index] = start;
        // A set bit gives 30 days, a clear one 29: lowest bits 101 make the first three months 30,
        // 29 and 30 days long.
        start = start.addDays((stored.longs >> index & 1U) != 0 ? 30 : 29);
    }
    table.starts[stored.months] = start;
    return table;
}

const YearTable* TableOf(int year) {
    if (year < kFirstTableYear || year > kLastLunarYear)
        return nullptr;
    // Built once, on the first call, even when several threads arrive together. The pointers
    // returned stay good for the rest of the run.
    static const std::array<YearTable, kTableYears> tables = [] {
        std::array<YearTable, kTableYears> unpacked;
        for (std::size_t slot = 0; slot < unpacked.size(); ++slot)
            unpacked[slot] = Unpacked(kStoredYears[slot]);
        return unpacked;
    }();
    return &tables[std::size_t(year - kFirstTableYear)];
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
    // Days before the new year belong to the lunar year that began the year before: 5 February
    // 2027 is still in lunar year 2026, as that new year falls on the 6th.
    if (table && day < table->starts[0]) {
        year -= 1;
        table = TableOf(year);
    }
    if (!table)
        return std::nullopt;
    for (int index = 0; index < table->months; ++index) {
        // The months are in order and the day is not before the first, so the first month whose
        // successor starts later holds it. Its first day is 0 days from the start, hence the 1
        // added.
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
    // The day is checked against this month's own length; otherwise a 30th in a short month would
    // silently become the 1st of the next.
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
    // 20 and 30 have words of their own because the rule for the twenties would make 20 into "廿〇".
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
    // The days of a leap month carry no lunar festival, so 端午节 is not shown a second time in a
    // 闰五月.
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
    // The last month has 29 or 30 days, so this day cannot stand in the list of fixed dates. The
    // first match wins from here on: 1 October 2020 was also 中秋节 and shows that, not 国庆节.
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
    // Worked out without the lock, so other threads can read kept months meanwhile. Two threads
    // asking for the same new month may both work it out and store equal labels twice.
    QList<QString> labels;
    labels.reserve(first.daysInMonth());
    for (int day = 0; day < first.daysInMonth(); ++day)
        labels.append(LunarDayLabel(first.addDays(day)));
    const std::lock_guard lock(guard);
    // The places are overwritten in turn, and reading a kept month does not make it stay longer.
    kept[next] = Month{key, labels};
    next = (next + 1) % kept.size();
    return labels;
}
