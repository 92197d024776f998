#include "tasks/Affairs.h"

#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"

AffairsPeriod PeriodFromShowCase(int showCase) {
    switch (showCase) {
    case 1:
        return AffairsPeriod::Week;
    case 2:
        return AffairsPeriod::Month;
    default:
        return AffairsPeriod::Day;
    }
}

int ShowCaseOf(AffairsPeriod period) {
    switch (period) {
    case AffairsPeriod::Week:
        return 1;
    case AffairsPeriod::Month:
        return 2;
    case AffairsPeriod::Day:
        break;
    }
    return 0;
}

bool ListsTask(const cTask& task, const AffairsFilter& filter) {
    return filter.showDone || task.DoState != 1;
}

bool ListsRemind(const cRemind& remind, const AffairsFilter& filter) {
    if (!filter.showDone && remind.IsDoRemind == DoRemind::Done)
        return false;
    if (!filter.showSeries && !remind.GroupID.trimmed().isEmpty())
        return false;
    return true;
}

std::optional<cReminds> RemindsForAffairs(const QDate& day, AffairsPeriod period, const QDate& today,
                                          QString* error) {
    if (period == AffairsPeriod::Day && day == today)
        return gReminds;
    return clsRemind().GetTheseRemind(day, static_cast<int>(period), error);
}

QList<cRemindRef> MissedRemindsForList(const QDateTime& now) {
    QList<cRemindRef> rows;
    const std::optional<cReminds> missed = GetMissedReminds(now);
    if (!missed)
        return rows;
    for (const cRemindRef& remind : *missed) {
        if (remind->IsDoRemind == DoRemind::NotDone)
            rows.append(remind);
    }
    return rows;
}

QString RemindListTime(const cRemind& remind) {
    return remind.RemindDate.Date().toString(QStringLiteral("MM月dd")) + QLatin1Char(' ') +
           remind.RemindTime.HourMinute();
}

QString MissedListText(const cRemind& remind) {
    return remind.RemindDate.Date().toString(QStringLiteral("dd日")) + QLatin1Char(' ') +
           remind.RemindTime.HourMinute() + QLatin1Char(' ') + remind.RemindText;
}

QDateTime NewAffairStart(const QDate& day, const QDateTime& now) {
    return QDateTime(day, QTime(now.time().hour(), now.time().minute()));
}
