#include "app/Scheduler.h"

#include "app/mdMain.h"
#include "backup/Backup.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindUi.h"
#include "reminders/TodayReminds.h"
#include "services/Clock.h"
#include "services/CoreLog.h"
#include "services/MessageBox.h"
#include "services/ScreenSaver.h"
#include "services/Shell.h"
#include "services/SoundService.h"

const QList<Tone> kAlarmTones = {{800, 200}, {810, 200}, {860, 200}};
const QList<Tone> kChimeTones = {{400, 300}, {600, 300}, {400, 300}};

bool gHourChimed = false;
QDateTime gLastTick;

namespace {
void PlayTones(const QList<Tone>& tones) {
    if (!Service<ISpeaker>::IsSet())
        return;
    for (const Tone& tone : tones)
        Service<ISpeaker>::Get().Beep(tone.frequencyHz, tone.durationMs);
}

// Runs the action; true when it was quitting the program, after which nothing more may fire.
bool RunAction(const cRemind& remind) {
    switch (remind.WorkType) {
    case WorkType::ScreenSaver:
        if (Service<IScreenSaver>::IsSet() && !Service<IScreenSaver>::Get().Activate())
            qCWarning(lcCore) << "A reminder's screen saver could not be started";
        return false;
    case WorkType::OpenTarget:
        OpenWorkTarget(remind.WorkText);
        return false;
    case WorkType::CloseProgram:
        QuitApp();
        return true;
    case WorkType::Restart:
        if (Service<IRemindUi>::IsSet())
            Service<IRemindUi>::Get().ShowPowerCountdown(kPowerRestart, remind.RemindText);
        return false;
    case WorkType::Shutdown:
        if (Service<IRemindUi>::IsSet())
            Service<IRemindUi>::Get().ShowPowerCountdown(kPowerShutdown, remind.RemindText);
        return false;
    default:
        return false;
    }
}

// FireRemind, telling whether the reminder quit the program.
bool Fire(cRemindRef remind, bool late = false) {
    if (!remind)
        return false;
    remind->IsNowShow = -1;
    remind->FiredLate = late;
    if (!remind->SoundFile.isEmpty() && Service<ISoundPlayer>::IsSet())
        Service<ISoundPlayer>::Get().PlaySoundFile(remind->SoundFile);
    if (remind->pcSound != 0)
        BeepAlarm();
    if (remind->IsShowForm == 1 && Service<IRemindUi>::IsSet()) {
        Service<IRemindUi>::Get().ShowRemindPopup(PopupStyleOf(remind->FormType), remind);
        if (!remind)
            return false;
    }
    return !late && RunAction(*remind);
}

qint64 WallMinute(const QDateTime& moment) {
    return WallMinute(moment.date(), moment.time());
}

// The minute a reminder is due: its own day after a snooze, else today.
qint64 DueMinute(const cRemind& remind, const QDate& today) {
    return WallMinute(remind.RemindTime.HasDay() ? remind.RemindTime.Date() : today,
                      remind.RemindTime.Time());
}

// The first tick of a new day: today's copy of the data, then the new day's list.
void StartNewDay(const QDate& day) {
    // Made in steps beside the tick, as at start-up: a large database never stalls the pop-ups due at
    // midnight. A failing backup shows in the tray's tip, never in a box that would stop the tick.
    StartDailyBackup(day);
    QString error;
    // Said once: the list stays, held for the new day, and the next day tries again.
    if (!StartTodayRemindsDay(day, &error))
        MsgBox(error);
}
} // namespace

qint64 WallMinute(const QDate& day, const QTime& time) {
    return day.toJulianDay() * 24 * 60 + qint64{time.hour()} * 60 + time.minute();
}

void FireLate(const cReminds& list, qint64 since, qint64 until, const QDate& today) {
    const qint64 todayStarts = WallMinute(today, QTime(0, 0));
    // A snapshot, as CheckReminds takes one: firing may change the list.
    const cReminds snapshot = list; // NOLINT(performance-unnecessary-copy-initialization)
    for (const cRemindRef& remind : snapshot) {
        if (IsStartupRemind(remind->RemindType) || remind->IsNowShow != 0 || remind->IsDoRemind != 0 ||
            !remind->RemindTime.HasTime())
            continue;
        const qint64 due = DueMinute(*remind, today);
        if (due > since && due < until && due >= todayStarts)
            Fire(remind, true);
    }
}

