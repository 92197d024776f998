#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Quick add: a reminder from one line of plain Chinese ("明天下午3点开会", "每周一早上9点例会",
// "农历八月十五"). The rules are our own and read the line once from left to right: what is a day, a time
// of day, a span ("3天后", "半小时后") or a repetition ("每天", "工作日") is taken out, and what is left is
// the reminder's text.
//
// Readings a user may not expect, each shown in the preview before anything is saved:
// - an hour from 1 to 5 without 上午/凌晨 is in the afternoon ("3点" is 15:00); 6 to 12 are as said;
// - a day without a time of day is at 09:00; 早上, 上午, 中午, 下午, 晚上 alone at 08:00, 09:00, 12:00,
//   15:00, 20:00; a span of days ("3天后") keeps the present time of day;
// - a day or weekday without more is the next one still ahead ("周五" on a Friday evening is next Friday);
//   "下周一" is the Monday of the next week, weeks beginning on Monday;
// - a day of the month or of the year that the coming month or year lacks ("31号", "2月29日") is the next
//   one that has it; a monthly series keeps to its day and falls on the last day of shorter months;
// - "工作日" is the editor's "工作日执行": Monday to Friday without the official days off, with the make-up
//   workdays (调休), by the stored arrangements; the series begins on the first such day;
// - when nothing is left for the text, the whole line is the text.

enum class QuickRepeat {
    Once,
    Daily,
    Weekly,
    Monthly,
    Yearly,
    Workdays,    // the official workdays, stored as a "工作日执行" series
    LunarYearly, // on the same lunar date every year
};

struct QuickAdd {
    QDateTime moment; // the first time it fires, to the minute
    QuickRepeat repeat = QuickRepeat::Once;
    QString text;
    // LunarYearly: the lunar month and day the series keeps to.
    int lunarMonth = 0;
    int lunarDay = 0;
};

struct QuickAddReading {
    enum class Outcome {
        Understood,    // `reminder` holds it
        NotUnderstood, // no day, time or repetition in it: the editor takes the line as its text
        Refused, // it names something that cannot be (2月30日, 25点) or is too long: `message` says so
    };
    Outcome outcome = Outcome::NotUnderstood;
    QuickAdd reminder;
    QString message;
};

// The longest line read and the longest text a reminder takes (as the editor and the pop-ups allow).
inline constexpr int kQuickAddMaxLine = 200;
inline constexpr int kQuickAddMaxText = 100;

// Reads `line` at the moment `now` (local time).
QuickAddReading ReadQuickAdd(const QString& line, const QDateTime& now);

// What the preview shows: "明天 15:00 开会 · 执行一次", "12月25日 周五 09:00 圣诞 · 每年执行，共 10 次".
// Days near `today` are named (今天, 明天, 后天), others by date, with the year when it is not today's.
QString QuickAddSummary(const QuickAdd& reminder, const QDate& today);

// The days of the rows a reminder is stored as: one for Once, else its series (as many rows as the editor
// gives that kind by default; 30 workdays by the stored arrangements; 10 lunar years). Empty with the
// reason when the arrangements of a workday series cannot be read.
QList<QDate> QuickAddDays(const QuickAdd& reminder, QString* error = nullptr);

// Stores the reminder as the editor stores a new one with its default alert (the plain pop-up, no sound,
// no action). Returns the first RemindID, or the empty text with the reason in `error`. The caller
// reloads today's list.
QString SaveQuickAdd(const QuickAdd& reminder, QString* error = nullptr);
