#pragma once

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

// Every code stored in the reminder columns.

// RemindType: a kind letter followed by a three-digit count ("D030"). The kind is judged by the first
// character alone, in upper case.
namespace RemindKind {
inline constexpr char16_t Once = u' ';
inline constexpr char16_t Daily = u'D';
inline constexpr char16_t Weekly = u'W';
inline constexpr char16_t Monthly = u'M';
inline constexpr char16_t Yearly = u'Y';
inline constexpr char16_t AtStartup = u'A';
inline constexpr char16_t Workday = u'G'; // "工作日执行": the count is a number of workdays
inline constexpr char16_t Blank = u'X';   // stored in place of an empty or blank type
} // namespace RemindKind

// The kind letter of a type: its first character in upper case; a null character for the empty text.
QChar RemindKindOf(const QString& remindType);
// The count of a type: the number formed by characters 2 to 4; 0 when missing or not a number.
int RemindCountOf(const QString& remindType);
// The day of row i of a series: i units of the kind (D, W, M, Y) after the start day, each counted from the
// start day; a month or year step that lands on a day the month lacks falls on its last day. Any other kind
// stays on the start day.
QDate SeriesDay(QChar kind, const QDate& start, int i);
// True for the reminders that fire at every start of the program.
bool IsStartupRemind(const QString& remindType);
// "X" for an empty or blank type, else the type as given.
QString NormalizedRemindType(const QString& remindType);
// A type from a kind letter and a count, e.g. ('D', 30) -> "D030"; a daily or weekly series that skips
// the official days off carries the mark after its count ("D030H").
QString MakeRemindType(QChar kind, int count, bool skipHolidays = false);
// The mark of "跳过法定节假日", the fifth character of a daily or weekly type.
inline constexpr char16_t kSkipHolidaysMark = u'H';
// True for a daily or weekly type that carries that mark.
bool SkipsHolidays(const QString& remindType);

// The label of a type in reminder lists ("只当天提醒" for once, "X" and any unknown letter).
QString RemindKindLabel(const QString& remindType);
// The caption of a kind in the editor; empty for "X" and unknown letters.
QString RemindKindCaption(QChar kind);
// The editor's default count for a kind; 0 where the count box is disabled.
int RemindKindDefaultCount(QChar kind);

// FormType: the pop-up style, used when IsShowForm is 1.
enum class PopupStyle : qint16 { Plain = 1, Picture = 2, Drawn = 3 };
// 2 the picture pop-up, 3 the drawn pop-up, any other value the plain pop-up.
PopupStyle PopupStyleOf(qint16 formType);

// WorkType: the action run when the reminder fires; the value is the position in the editor's list.
namespace WorkType {
inline constexpr qint16 None = 0;
inline constexpr qint16 ScreenSaver = 1;
inline constexpr qint16 OpenTarget = 2;
inline constexpr qint16 CloseProgram = 3;
inline constexpr qint16 Restart = 4;
inline constexpr qint16 Shutdown = 5;
} // namespace WorkType

struct WorkTypeEntry {
    qint16 value;
    QString key;     // also the name of its picture in the editor
    QString caption; // shown in the editor's list
};
// The editor's action list, in order ("None" "无操作" ... "Close" "关机").
const QList<WorkTypeEntry>& WorkTypeEntries();

// WorkText: a five-character prefix, then the target as typed.
inline constexpr int kWorkTextPrefixLength = 5;
inline const QString kWorkPrefixFile = QStringLiteral("File:");
inline const QString kWorkPrefixHttp = QStringLiteral("Http:");
inline const QString kWorkPrefixMail = QStringLiteral("Mail:");

// pcSound: "0" no tone, "1" the default ring "默认铃声".
inline const QString kPcSoundNone = QStringLiteral("0");
inline const QString kPcSoundDefault = QStringLiteral("1");

// IsDoRemind.
namespace DoRemind {
inline constexpr qint16 NotDone = 0;
inline constexpr qint16 Done = 1;
inline constexpr qint16 Acknowledged = -1;
} // namespace DoRemind

// TypeValue: 0 (or empty) a reminder row, 1 a to-do row.
inline constexpr qint16 kTypeValueRemind = 0;
inline constexpr qint16 kTypeValueTodo = 1;
