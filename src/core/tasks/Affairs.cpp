/*
 * Makes the choices behind the My Affairs lists: it filters tasks and reminders, picks where
 * reminders are read from, and formats their rows. Apart from the shared reminder list and the
 * store reads, results depend only on the arguments; the current time is passed in.
 */
#include "tasks/Affairs.h"

#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"

PeriodKind PeriodFromShowCase(int showCase) {
    switch (showCase) {
    case 1:
        return PeriodKind::Week;
    case 2:
        return PeriodKind::Month;
    default:
        return PeriodKind::Day;
    }
}

// Not a full inverse of PeriodFromShowCase: Week gives 1 and comes back as Week, but Year gives 0
// and comes back as Day.
int ShowCaseOf(PeriodKind period) {
    switch (period) {
    case PeriodKind::Week:
        return 1;
    case PeriodKind::Month:
        return 2;
    case PeriodKind::Day:
    case PeriodKind::Year:
        break;
    }
    return 0;
}

bool ListsTask(const cTask& task, const AffairsFilter& filter) {
    // Any state but 1 counts as open, so an unexpected 2 stays listed.
    return filter.showDone || task.DoState != 1;
}

bool ListsRemind(const cRemind& remind, const AffairsFilter& filter) {
    if (!filter.showDone && remind.IsDoRemind == DoRemind::Done)
        return false;
    if (!filter.showSeries && !remind.GroupID.trimmed().isEmpty())
        return false;
    return true;
}

std::optional<cReminds> RemindsForAffairs(const QDate& day, PeriodKind period, const QDate& today,
                                          QString* error) {
    // Both tests matter: a week containing today still comes from the store.
    if (period == PeriodKind::Day && day == today)
        return gReminds;
    return clsRemind().GetTheseRemind(day, period, error);
}

QList<cRemindRef> MissedRemindsForList(const QDateTime& now) {
    QList<cRemindRef> rows;
    const std::optional<cReminds> missed = GetMissedReminds(now);
    // A failed read looks the same as nothing missed.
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
    // Drops the seconds: 14:35:48 becomes 14:35:00.
    return QDateTime(day, QTime(now.time().hour(), now.time().minute()));
}
