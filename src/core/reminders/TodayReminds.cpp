#include "reminders/TodayReminds.h"

#include "reminders/clsRemind.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "store/Database.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace {
QDate heldDay;
std::function<void()> changedListener;

void Changed() {
    if (changedListener)
        changedListener();
}

// The day and time of each row as the last load read them: a record whose row now says otherwise was
// rescheduled by the user. A snooze overwrites the record's own RemindTime, so it cannot tell.
struct StoredMoment {
    cMoment day;
    cMoment time;
};
QHash<QString, StoredMoment> loadedMoments;

bool PendingSnooze(const cRemind& remind, const QDate& day) {
    return remind.IsNowShow == 0 && remind.RemindTime.HasDay() && remind.RemindTime.Date() >= day;
}

// Every stored column but the time, which the caller decides.
void TakeColumns(cRemind& into, const cRemind& row) {
    into.RemindType = row.RemindType;
    into.FormType = row.FormType;
    into.SoundFile = row.SoundFile;
    into.WorkType = row.WorkType;
    into.WorkText = row.WorkText;
    into.IsShowForm = row.IsShowForm;
    into.RemindText = row.RemindText;
    into.RemindDate = row.RemindDate;
    into.IsTask = row.IsTask;
    into.pcSound = row.pcSound;
    into.RemindAssort = row.RemindAssort;
    into.GroupID = row.GroupID;
}

// The held record takes the fresh row's columns and keeps what the user and the tick did, as the header says.
void Merge(cRemind& held, const cRemind& row, const QDate& day, bool newDay) {
    const auto loaded = loadedMoments.constFind(RemindKey(row.RemindID));
    const bool rescheduled =
        loaded != loadedMoments.cend() && (loaded->day != row.RemindDate || loaded->time != row.RemindTime);
    const bool snoozed = PendingSnooze(held, day);
    TakeColumns(held, row);
    if (rescheduled || (newDay && !snoozed)) {
        held.RemindTime = row.RemindTime;
        held.IsNowShow = 0;
        held.FiredLate = false;
        held.IsDoRemind = row.IsDoRemind;
        return;
    }
    // An answer given in a pop-up is kept until the store says more than "not dealt with".
    if (row.IsDoRemind != 0 || newDay)
        held.IsDoRemind = row.IsDoRemind;
}

// A failed look-up keeps the record: a snooze lost is worse than one that fires for a deleted row.
bool StillStored(const QString& remindID) {
    const std::optional<cReminds> found = clsRemind().GetByID(remindID);
    return !found || found->Count() > 0;
}

bool Load(const QDate& day, bool newDay, QString* error) {
    // The list raises its errors (a key used twice); they end here, not in the window or timer that asked.
    try {
        QStringList skipped;
        std::optional<cReminds> fresh = clsRemind().GetTheseRemind(day, PeriodKind::Day, error, &skipped);
        if (!fresh)
            return false;
        cReminds next;
        QHash<QString, StoredMoment> moments;
        moments.reserve(fresh->Count());
        for (const cRemindRef& row : *fresh) {
            const QString key = RemindKey(row->RemindID);
            moments.insert(key, {row->RemindDate, row->RemindTime});
            if (!gReminds.Contains(key)) {
                next.Add(row, key);
                continue;
            }
            const cRemindRef held = gReminds.Item(key);
            Merge(*held, *row, day, newDay);
            next.Add(held, key);
        }
        // Records that no row of the day stands for: snoozed from another day, or never stored.
        for (const cRemindRef& held : gReminds) {
            if (held->RemindID.isEmpty()) {
                if (!newDay || PendingSnooze(*held, day))
                    next.Add(held, QString());
                continue;
            }
            const QString key = RemindKey(held->RemindID);
            if (!next.Contains(key) && PendingSnooze(*held, day) && StillStored(held->RemindID))
                next.Add(held, key);
        }
        gReminds = std::move(next);
        loadedMoments = std::move(moments);
        heldDay = day;
        Changed();
        ReportSkippedRows(skipped);
        return true;
    } catch (const std::exception& e) {
        SetError(error, QStringLiteral("今天的提醒无法载入：%1").arg(QString::fromStdString(e.what())));
        return false;
    }
}
} // namespace

QDate TodayRemindsDay() {
    return heldDay;
}

bool LoadTodayReminds(QString* error) {
    const QDate today = Now().date();
    if (heldDay.isValid() && today > heldDay)
        return StartTodayRemindsDay(today, error);
    return Load(heldDay.isValid() ? heldDay : today, false, error);
}

bool StartTodayRemindsDay(const QDate& day, QString* error) {
    if (heldDay.isValid() && day <= heldDay)
        return true;
    if (Load(day, true, error))
        return true;
    heldDay = day;
    return false;
}

void RemoveTodayRemind(const QString& remindID) {
    const QString key = RemindKey(remindID);
    if (gReminds.Contains(key))
        gReminds.Remove(key);
    loadedMoments.remove(key);
    Changed();
}

void SnoozeTodayRemind(const cRemindRef& remind, const QDateTime& at) {
    if (!remind)
        return;
    remind->IsNowShow = 0;
    remind->RemindTime = cMoment::At(at);
    if (remind->RemindID.isEmpty()) {
        if (!std::any_of(gReminds.begin(), gReminds.end(),
                         [&](const cRemindRef& held) { return held == remind; }))
            gReminds.Add(remind, QString());
    } else {
        const QString key = RemindKey(remind->RemindID);
        if (!gReminds.Contains(key) && StillStored(remind->RemindID))
            gReminds.Add(remind, key);
    }
    Changed();
}

bool AnswerTodayRemind(const cRemindRef& remind, QString* error) {
    if (!remind)
        return true;
    remind->IsDoRemind = 1;
    if (remind->RemindID.isEmpty() || clsRemind().SetIsDoRemind(remind->RemindID, 1))
        return true;
    SetError(error, QStringLiteral("未能记下这个提醒已处理，重新启动后它仍会列在过期事务中。"));
    return false;
}

void MarkTodayRemind(const QString& remindID, qint16 isDoRemind) {
    const QString key = RemindKey(remindID);
    if (gReminds.Contains(key))
        gReminds.Item(key)->IsDoRemind = isDoRemind;
    Changed();
}

void AddUnstoredRemind(const cRemindRef& remind) {
    if (remind)
        gReminds.Add(remind, QString());
    Changed();
}

void ClearTodayReminds() {
    gReminds = cReminds();
    loadedMoments.clear();
    heldDay = QDate();
    Changed();
}

void SetTodayRemindsChanged(std::function<void()> changed) {
    changedListener = std::move(changed);
}
