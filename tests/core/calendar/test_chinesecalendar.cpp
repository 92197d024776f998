/*
 * Compares the lunar calendar and the solar terms with published tables kept as text files, then
 * checks texts, day labels and out-of-range dates on chosen examples. The helpers unpack the
 * tables into month starts and term days. A table that cannot be read gives an empty list, which a
 * loop would pass without a single check, so the table tests compare the list's size first. They
 * also gather their mismatches, so that one run can report more than the first.
 */
#include "calendar/ChineseCalendar.h"
#include "calendar/SolarTerms.h"

#include <QFile>
#include <QtTest>

namespace {
QString DataPath(const QString& name) {
    return QStringLiteral(QUILLON_TEST_DATA "/lunar/") + name;
}

// "YEAR VALUE" lines of a table in tests/data/lunar.
QList<std::pair<int, QString>> ReadTable(const QString& name) {
    QList<std::pair<int, QString>> rows;
    QFile file(DataPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        // simplified() drops the line ending and shrinks runs of blanks to one, so a good line
        // splits into exactly two parts. Lines with another number of parts are left out.
        const QStringList parts = QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
        if (parts.size() == 2)
            rows.append({parts[0].toInt(), parts[1]});
    }
    return rows;
}

// One month of the published calendar.
struct PublishedMonth {
    int year;
    int month;
    // A leap month bears the number of the ordinary month it follows; only this flag tells the two
    // apart.
    bool leap;
    QDate start;
    int days;
};

// The published months from the classic table: per lunar year the month that the leap month follows (the
// low four bits), which of months 1 to 12 have 30 days (bits 15 to 4) and whether the leap month has 30
// (bit 16); the years run on from 1900's new year on 31 January.
QList<PublishedMonth> PublishedMonths() {
    QList<PublishedMonth> months;
    // Carried through the whole table and moved on by each month's length, so it is right only if
    // the rows follow one another without a gap.
    QDate start(1900, 1, 31);
    for (const auto& [year, text] : ReadTable(QStringLiteral("solarlunar-lunarInfo.txt"))) {
        bool ok = false;
        const uint info = text.toUInt(&ok, 16);
        // One bad value would shift the start of every later month, so the whole list is given up.
        if (!ok)
            return {};
        const int leap = int(info & 0xf);
        for (int month = 1; month <= 12; ++month) {
            // Month 1 tests bit 15 (0x8000) and month 12 bit 4 (0x10). A value of 0x04bd8 gives
            // leap month 8 of 29 days and seven months of 30, so 5 * 29 + 7 * 30 + 29 = 384 days:
            // a year begun on 31 January 1900 leads to 19 February 1901.
            const int days = (info & (0x10000u >> month)) ? 30 : 29;
            months.append({year, month, false, start, days});
            start = start.addDays(days);
            if (month == leap) {
                const int leapDays = (info & 0x10000u) ? 30 : 29;
                months.append({year, month, true, start, leapDays});
                start = start.addDays(leapDays);
            }
        }
    }
    return months;
}

// The published day of each term: per year six groups of five hex digits, each read as a decimal number
// of six digits that gives the days of four terms as 1, 2, 1 and 2 digits.
QList<std::pair<int, QList<int>>> PublishedTermDays() {
    QList<std::pair<int, QList<int>>> years;
    for (const auto& [year, text] : ReadTable(QStringLiteral("solarlunar-sTermInfo.txt"))) {
        QList<int> days;
        for (int group = 0; group < 6; ++group) {
            // The hex group 97783, for example, is 620419 in decimal and gives the days 6, 20, 4
            // and 19. A group that is not hexadecimal reads as 0, one digit long, and fails the
            // length test below.
            const QString digits = QString::number(text.mid(group * 5, 5).toInt(nullptr, 16));
            if (digits.size() != 6)
                return {};
            // Each group covers two months of two terms, so the six groups give 24 days in order
            // from January, which is the order of the term indexes.
            days << digits.mid(0, 1).toInt() << digits.mid(1, 2).toInt() << digits.mid(3, 1).toInt()
                 << digits.mid(4, 2).toInt();
        }
        years.append({year, days});
    }
    return years;
}
} // namespace

class TestChineseCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyMonthStartIsThePublishedOne() {
        const QList<PublishedMonth> months = PublishedMonths();
        QCOMPARE(months.size(), 2486); // 201 years of 12 months and 74 leap months
        int wrong = 0;
        for (const PublishedMonth& month : months) {
            const LunarDate first{month.year, month.month, 1, month.leap};
            const QString name =
                QStringLiteral("%1 %2").arg(month.year).arg(LunarMonthText(month.month, month.leap));
            // LunarDateOf returns an optional, and an empty one is unequal to any date, so a day
            // without a lunar date counts as wrong too.
            if (GregorianOf(first) != month.start || LunarDateOf(month.start) != first ||
                LunarMonthDays(month.year, month.month, month.leap) != month.days) {
                qWarning() << name << "published" << month.start << month.days << "ours" << GregorianOf(first)
                           << LunarMonthDays(month.year, month.month, month.leap);
                ++wrong;
            }
            if (month.leap && LeapMonthOf(month.year) != month.month) {
                qWarning() << name << "leap month" << LeapMonthOf(month.year);
                ++wrong;
            }
            // The day before a month's first is the last of the month before.
            const std::optional<LunarDate> before = LunarDateOf(month.start.addDays(-1));
            // A lunar month has 29 or 30 days, so the day before must be one of these. For the
            // table's first month it is 30 January 1900, which lies in the lunar year begun in
            // 1899.
            if (!before || before->day < 29) {
                qWarning() << name << "day before" << month.start.addDays(-1);
                ++wrong;
            }
        }
        QCOMPARE(wrong, 0);
    }

    void lunarDates_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new year 2026") << QDate(2026, 2, 17) << QStringLiteral("农历丙午年正月初一");
        QTest::newRow("new year 2027, a day before ICU's")
            << QDate(2027, 2, 6) << QStringLiteral("农历丁未年正月初一");
        QTest::newRow("last day of 2026's year, a 29th")
            << QDate(2027, 2, 5) << QStringLiteral("农历丙午年腊月廿九");
        QTest::newRow("a 30th: 除夕 2024") << QDate(2024, 2, 9) << QStringLiteral("农历癸卯年腊月三十");
        QTest::newRow("leap 2nd month 2023") << QDate(2023, 3, 22) << QStringLiteral("农历癸卯年闰二月初一");
        QTest::newRow("leap 6th month 2025") << QDate(2025, 7, 25) << QStringLiteral("农历乙巳年闰六月初一");
        QTest::newRow("leap 6th month 1987, ICU's 7th")
            << QDate(1987, 7, 26) << QStringLiteral("农历丁卯年闰六月初一");
        QTest::newRow("mid-autumn 2023") << QDate(2023, 9, 29) << QStringLiteral("农历癸卯年八月十五");
        QTest::newRow("ICU's new moon late: 2012")
            << QDate(2012, 8, 17) << QStringLiteral("农历壬辰年七月初一");
        QTest::newRow("ICU's new moon early: 2018")
            << QDate(2018, 11, 8) << QStringLiteral("农历戊戌年十月初一");
        // The earliest day with a lunar date: outsideTheYearsNothing expects none for the day
        // before.
        QTest::newRow("first day, year begun in 1899")
            << QDate(1900, 1, 1) << QStringLiteral("农历己亥年腊月初一");
        QTest::newRow("new year 1900") << QDate(1900, 1, 31) << QStringLiteral("农历庚子年正月初一");
        // 21 days after the new year of 17 February, hence the 22nd day of the month.
        QTest::newRow("twenty-first") << QDate(2026, 3, 10) << QStringLiteral("农历丙午年正月廿二");
    }
    void lunarDates() {
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        const std::optional<LunarDate> lunar = LunarDateOf(day);
        QVERIFY(lunar);
        QCOMPARE(LunarDateText(*lunar), expected);
        QCOMPARE(GregorianOf(*lunar), day);
    }

    void outsideTheYearsNothing_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("1899") << QDate(1899, 12, 31);
        QTest::newRow("2101") << QDate(2101, 1, 1);
        QTest::newRow("year 1") << QDate(1, 1, 1);
        QTest::newRow("invalid") << QDate();
    }
    void outsideTheYearsNothing() {
        QFETCH(QDate, day);
        QVERIFY(!LunarDateOf(day));
        QCOMPARE(LunarDayLabel(day), QString());
        // The month's labels: none, whether the month exists or not.
        const QList<QString> month = LunarDayLabels(day.year(), day.month());
        // A real month outside the years keeps its full length with empty texts, so it can still
        // be indexed by day. An invalid date has year 0 and month 0, and that month gives an empty
        // list.
        QCOMPARE(month.size(), day.isValid() ? day.daysInMonth() : 0);
        for (const QString& label : month)
            QCOMPARE(label, QString());
        QCOMPARE(SolarTermOn(day), -1);
        QVERIFY(!SolarTermDate(day.year(), 0).isValid());
    }

    void datesThatDoNotExist_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("leap");
        QTest::newRow("leap month the year lacks") << 2024 << 2 << 1 << true;
        QTest::newRow("30th of a month of 29") << 2026 << 12 << 30 << false;
        QTest::newRow("day 0") << 2026 << 1 << 0 << false;
        QTest::newRow("month 13") << 2026 << 13 << 1 << false;
        QTest::newRow("year 2101") << 2101 << 1 << 1 << false;
    }
    void datesThatDoNotExist() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, leap);
        QVERIFY(!GregorianOf(LunarDate{year, month, day, leap}).isValid());
    }

    void texts_data() {
        // The rows sit where the wording changes: 初 up to the 10th, 十 from the 11th, 廿 from the
        // 21st, with 二十 and 三十 for the round days. No lunar month has a 31st, so that gives an
        // empty text.
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("初一");
        QTest::newRow("5") << 5 << QStringLiteral("初五");
        QTest::newRow("10") << 10 << QStringLiteral("初十");
        QTest::newRow("11") << 11 << QStringLiteral("十一");
        QTest::newRow("20") << 20 << QStringLiteral("二十");
        QTest::newRow("21") << 21 << QStringLiteral("廿一");
        QTest::newRow("30") << 30 << QStringLiteral("三十");
        QTest::newRow("31") << 31 << QString();
    }
    void texts() {
        QFETCH(int, day);
        QFETCH(QString, text);
        QCOMPARE(LunarDayText(day), text);
    }

    void monthTexts() {
        QCOMPARE(LunarMonthText(1, false), QStringLiteral("正月"));
        QCOMPARE(LunarMonthText(2, false), QStringLiteral("二月"));
        QCOMPARE(LunarMonthText(6, true), QStringLiteral("闰六月"));
        QCOMPARE(LunarMonthText(10, false), QStringLiteral("十月"));
        QCOMPARE(LunarMonthText(11, false), QStringLiteral("冬月"));
        QCOMPARE(LunarMonthText(12, false), QStringLiteral("腊月"));
        // 1984 opens a cycle of sixty years. 1900 lies 84 years earlier, which is place 36 counted
        // from 0 (-84 + 120), and 2100 lies 116 later, place 56. Both places leave 6 when divided
        // by 10 and so share the first character 庚.
        QCOMPARE(LunarYearText(1984), QStringLiteral("甲子"));
        QCOMPARE(LunarYearText(1900), QStringLiteral("庚子"));
        QCOMPARE(LunarYearText(2100), QStringLiteral("庚申"));
    }

    void labels_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        // A day has one label. A festival goes before the month's name, so the first day of the
        // year reads 春节 and not 正月; a festival or a term also goes before the plain day.
        QTest::newRow("春节") << QDate(2026, 2, 17) << QStringLiteral("春节");
        QTest::newRow("春节 2027") << QDate(2027, 2, 6) << QStringLiteral("春节");
        QTest::newRow("除夕 on a 29th") << QDate(2026, 2, 16) << QStringLiteral("除夕");
        QTest::newRow("立春") << QDate(2026, 2, 4) << QStringLiteral("立春");
        QTest::newRow("清明") << QDate(2026, 4, 5) << QStringLiteral("清明");
        QTest::newRow("中秋节") << QDate(2026, 9, 25) << QStringLiteral("中秋节");
        QTest::newRow("国庆节") << QDate(2026, 10, 1) << QStringLiteral("国庆节");
        QTest::newRow("month's first day") << QDate(2026, 3, 19) << QStringLiteral("二月");
        QTest::newRow("leap month's first day") << QDate(2025, 7, 25) << QStringLiteral("闰六月");
        QTest::newRow("no festival in a leap month") << QDate(2025, 8, 1) << QStringLiteral("初八");
        QTest::newRow("plain day") << QDate(2026, 2, 21) << QStringLiteral("初五");
    }
    void labels() {
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QCOMPARE(LunarDayLabel(day), label);
        // The grid takes the month's labels at once, the same twice over (the second from those kept).
        for (int pass = 0; pass < 2; ++pass) {
            const QList<QString> month = LunarDayLabels(day.year(), day.month());
            QCOMPARE(month.size(), day.daysInMonth());
            QCOMPARE(month.at(day.day() - 1), label);
        }
    }

    // Our astronomy against the published table, every term of 1900 to 2100, in Beijing time (UTC+8).
    // Before 1929 China kept Beijing's local mean time (UTC+7:46), and the table follows it: three terms
    // within minutes after midnight by UTC+8 fall the day before by the old time. Two more differ where
    // our moment is 7 and 12 minutes before midnight, more than the method's error of well under a minute.
    void everySolarTermIsThePublishedDay() {
        const QSet<QString> knownDifferences = {
            QStringLiteral("1912 小雪"), QStringLiteral("1913 秋分"), QStringLiteral("1917 大雪"),
            QStringLiteral("1927 白露"), QStringLiteral("1928 夏至"),
        };
        const auto years = PublishedTermDays();
        QCOMPARE(years.size(), kLastSolarTermYear - kFirstSolarTermYear + 1);
        QStringList differences;
        for (const auto& [year, days] : years) {
            for (int index = 0; index < kSolarTermCount; ++index) {
                // Two terms fall in each month: indexes 0 and 1 in January, 22 and 23 in December.
                const QDate published(year, index / 2 + 1, days[index]);
                QVERIFY(published.isValid());
                if (SolarTermDate(year, index) != published) {
                    differences << QStringLiteral("%1 %2").arg(year).arg(SolarTermName(index));
                    // A difference of more than one day is an error even for a term on the known
                    // list.
                    QVERIFY2(qAbs(SolarTermDate(year, index).daysTo(published)) == 1,
                             qPrintable(differences.last()));
                }
                // The known differences lie before 1929. In those years the published day need not
                // be the day of our term, so the way back is checked from 1929 on.
                if (year >= 1929)
                    QCOMPARE(SolarTermOn(published), index);
            }
        }
        // The sets must be equal, so a known difference that disappears fails the test just as a
        // new one does.
        QCOMPARE(QSet<QString>(differences.begin(), differences.end()), knownDifferences);
    }

    void solarTermMomentsAreInOrder() {
        for (int year = kFirstSolarTermYear; year <= kLastSolarTermYear; ++year) {
            for (int index = 1; index < kSolarTermCount; ++index) {
                const double gap = SolarTermMoment(year, index) - SolarTermMoment(year, index - 1);
                // Moments are counted in days. 24 terms share about 365.24 days, 15.2 on average;
                // the gaps are shorter around January, when the Earth is nearest the Sun and moves
                // fastest, and longer around July.
                QVERIFY2(gap > 14 && gap < 16.5, qPrintable(QString::number(year)));
            }
        }
        QCOMPARE(SolarTermName(0), QStringLiteral("小寒"));
        QCOMPARE(SolarTermName(23), QStringLiteral("冬至"));
        QCOMPARE(SolarTermName(24), QString());
    }
};

// The .moc file below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestChineseCalendar)
#include "test_chinesecalendar.moc"