void OnRemindTimer() {
    if (QuitRequested())
        return;
    const QDateTime now = Now();
    if (gBeepTime == 1)
        HourChime(now);
    // An error raised by today's list must not leave the timer's handler: it would end the program.
    try {
        // The day only moves forward: a clock set back keeps today's list with its marks.
        if (TodayRemindsDay().isValid() && now.date() > TodayRemindsDay())
            StartNewDay(now.date());
        // Minutes that no tick saw; a clock that went back leaves none, and what was shown stays shown.
        const qint64 last = gLastTick.isValid() ? WallMinute(gLastTick) : WallMinute(now);
        gLastTick = now;
        if (gReminds.Count() > 0) {
            if (WallMinute(now) - last > 1)
                FireLate(gReminds, last, WallMinute(now), now.date());
            CheckReminds(gReminds);
        }
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("提醒无法执行：%1").arg(QString::fromStdString(e.what())));
    }
}

namespace {
std::function<void()>& SchedulerWake() {
    static auto* const wake = new std::function<void()>;
    return *wake;
}
} // namespace

void SetSchedulerWake(std::function<void()> wake) {
    SchedulerWake() = std::move(wake);
}

void WakeScheduler() {
    if (SchedulerWake())
        SchedulerWake()();
}

QDateTime NextSchedulerWake(const QDateTime& now) {
    QDateTime wake = now.addMSecs(kMaxSchedulerSleepMs);
    const auto consider = [&wake](const QDateTime& moment) {
        if (moment.isValid() && moment < wake)
            wake = moment;
    };
    consider(QDateTime(now.date().addDays(1), QTime(0, 0)));
    if (gBeepTime == 1) {
        const QDateTime nextHour =
            QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(qint64{60} * 60);
        const int hour = nextHour.time().hour();
        if (hour >= gBeepStartTime && hour <= gBeepEndTime)
            consider(nextHour);
    }
    const QDate day = TodayRemindsDay().isValid() ? TodayRemindsDay() : now.date();
    const qint64 thisMinute = WallMinute(now);
    for (const cRemindRef& remind : gReminds) {
        if (IsStartupRemind(remind->RemindType) || remind->IsNowShow != 0 || !remind->RemindTime.HasTime())
            continue;
        const qint64 due = DueMinute(*remind, day);
        if (due == thisMinute)
            return now;
        if (due > thisMinute) {
            const QTime time = remind->RemindTime.Time();
            consider(QDateTime(remind->RemindTime.HasDay() ? remind->RemindTime.Date() : day,
                               QTime(time.hour(), time.minute())));
        }
    }
    return wake < now ? now : wake;
}

void HourChime(const QDateTime& now) {
    if (now.time().minute() != 0) {
        gHourChimed = false;
        return;
    }
    if (gHourChimed)
        return;
    const int hour = now.time().hour();
    if (hour >= gBeepStartTime && hour <= gBeepEndTime)
        PlayTones(kChimeTones);
    gHourChimed = true;
}

void CheckReminds(const cReminds& list) {
    // A snapshot of the list (the records themselves are shared): whatever a pop-up or an action does to
    // the list while the scan runs, the scan walks the records it started with.
    const cReminds snapshot = list; // NOLINT(performance-unnecessary-copy-initialization)
    const QDate day = TodayRemindsDay().isValid() ? TodayRemindsDay() : Now().date();
    for (const cRemindRef& remind : snapshot) {
        if (IsStartupRemind(remind->RemindType))
            continue;
        if (remind->IsNowShow != 0 || !remind->RemindTime.HasTime())
            continue;
        // The present time is read for each record: the tones and action of an earlier one take time.
        // Once a reminder has quit the program, the process is ending: nothing more fires.
        if (WallMinute(Now()) == DueMinute(*remind, day) && Fire(remind))
            return;
    }
}

void FireRemind(cRemindRef remind) {
    Fire(std::move(remind));
}

void FireStartupReminds() {
    const cReminds snapshot = gReminds;
    for (const cRemindRef& remind : snapshot) {
        if (IsStartupRemind(remind->RemindType) && Fire(remind))
            return;
    }
}

void StopRemindSound(const cRemind& remind) {
    if (!remind.SoundFile.isEmpty() && Service<ISoundPlayer>::IsSet())
        Service<ISoundPlayer>::Get().StopSoundFile(remind.SoundFile);
}

void BeepAlarm() {
    PlayTones(kAlarmTones);
}
