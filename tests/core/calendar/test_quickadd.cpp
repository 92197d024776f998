/*
 * Checks how a typed line such as “明天下午3点开会” becomes a reminder, and follows that reminder until
 * it is stored and fires. ReadQuickAdd takes the line and an explicit current time, and returns an
 * outcome, a message and a reminder; QuickAddSummary, QuickAddDays and SaveQuickAdd then work from
 * that reminder. Because the time is passed in, the expected dates don't depend on the day the
 * tests run. Tests that save a reminder, or whose dates rest on the official arrangements, open a
 * database through TestServices first.
 */
#include "app/Scheduler.h"
#include "calendar/ChineseCalendar.h"
#include "calendar/QuickAdd.h"
#include "reminders/RemindCodes.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/OfficialDays.h"

#include "Fakes.h"
#include "FakesRemind.h"

#include <QtTest>

#include <optional>

using Outcome = QuickAddReading::Outcome;

namespace {
// Seconds are required here and not accepted by Minute. A string that does not fit the pattern
// gives an invalid QDateTime without any error, so a typing slip shows up just as a failed
// comparison.
QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
// Expected moments are written to the minute, so their seconds are zero. Compared with a current
// time of 10:20:30, this also checks that a reading drops the seconds.
QDateTime Minute(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Lets the tables name a repetition in words, and a failed comparison print them. There is no
// default branch, so compilers that check enum switches can point out a new value that lacks a
// name.
QString RepeatName(QuickRepeat repeat) {
    switch (repeat) {
    case QuickRepeat::Once:
        return QStringLiteral("once");
    case QuickRepeat::Daily:
        return QStringLiteral("daily");
    case QuickRepeat::Weekly:
        return QStringLiteral("weekly");
    case QuickRepeat::Monthly:
        return QStringLiteral("monthly");
    case QuickRepeat::Yearly:
        return QStringLiteral("yearly");
    case QuickRepeat::Workdays:
        return QStringLiteral("workdays");
    case QuickRepeat::LunarYearly:
        return QStringLiteral("lunar-yearly");
    }
    // Reached by a value without a case; the empty name matches no row of the table.
    return QString();
}

// The "now"s of the table: a Wednesday morning in March, a Saturday night at a month's end, the last
// minutes of a year, a day in 2025's leap sixth lunar month (闰六月), the day before a leap day.
const char* const kWednesday = "2026-03-18 10:20:30";
// The next month is shorter and has no 31st, which separates phrases that fall back to its last
// day from those that move on to a later month.
const char* const kMonthEnd = "2026-01-31 22:45:00";
// Ten minutes before midnight, so a short span crosses day, month and year at once.
const char* const kYearEnd = "2026-12-31 23:50:00";
// The ordinary sixth month is already over on this day, so 六月 and 闰六月 lead to different years.
const char* const kLeapMonth = "2025-07-30 09:00:00";
const char* const kLeapDay = "2028-02-28 10:00:00";
} // namespace

// A slot ending in _data fills a table, and QTest runs the slot without the suffix once for each
// of its rows.
class TestQuickAdd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The text column follows one rule: what is left after the day, time and repetition are taken
    // out, or the whole line when nothing is left. So “明天开会” gives 开会, while “明天” keeps 明天.
    void readsAPhrase_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("text");
        // Values are streamed in the order of the columns above. The row name holds both the
        // current time and the phrase, since the same phrase appears under several times with
        // different results.
        const auto row = [](const char* now, const char* line, const char* moment, const char* repeat,
                            const char* text) {
            QTest::addRow("%s | %s", now, line) << At(now) << QString::fromUtf8(line) << Minute(moment)
                                                << QString::fromLatin1(repeat) << QString::fromUtf8(text);
        };
        // The phrases a user types most.
        row(kWednesday, "明天下午3点开会", "2026-03-19 15:00", "once", "开会");
        row(kWednesday, "后天上午十点", "2026-03-20 10:00", "once", "后天上午十点");
        row(kWednesday, "周五下午两点半", "2026-03-20 14:30", "once", "周五下午两点半");
        row(kWednesday, "下周一9点", "2026-03-23 09:00", "once", "下周一9点");
        row(kWednesday, "今晚8点", "2026-03-18 20:00", "once", "今晚8点");
        // A span counted in days keeps the clock time, 10:20, where a named day without a time
        // gets 09:00.
        row(kWednesday, "3天后", "2026-03-21 10:20", "once", "3天后");
        row(kWednesday, "半小时后", "2026-03-18 10:50", "once", "半小时后");
        row(kWednesday, "10分钟后", "2026-03-18 10:30", "once", "10分钟后");
        row(kWednesday, "下午三点一刻", "2026-03-18 15:15", "once", "下午三点一刻");
        // 08:00 has passed at 10:20, so the series begins tomorrow.
        row(kWednesday, "每天8点", "2026-03-19 08:00", "daily", "每天8点");
        row(kWednesday, "每周一早上9点例会", "2026-03-23 09:00", "weekly", "例会");
        row(kWednesday, "每月1号", "2026-04-01 09:00", "monthly", "每月1号");
        row(kWednesday, "每年3月12日", "2027-03-12 09:00", "yearly", "每年3月12日");
        row(kWednesday, "工作日早上8点半", "2026-03-19 08:30", "workdays", "工作日早上8点半");
        row(kWednesday, "下个月5号", "2026-04-05 09:00", "once", "下个月5号");
        row(kWednesday, "农历八月十五", "2026-09-25 09:00", "once", "农历八月十五");
        row(kWednesday, "大年三十", "2027-02-05 09:00", "once", "大年三十");
        // Days.
        row(kWednesday, "今天上午9点", "2026-03-18 09:00", "once", "今天上午9点");
        row(kWednesday, "明天", "2026-03-19 09:00", "once", "明天");
        row(kWednesday, "明天开会", "2026-03-19 09:00", "once", "开会");
        row(kWednesday, "大后天交房租", "2026-03-21 09:00", "once", "交房租");
        // 下午 without an hour stands for 15:00, and a past day is accepted as it was written.
        row(kWednesday, "昨天下午", "2026-03-17 15:00", "once", "昨天下午");
        // Today is Wednesday, but the default 09:00 is over, so the reading goes to next week. In
        // the row below 20:00 is still ahead, and it stays today.
        row(kWednesday, "周三", "2026-03-25 09:00", "once", "周三");
        row(kWednesday, "周三晚上", "2026-03-18 20:00", "once", "周三晚上");
        row(kWednesday, "星期天去爬山", "2026-03-22 09:00", "once", "去爬山");
        row(kWednesday, "礼拜六", "2026-03-21 09:00", "once", "礼拜六");
        row(kWednesday, "周5", "2026-03-20 09:00", "once", "周5");
        // 这周 fixes the week, so Monday the 16th is kept although it is past.
        row(kWednesday, "这周一", "2026-03-16 09:00", "once", "这周一");
        // Two weeks after the Friday of this week: 20 March plus 14 days is 3 April.
        row(kWednesday, "下下周五", "2026-04-03 09:00", "once", "下下周五");
        row(kWednesday, "下星期二", "2026-03-24 09:00", "once", "下星期二");
        // With no weekday given, it is the same weekday one week on.
        row(kWednesday, "下周", "2026-03-25 09:00", "once", "下周");
        row(kWednesday, "3月20日", "2026-03-20 09:00", "once", "3月20日");
        row(kWednesday, "3月12日", "2027-03-12 09:00", "once", "3月12日");
        row(kWednesday, "3月20号下午4点看牙", "2026-03-20 16:00", "once", "看牙");
        row(kWednesday, "2027年1月1日", "2027-01-01 09:00", "once", "2027年1月1日");
        row(kWednesday, "二〇二七年五月一日", "2027-05-01 09:00", "once", "二〇二七年五月一日");
        row(kWednesday, "明年3月1日", "2027-03-01 09:00", "once", "明年3月1日");
        row(kWednesday, "12月25日晚上7点聚餐", "2026-12-25 19:00", "once", "聚餐");
        row(kWednesday, "20号", "2026-03-20 09:00", "once", "20号");
        // The 18th is today with 09:00 already over, so the next 18th is in April; the 20th and
        // 31st are still ahead in March.
        row(kWednesday, "18号", "2026-04-18 09:00", "once", "18号");
        row(kWednesday, "31号", "2026-03-31 09:00", "once", "31号");
        row(kWednesday, "下个月", "2026-04-18 09:00", "once", "下个月");
        // Times of day.
        row(kWednesday, "15:30交报告", "2026-03-18 15:30", "once", "交报告");
        // The full-width colon works like the plain one, and the space before the text is not
        // kept.
        row(kWednesday, "15：30 交报告", "2026-03-18 15:30", "once", "交报告");
        // A bare 3 is taken as 15:00, the one still ahead today. A bare 8, further down, stays a
        // morning hour and moves to tomorrow instead of becoming 20:00.
        row(kWednesday, "3点", "2026-03-18 15:00", "once", "3点");
        // 凌晨 rules out the afternoon, so the next 03:00 is tomorrow's.
        row(kWednesday, "凌晨3点", "2026-03-19 03:00", "once", "凌晨3点");
        row(kWednesday, "明天凌晨3点", "2026-03-19 03:00", "once", "明天凌晨3点");
        // Midnight at the end of this evening, hence 00:00 under tomorrow's date.
        row(kWednesday, "晚上12点", "2026-03-19 00:00", "once", "晚上12点");
        row(kWednesday, "中午12点吃饭", "2026-03-18 12:00", "once", "吃饭");
        // 中午 reaches past twelve, so 1 is 13:00 and not 01:00.
        row(kWednesday, "中午1点", "2026-03-18 13:00", "once", "中午1点");
        row(kWednesday, "8点", "2026-03-19 08:00", "once", "8点");
        row(kWednesday, "十一点", "2026-03-18 11:00", "once", "十一点");
        row(kWednesday, "8点30分", "2026-03-19 08:30", "once", "8点30分");
        row(kWednesday, "八点零五", "2026-03-19 08:05", "once", "八点零五");
        row(kWednesday, "9点三刻", "2026-03-19 09:45", "once", "9点三刻");
        row(kWednesday, "十点半", "2026-03-18 10:30", "once", "十点半");
        row(kWednesday, "明天14时", "2026-03-19 14:00", "once", "明天14时");
        row(kWednesday, "傍晚", "2026-03-18 18:00", "once", "傍晚");
        // Spans.
        row(kWednesday, "2小时后", "2026-03-18 12:20", "once", "2小时后");
        // One and a half hours: 10:20 plus 90 minutes is 11:50.
        row(kWednesday, "1个半小时后", "2026-03-18 11:50", "once", "1个半小时后");
        row(kWednesday, "一刻钟后", "2026-03-18 10:35", "once", "一刻钟后");
        row(kWednesday, "两个小时后关火", "2026-03-18 12:20", "once", "关火");
        row(kWednesday, "45分钟以后", "2026-03-18 11:05", "once", "45分钟以后");
        row(kWednesday, "3个星期后", "2026-04-08 10:20", "once", "3个星期后");
        row(kWednesday, "2个月后", "2026-05-18 10:20", "once", "2个月后");
        row(kWednesday, "1年后", "2027-03-18 10:20", "once", "1年后");
        // A time given after the span replaces the clock time that the span alone would keep.
        row(kWednesday, "3天后下午2点", "2026-03-21 14:00", "once", "3天后下午2点");
        // Repetitions.
        row(kWednesday, "每天早上7点起床", "2026-03-19 07:00", "daily", "起床");
        // 21:00 is still ahead, so this daily series begins today.
        row(kWednesday, "每晚9点", "2026-03-18 21:00", "daily", "每晚9点");
        row(kWednesday, "每周五下午4点周会", "2026-03-20 16:00", "weekly", "周会");
        row(kWednesday, "每个工作日下午5点半", "2026-03-18 17:30", "workdays", "每个工作日下午5点半");
        row(kWednesday, "每月31号", "2026-03-31 09:00", "monthly", "每月31号");
        // 每年 together with a lunar date repeats by the lunar calendar; the same date without 每年 is
        // read as once.
        row(kWednesday, "每年农历八月十五", "2026-09-25 09:00", "lunar-yearly", "每年农历八月十五");
        // The leading 提醒我 is dropped from the text, as is the joining 的 in the next row.
        row(kWednesday, "提醒我明天下午3点开会", "2026-03-19 15:00", "once", "开会");
        row(kWednesday, "明天下午3点的会议", "2026-03-19 15:00", "once", "会议");
        // The emoji is a surrogate pair in UTF-16 and has to come through whole.
        row(kWednesday, "明天🎉聚会", "2026-03-19 09:00", "once", "🎉聚会");
        // Lunar dates and festivals.
        row(kWednesday, "中秋节", "2026-09-25 09:00", "once", "中秋节");
        row(kWednesday, "端午节", "2026-06-19 09:00", "once", "端午节");
        // The 正月十五 of 2026 is already past in the middle of March, so the reading is in 2027.
        row(kWednesday, "正月十五", "2027-02-20 09:00", "once", "正月十五");
        row(kWednesday, "除夕晚上8点", "2027-02-05 20:00", "once", "除夕晚上8点");
        // A month's end on a Saturday night.
        row(kMonthEnd, "明天下午3点", "2026-02-01 15:00", "once", "明天下午3点");
        // Today's 09:00 is over and February has no 31st, so the first date is in March, not on a
        // shortened day in February.
        row(kMonthEnd, "每月31号", "2026-03-31 09:00", "monthly", "每月31号");
        row(kMonthEnd, "31号", "2026-03-31 09:00", "once", "31号");
        row(kMonthEnd, "下个月5号", "2026-02-05 09:00", "once", "下个月5号");
        // Without a day number the same day is wanted, and the 31st is shortened to 28 February.
        row(kMonthEnd, "下个月", "2026-02-28 09:00", "once", "下个月");
        row(kMonthEnd, "工作日8点", "2026-02-02 08:00", "workdays", "工作日8点");
        row(kMonthEnd, "周一", "2026-02-02 09:00", "once", "周一");
        // Weeks begin on Monday, so from Saturday the Monday two days ahead already belongs to
        // next week, and 周一 and 下周一 agree.
        row(kMonthEnd, "下周一", "2026-02-02 09:00", "once", "下周一");
        row(kMonthEnd, "今晚11点", "2026-01-31 23:00", "once", "今晚11点");
        row(kMonthEnd, "2小时后", "2026-02-01 00:45", "once", "2小时后");
        // Without a year, the search goes on to the next year that has this date.
        row(kMonthEnd, "2月29日", "2028-02-29 09:00", "once", "2月29日");
        row(kMonthEnd, "每年2月29日", "2028-02-29 09:00", "yearly", "每年2月29日");
        row(kMonthEnd, "大年三十", "2026-02-16 09:00", "once", "大年三十");
        row(kMonthEnd, "正月初一", "2026-02-17 09:00", "once", "正月初一");
        // The last minutes of a year.
        row(kYearEnd, "明天", "2027-01-01 09:00", "once", "明天");
        row(kYearEnd, "10分钟后", "2027-01-01 00:00", "once", "10分钟后");
        row(kYearEnd, "1月1日", "2027-01-01 09:00", "once", "1月1日");
        row(kYearEnd, "每天8点", "2027-01-01 08:00", "daily", "每天8点");
        row(kYearEnd, "下周一", "2027-01-04 09:00", "once", "下周一");
        // 09:00 is over on this very day, so the date moves a whole year. Two rows down 23:55 is
        // still five minutes ahead and stays in 2026.
        row(kYearEnd, "12月31日", "2027-12-31 09:00", "once", "12月31日");
        row(kYearEnd, "下个月5号", "2027-01-05 09:00", "once", "下个月5号");
        row(kYearEnd, "每年12月31日晚上11点55分", "2026-12-31 23:55", "yearly", "每年12月31日晚上11点55分");
        row(kYearEnd, "晚上12点", "2027-01-01 00:00", "once", "晚上12点");
        row(kYearEnd, "大年三十", "2027-02-05 09:00", "once", "大年三十");
        // Inside a leap month.
        row(kLeapMonth, "农历闰六月十五", "2025-08-08 09:00", "once", "农历闰六月十五");
        row(kLeapMonth, "农历七月初七", "2025-08-29 09:00", "once", "农历七月初七");
        row(kLeapMonth, "中秋", "2025-10-06 09:00", "once", "中秋");
        // 六月 without 闰 means the ordinary month, which ended before the leap month began, so the
        // next one is in 2026.
        row(kLeapMonth, "农历六月十五", "2026-07-28 09:00", "once", "农历六月十五");
        row(kLeapMonth, "每年农历六月十五", "2026-07-28 09:00", "lunar-yearly", "每年农历六月十五");
        // The day before a leap day.
        row(kLeapDay, "明天", "2028-02-29 09:00", "once", "明天");
        row(kLeapDay, "2月29日", "2028-02-29 09:00", "once", "2月29日");
        row(kLeapDay, "29号", "2028-02-29 09:00", "once", "29号");
        // February has 29 days even in this leap year, so the 30th is looked for in March.
        row(kLeapDay, "30号", "2028-03-30 09:00", "once", "30号");
        // 28 February plus three days passes through the 29th and ends on 2 March.
        row(kLeapDay, "3天后", "2028-03-02 10:00", "once", "3天后");
    }
    void readsAPhrase() {
        QFETCH(QDateTime, now);
        QFETCH(QString, line);
        QFETCH(QDateTime, moment);
        QFETCH(QString, repeat);
        QFETCH(QString, text);
        // The workday rule reads the official arrangements from the store.
        std::optional<TestServices> services;
        // The optional is declared outside this block so that the database stays open while the
        // line is read; rows without workdays skip opening one.
        if (repeat == QLatin1String("workdays")) {
            services.emplace();
            QVERIFY(services->OpenDatabase());
        }
        const QuickAddReading reading = ReadQuickAdd(line, now);
        // Compared first, so that a phrase that is refused unexpectedly prints its reason and not
        // just an outcome number.
        QCOMPARE(reading.message, QString());
        QCOMPARE(int(reading.outcome), int(Outcome::Understood));
        QCOMPARE(reading.reminder.moment, moment);
        QCOMPARE(RepeatName(reading.reminder.repeat), repeat);
        QCOMPARE(reading.reminder.text, text);
    }

    // Two outcomes are kept apart: Refused comes with a message for the user, NotUnderstood with
    // an empty one. The messages are compared whole, so a change of wording has to be made here as
    // well.
    void refusesWhatCannotBe_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const int refused = int(Outcome::Refused);
        const int unread = int(Outcome::NotUnderstood);
        QTest::newRow("empty") << QString() << refused
                               << QStringLiteral("请输入要添加的提醒，例如“明天下午3点开会”。");
        // Holds a tab and a full-width space besides plain ones, and is treated like an empty
        // line.
        QTest::newRow("only spaces") << QStringLiteral(" \t　 ") << refused
                                     << QStringLiteral("请输入要添加的提醒，例如“明天下午3点开会”。");
        // 2 + 9998 characters. The limit of 200 for the line applies before the limit of 100 for
        // the reminder's text, and so a different message appears.
        QTest::newRow("10,000 characters")
            << (QStringLiteral("明天") + QString(9998, QLatin1Char('x'))) << refused
            << QStringLiteral(
                   "这段文字有 10000 个字，快速添加最多读 200 个字。较长的提醒请在提醒编辑器里填写。");
        // The line has 152 characters and passes the first limit; 明天 is taken out, which leaves
        // 150 for the text.
        QTest::newRow("text longer than a reminder takes")
            << (QStringLiteral("明天") + QString(150, u'会')) << refused
            << QStringLiteral("提醒文字有 150 个字，最多 100 个字。");
        // No day or time is found, so the whole line counts as text: 2 + 120 = 122. The length is
        // reported in preference to NotUnderstood.
        QTest::newRow("unread and longer than the editor holds")
            << (QStringLiteral("开会") + QString(120, u'会')) << refused
            << QStringLiteral("提醒文字有 122 个字，最多 100 个字。");
        // The emoji takes two UTF-16 units but counts as one character: 120 + 1 = 121.
        QTest::newRow("emoji count once")
            << (QStringLiteral("明天") + QString(120, u'会') + QStringLiteral("🎉")) << refused
            << QStringLiteral("提醒文字有 121 个字，最多 100 个字。");
        QTest::newRow("2月30日") << QStringLiteral("2月30日开会") << refused
                                 << QStringLiteral("2月30日不存在。");
        QTest::newRow("13月1日") << QStringLiteral("13月1日") << refused << QStringLiteral("13月1日不存在。");
        // A year that is written out fixes the date, so it is refused; the same day without a year
        // moves on to 2028.
        QTest::newRow("2025年2月29日")
            << QStringLiteral("2025年2月29日") << refused << QStringLiteral("2025年2月29日不存在。");
        QTest::newRow("25点") << QStringLiteral("明天25点") << refused
                              << QStringLiteral("没有25点这个时间。");
        QTest::newRow("8点61分") << QStringLiteral("8点61分") << refused
                                 << QStringLiteral("没有8点61分这个时间。");
        // Next month is April when read from 18 March, and a day asked for by number is not
        // shortened to the 30th.
        QTest::newRow("下个月31号") << QStringLiteral("下个月31号") << refused
                                    << QStringLiteral("下个月没有31号（4月只有 30 天）。");
        QTest::newRow("32号") << QStringLiteral("32号") << refused << QStringLiteral("一个月里没有32号。");
        QTest::newRow("123号") << QStringLiteral("123号") << refused << QStringLiteral("一个月里没有123号。");
        // The message gives the lunar month and day as digits, 初一 becoming 1.
        QTest::newRow("农历十三月") << QStringLiteral("农历十三月初一") << refused
                                    << QStringLiteral("农历没有13月1日。");
        QTest::newRow("no day or time") << QStringLiteral("开会") << unread << QString();
        QTest::newRow("emoji only") << QStringLiteral("🎉🎂") << unread << QString();
        // A number needs a word of time behind it; 3本 is a count.
        QTest::newRow("a count, not a time") << QStringLiteral("买3本书") << unread << QString();
        QTest::newRow("周报 is no weekday") << QStringLiteral("写周报") << unread << QString();
        // Two days, two times, or a span with a day contradict each other, and none of them is
        // picked over the other.
        QTest::newRow("two days") << QStringLiteral("明天后天") << unread << QString();
        QTest::newRow("two times") << QStringLiteral("3点4点") << unread << QString();
        QTest::newRow("a span and a day") << QStringLiteral("明天半小时后") << unread << QString();
    }
    // Every row is read from the same Wednesday, which matters where the message names the
    // following month.
    void refusesWhatCannotBe() {
        QFETCH(QString, line);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        const QuickAddReading reading = ReadQuickAdd(line, At(kWednesday));
        QCOMPARE(int(reading.outcome), outcome);
        QCOMPARE(reading.message, message);
    }

    // Near days appear as 今天 or 明天, later ones as a date with the weekday, and the year is added
    // when it is not the current one. Series also state their length: 30 for daily and workdays,
    // 10 for yearly. No database is opened for these rows, and the workday one falls on a plain
    // Thursday.
    void summarySaysWhatWasUnderstood_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summary");
        QTest::newRow("tomorrow") << QStringLiteral("明天下午3点开会")
                                  << QStringLiteral("明天 15:00 开会 · 执行一次");
        QTest::newRow("today") << QStringLiteral("今晚8点看球")
                               << QStringLiteral("今天 20:00 看球 · 执行一次");
        QTest::newRow("a later day") << QStringLiteral("12月25日晚上7点聚餐")
                                     << QStringLiteral("12月25日 周五 19:00 聚餐 · 执行一次");
        QTest::newRow("next year") << QStringLiteral("每年3月12日植树")
                                   << QStringLiteral("2027年3月12日 周五 09:00 植树 · 每年执行，共 10 次");
        QTest::newRow("daily") << QStringLiteral("每天8点吃药")
                               << QStringLiteral("明天 08:00 吃药 · 每天执行，共 30 次");
        QTest::newRow("workdays") << QStringLiteral("工作日早上8点半打卡")
                                  << QStringLiteral("明天 08:30 打卡 · 工作日执行，共 30 次");
        // A lunar date is shown in brackets behind the Gregorian one.
        QTest::newRow("lunar") << QStringLiteral("农历八月十五赏月")
                               << QStringLiteral("9月25日 周五（农历八月十五） 09:00 赏月 · 执行一次");
    }
    void summarySaysWhatWasUnderstood() {
        QFETCH(QString, line);
        QFETCH(QString, summary);
        const QuickAddReading reading = ReadQuickAdd(line, At(kWednesday));
        QCOMPARE(int(reading.outcome), int(Outcome::Understood));
        // The summary gets today's date separately, since 今天 and 明天 depend on when it is shown and
        // not on the reminder.
        QCOMPARE(QuickAddSummary(reading.reminder, At(kWednesday).date()), summary);
    }

    // 春节 2026: off from Sunday 15 to Monday 23 February, Saturdays 14 and 28 worked. "工作日" is the
    // editor's "工作日执行", so its first day and its series follow the arrangements.
    void workdaysFollowTheOfficialArrangements_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("Friday evening: the make-up Saturday")
            << At("2026-02-13 20:00:00") << QStringLiteral("工作日早上8点半") << Minute("2026-02-14 08:30");
        // At 07:00 the 17:30 of the same day is still ahead, so the make-up Saturday itself is the
        // first day.
        QTest::newRow("the make-up Saturday itself")
            << At("2026-02-14 07:00:00") << QStringLiteral("每个工作日下午5点半")
            << Minute("2026-02-14 17:30");
        // 08:30 has passed by half an hour, and the nine days after the 14th are all off, which
        // leads to the 24th.
        QTest::newRow("after the make-up Saturday: past the holiday week")
            << At("2026-02-14 09:00:00") << QStringLiteral("工作日早上8点半") << Minute("2026-02-24 08:30");
        QTest::newRow("in the holiday week")
            << At("2026-02-18 10:00:00") << QStringLiteral("工作日9点") << Minute("2026-02-24 09:00");
        QTest::newRow("an ordinary Saturday")
            << At("2026-03-07 10:00:00") << QStringLiteral("工作日8点") << Minute("2026-03-09 08:00");
        // Sunday 4 January is worked in the arrangements, so the reading does not wait for Monday.
        QTest::newRow("a make-up Sunday")
            << At("2026-01-03 12:00:00") << QStringLiteral("工作日8点") << Minute("2026-01-04 08:00");
    }
    void workdaysFollowTheOfficialArrangements() {
        QFETCH(QDateTime, now);
        QFETCH(QString, line);
        QFETCH(QDateTime, moment);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QuickAddReading reading = ReadQuickAdd(line, now);
        QCOMPARE(int(reading.outcome), int(Outcome::Understood));
        QCOMPARE(RepeatName(reading.reminder.repeat), QStringLiteral("workdays"));
        QCOMPARE(reading.reminder.moment, moment);
        QString error;
        const QList<QDate> days = QuickAddDays(reading.reminder, &error);
        QVERIFY2(!days.isEmpty(), qPrintable(error));
        QCOMPARE(days.size(), 30);
        QCOMPARE(days.constFirst(), moment.date());
        // The preview's days and the rule in the store must be the same list, not merely agree on
        // the first day.
        QCOMPARE(days, WorkdaysFrom(moment.date(), 30));
    }

    void aWorkdaySeriesGoesOverTheHolidayWeek() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QuickAddReading reading = ReadQuickAdd(QStringLiteral("工作日8点"), At(kMonthEnd));
        const QList<QDate> days = QuickAddDays(reading.reminder);
        QCOMPARE(days.size(), 30);
        // 31 January is a Saturday and 1 February a plain Sunday.
        QCOMPARE(days.first(), QDate(2026, 2, 2));
        QCOMPARE(days.at(4), QDate(2026, 2, 6));
        QCOMPARE(days.at(5), QDate(2026, 2, 9));   // over the weekend
        QCOMPARE(days.at(10), QDate(2026, 2, 14)); // the make-up Saturday
        QCOMPARE(days.at(11), QDate(2026, 2, 24)); // over the nine days off
        QCOMPARE(days.at(15), QDate(2026, 2, 28));
        // Indexes 16 to 20 are 2 to 6 March, 21 to 25 are 9 to 13 March, and 26 to 29 are 16 to 19
        // March.
        QCOMPARE(days.last(), QDate(2026, 3, 19));
        // The preview names the editor's kind and the series' count.
        QCOMPARE(QuickAddSummary(reading.reminder, At(kMonthEnd).date()),
                 QStringLiteral("后天 08:00 工作日8点 · 工作日执行，共 30 次"));
    }

    // Saved from quick add on the Friday before 春节, the reminder fires on the make-up Saturdays and the
    // workdays between them, and on none of the days off.
    void aWorkdayReminderFiresOnTheMakeUpSaturdayNotOnTheHolidays() {
        TestServices services;
        RemindFakes fakes;
        QVERIFY(services.OpenDatabase());
        const QDateTime friday = At("2026-02-13 20:00:00");
        // The fake clock is set to the same Friday that is passed to ReadQuickAdd, so saving and
        // reading share one present.
        services.clock.now = friday;
        const QuickAddReading reading = ReadQuickAdd(QStringLiteral("工作日早上8点半打卡"), friday);
        QCOMPARE(int(reading.outcome), int(Outcome::Understood));
        QCOMPARE(QuickAddSummary(reading.reminder, friday.date()),
                 QStringLiteral("明天 08:30 打卡 · 工作日执行，共 30 次"));
        QString error;
        const QString id = SaveQuickAdd(reading.reminder, &error);
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        const std::optional<cReminds> stored = clsRemind().GetByID(id);
        // GetByID gives the one row with this ID, not the 30 of its series, and Item counts from
        // 1.
        QVERIFY(stored && stored->Count() == 1);
        QCOMPARE(stored->Item(1)->RemindType, MakeRemindType(QChar(RemindKind::Workday), 30));

        QList<QDate> fired;
        for (QDate day(2026, 2, 14); day <= QDate(2026, 3, 1); day = day.addDays(1)) {
            // Today's list and the last tick are global. Clearing both makes each day start like a
            // fresh run, without reminders or times left from the day before.
            ClearTodayReminds();
            gLastTick = QDateTime();
            // The clock has to stand on the new day before LoadTodayReminds, which picks the
            // reminders of the current day.
            services.clock.now = QDateTime(day, QTime(8, 29, 57));
            QVERIFY(LoadTodayReminds());
            // The fake UI keeps adding to its list over all the days, so just the entries from
            // this index on belong to this one.
            const qsizetype before = fakes.ui.shown.size();
            // The ticks lie on both sides of 08:30:00. If a reminder fired at two of them, its day
            // would appear twice in fired and the final comparison would fail.
            for (const QTime& tick : {QTime(8, 29, 57), QTime(8, 30, 0), QTime(8, 30, 3)}) {
                services.clock.now = QDateTime(day, tick);
                OnRemindTimer();
            }
            for (qsizetype i = before; i < fakes.ui.shown.size(); ++i) {
                QCOMPARE(fakes.ui.shown.at(i)->RemindText, QStringLiteral("打卡"));
                fired.append(day);
            }
        }
        // Leaves the globals empty for the tests that run after this one.
        ClearTodayReminds();
        gLastTick = QDateTime();
        QCOMPARE(fired, (QList<QDate>{QDate(2026, 2, 14), QDate(2026, 2, 24), QDate(2026, 2, 25),
                                      QDate(2026, 2, 26), QDate(2026, 2, 27), QDate(2026, 2, 28)}));
    }

    // Each date is worked out from the 31st, not from the date before it: April is shortened to
    // the 30th, yet May is back at the 31st. The twelfth date is shortened to 28 February 2027.
    void aMonthlySeriesKeepsToItsDay() {
        const QuickAddReading reading = ReadQuickAdd(QStringLiteral("每月31号交房租"), At(kMonthEnd));
        const QList<QDate> days = QuickAddDays(reading.reminder);
        QCOMPARE(days.size(), 12);
        QCOMPARE(days.at(0), QDate(2026, 3, 31));
        QCOMPARE(days.at(1), QDate(2026, 4, 30));
        QCOMPARE(days.at(2), QDate(2026, 5, 31));
        QCOMPARE(days.at(11), QDate(2027, 2, 28));
    }

    // The Gregorian dates shift from year to year, 25 September and then 15 September, so each day
    // is converted back and compared as a lunar date.
    void aLunarSeriesFollowsTheLunarYear() {
        const QuickAddReading reading = ReadQuickAdd(QStringLiteral("每年农历八月十五"), At(kWednesday));
        const QList<QDate> days = QuickAddDays(reading.reminder);
        QCOMPARE(days.size(), 10);
        QCOMPARE(days.at(0), QDate(2026, 9, 25));
        QCOMPARE(days.at(1), QDate(2027, 9, 15));
        for (const QDate& day : days) {
            const std::optional<LunarDate> lunar = LunarDateOf(day);
            QVERIFY(lunar);
            QCOMPARE(lunar->month, 8);
            QCOMPARE(lunar->day, 15);
        }
        // 除夕 every year, on 腊月廿九 where 腊月 is short.
        const QuickAddReading eve = ReadQuickAdd(QStringLiteral("每年除夕"), At(kWednesday));
        // The eve has no fixed day number, so it is checked through the day after it, which must
        // be the first day of the first month in the next lunar year.
        for (const QDate& day : QuickAddDays(eve.reminder))
            QCOMPARE(day.addDays(1), GregorianOf(LunarDate{LunarDateOf(day)->year + 1, 1, 1, false}));
    }

    void savedAsTheEditorSavesANewReminder() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QuickAddReading once = ReadQuickAdd(QStringLiteral("明天下午3点开会"), At(kWednesday));
        QString error;
        const QString id = SaveQuickAdd(once.reminder, &error);
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        const std::optional<cReminds> stored = clsRemind().GetByID(id);
        QVERIFY(stored && stored->Count() == 1);
        const cRemind& remind = *stored->Item(1);
        QCOMPARE(remind.RemindText, QStringLiteral("开会"));
        QCOMPARE(remind.RemindDate.Date(), QDate(2026, 3, 19));
        QCOMPARE(remind.RemindTime.Time(), QTime(15, 0));
        // A reminder that runs once has a space where a series has its kind letter, and it belongs
        // to no group.
        QCOMPARE(remind.RemindType.at(0), QLatin1Char(' '));
        QVERIFY(remind.GroupID.isEmpty());
        // Written as qint16 because QCOMPARE needs the same type on both sides.
        QCOMPARE(remind.IsShowForm, qint16(1));

        const QuickAddReading workdays = ReadQuickAdd(QStringLiteral("工作日8点打卡"), At(kMonthEnd));
        const QString first = SaveQuickAdd(workdays.reminder, &error);
        QVERIFY2(!first.isEmpty(), qPrintable(error));
        // 4 February is a Wednesday; the period is the whole week around it, so the days before it
        // are expected as well.
        const std::optional<cReminds> week = clsRemind().GetTheseRemind(QDate(2026, 2, 4), PeriodKind::Week);
        QVERIFY(week);
        QList<QDate> days;
        for (int i = 1; i <= week->Count(); ++i) {
            // The period query is not limited to one series, so the rows are picked by the group's
            // ID.
            if (week->Item(i)->GroupID == first)
                days.append(week->Item(i)->RemindDate.Date());
        }
        // Sorted here so that the comparison does not depend on the order in which the query
        // returns the rows.
        std::sort(days.begin(), days.end());
        QCOMPARE(days, (QList<QDate>{QDate(2026, 2, 2), QDate(2026, 2, 3), QDate(2026, 2, 4),
                                     QDate(2026, 2, 5), QDate(2026, 2, 6)}));
        // The kind letter G and the count 30 in three digits, the same form the editor's types
        // have.
        QCOMPARE(clsRemind().GetByID(first)->Item(1)->RemindType, QStringLiteral("G030"));
    }
};

// The test needs an event-loop application but no window system, as the UI is replaced by fakes.
QTEST_GUILESS_MAIN(TestQuickAdd)
#include "test_quickadd.moc"
