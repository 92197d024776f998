/*
 * Reads and builds the short reminder code: a kind letter, three count digits and, for daily and
 * weekly kinds, an optional mark for skipping holidays. RemindKindOf and RemindCountOf take the
 * code apart for the other functions and callers, and MakeRemindType puts one together at the same
 * positions. The rest maps a kind to its wording, default count or dates, and a form number to a
 * popup style.
 */
#include "reminders/RemindCodes.h"

// An empty code gives the null character, which callers' switches send to their default branch.
QChar RemindKindOf(const QString& remindType) {
    return remindType.isEmpty() ? QChar() : remindType.at(0).toUpper();
}

int RemindCountOf(const QString& remindType) {
    // Trimming lets a count padded with spaces pass, so " 7 " reads as 7. Three characters at most
    // keep the result within 999.
    const QString digits = remindType.mid(1, 3).trimmed();
    if (digits.isEmpty())
        return 0;
    int count = 0;
    for (const QChar c : digits) {
        // QChar::isDigit would also accept digits of other scripts, for which subtracting u'0'
        // gives a wrong value. One bad character makes the whole count 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        count = count * 10 + (c.unicode() - u'0');
    }
    return count;
}

bool IsStartupRemind(const QString& remindType) {
    return RemindKindOf(remindType) == QChar(RemindKind::AtStartup);
}

QString NormalizedRemindType(const QString& remindType) {
    return remindType.trimmed().isEmpty() ? QString(QChar(RemindKind::Blank)) : remindType;
}

QString MakeRemindType(QChar kind, int count, bool skipHolidays) {
    const bool skippable = kind == QChar(RemindKind::Daily) || kind == QChar(RemindKind::Weekly);
    // Exactly three digits, 5 as "005" and 1200 as "999", keep the mark at index 4, where
    // SkipsHolidays looks for it.
    return kind + QStringLiteral("%1").arg(qBound(0, count, 999), 3, 10, QLatin1Char('0')) +
           (skipHolidays && skippable ? QString(QChar(kSkipHolidaysMark)) : QString());
}

bool SkipsHolidays(const QString& remindType) {
    const QChar kind = RemindKindOf(remindType);
    // The size test must come before at(4), which requires a valid index.
    return (kind == QChar(RemindKind::Daily) || kind == QChar(RemindKind::Weekly)) && remindType.size() > 4 &&
           remindType.at(4).toUpper() == QChar(kSkipHolidaysMark);
}

QString RemindKindLabel(const QString& remindType) {
    switch (RemindKindOf(remindType).unicode()) {
    case RemindKind::Daily:
        return QStringLiteral("每天提醒");
    case RemindKind::Weekly:
        return QStringLiteral("每周提醒");
    case RemindKind::Monthly:
        return QStringLiteral("每月提醒");
    case RemindKind::Yearly:
        return QStringLiteral("每年提醒");
    case RemindKind::AtStartup:
        return QStringLiteral("软件启动时");
    case RemindKind::Workday:
        return QStringLiteral("工作日提醒");
    default:
        // One-off, blank, empty and unknown codes all end here, whereas RemindKindCaption returns
        // an empty text for a kind it does not list.
        return QStringLiteral("只当天提醒");
    }
}

QString RemindKindCaption(QChar kind) {
    switch (kind.toUpper().unicode()) {
    case RemindKind::Once:
        return QStringLiteral("执行一次");
    case RemindKind::Daily:
        return QStringLiteral("每天执行");
    case RemindKind::Weekly:
        return QStringLiteral("每周执行");
    case RemindKind::Monthly:
        return QStringLiteral("每月执行");
    case RemindKind::Yearly:
        return QStringLiteral("每年执行");
    case RemindKind::AtStartup:
        return QStringLiteral("启动时执行");
    case RemindKind::Workday:
        return QStringLiteral("工作日执行");
    default:
        return QString();
    }
}

int RemindKindDefaultCount(QChar kind) {
    switch (kind.toUpper().unicode()) {
    case RemindKind::Daily:
    case RemindKind::Weekly:
    case RemindKind::Workday:
        return 30;
    case RemindKind::Monthly:
        return 12;
    case RemindKind::Yearly:
        return 10;
    case RemindKind::AtStartup:
        return 1;
    default:
        return 0;
    }
}

PopupStyle PopupStyleOf(qint16 formType) {
    switch (formType) {
    case 2:
        return PopupStyle::Picture;
    case 3:
        return PopupStyle::Drawn;
    default:
        return PopupStyle::Plain;
    }
}

const QList<WorkTypeEntry>& WorkTypeEntries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<WorkTypeEntry> entries = {
        {WorkType::None, QStringLiteral("None"), QStringLiteral("无操作")},
        {WorkType::ScreenSaver, QStringLiteral("ScreenCare"), QStringLiteral("屏幕保护")},
        {WorkType::OpenTarget, QStringLiteral("File"), QStringLiteral("打开文件")},
        {WorkType::CloseProgram, QStringLiteral("Closeme"), QStringLiteral("关闭本程序")},
        {WorkType::Restart, QStringLiteral("Reset"), QStringLiteral("重新启动计算机")},
        {WorkType::Shutdown, QStringLiteral("Close"), QStringLiteral("关机")},
    };
    return entries;
}

// QDate::addMonths and addYears land on the month's last day when the day does not exist there.
QDate SeriesDay(QChar kind, const QDate& start, int i) {
    // Each day is counted from start, not from the day before: monthly from 31 January, i = 1
    // gives the end of February and i = 2 gives 31 March again. The kind is compared as given,
    // without upper-casing, and one with no case here, such as Workday, gives start for every i.
    switch (kind.unicode()) {
    case RemindKind::Daily:
        return start.addDays(i);
    case RemindKind::Weekly:
        // Widening before the multiplication keeps a large i from overflowing int.
        return start.addDays(qint64(7) * i);
    case RemindKind::Monthly:
        return start.addMonths(i);
    case RemindKind::Yearly:
        return start.addYears(i);
    default:
        return start;
    }
}
