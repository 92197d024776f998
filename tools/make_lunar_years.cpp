// Works out the lunar years 1899 to 2100 on ICU's Chinese calendar, with the corrections that make it the
// calendar China publishes, and writes them as src/core/calendar/LunarYears.inc. Asking ICU at run time
// took a few milliseconds of every start (its astronomy finds each new moon anew); the years are fixed, so
// they are worked out once, here. Run when the corrections change:
//   cmake --build --preset asan --target make_lunar_years
//   build/asan/tools/make_lunar_years src/core/calendar/LunarYears.inc
// tests/core/calendar/test_chinesecalendar.cpp checks every month start against a published table.
#include <QDate>
#include <QFile>
#include <QTextStream>

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {
constexpr double kMillisPerDay = 86400000.0;
// ICU counts its years from 2637 BC.
constexpr int kIcuYearOffset = 2637;
constexpr int kFirstYear = 1899;
constexpr int kLastYear = 2100;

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

struct Year {
    std::array<QDate, 14> starts; // the first days of its 12 or 13 months, then of the next year
    int months = 0;
    int leapIndex = -1;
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

Year BuildYear(int year) {
    Year table;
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
        return Year();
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
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <LunarYears.inc>\n", argv[0]);
        return 2;
    }
    QString text;
    QTextStream out(&text);
    out << "// Written by tools/make_lunar_years.cpp from ICU's Chinese calendar with the published "
           "corrections;\n"
           "// do not edit. Each line: the Gregorian year of the lunar new year, the days from 1970-01-01 to "
           "it,\n"
           "// the months (12 or 13), the position of the leap month (-1: none), and the months of 30 days\n"
           "// (bit i set: the month at position i has 30 days, else 29).\n";
    QDate expected;
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        const Year table = BuildYear(year);
        if (table.months == 0) {
            std::fprintf(stderr, "ICU gave no months for %d\n", year);
            return 1;
        }
        // The table keeps only each year's first day: the year before must end where this one begins.
        if (expected.isValid() && expected != table.starts[0]) {
            std::fprintf(stderr, "the lunar year %d does not begin where %d ends\n", year, year - 1);
            return 1;
        }
        expected = table.starts[table.months];
        unsigned long long longMonths = 0;
        for (int index = 0; index < table.months; ++index) {
            const qint64 length = table.starts[index].daysTo(table.starts[index + 1]);
            if (length != 29 && length != 30) {
                std::fprintf(stderr, "a month of %lld days in %d\n", static_cast<long long>(length), year);
                return 1;
            }
            if (length == 30)
                longMonths |= 1ULL << index;
        }
        out << "{" << year << ", " << QDate(1970, 1, 1).daysTo(table.starts[0]) << ", " << table.months
            << ", " << table.leapIndex << ", 0x" << QString::number(longMonths, 16) << "},\n";
    }
    out.flush();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
