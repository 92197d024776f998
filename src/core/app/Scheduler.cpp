#include "app/Scheduler.h"

#include "app/mdMain.h"
#include "reminders/RemindCodes.h"
#include "services/Clock.h"
#include "services/MessageBox.h"
#include "services/RemindUi.h"
#include "services/ScreenSaver.h"
#include "services/Shell.h"
#include "services/SoundService.h"

const QList<Tone> kAlarmTones = {{800, 200}, {810, 200}, {860, 200}};
const QList<Tone> kChimeTones = {{400, 300}, {600, 300}, {400, 300}};

bool gHourChimed = false;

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
        if (Service<IScreenSaver>::IsSet())
            Service<IScreenSaver>::Get().Activate();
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
bool Fire(cRemindRef remind) {
    if (!remind)
        return false;
    remind->IsNowShow = -1;
    if (!remind->SoundFile.isEmpty() && Service<ISoundPlayer>::IsSet())
        Service<ISoundPlayer>::Get().PlaySoundFile(remind->SoundFile);
    if (remind->pcSound != 0)
        BeepAlarm();
    if (remind->IsShowForm == 1 && Service<IRemindUi>::IsSet()) {
        Service<IRemindUi>::Get().ShowRemindPopup(PopupStyleOf(remind->FormType), remind);
        if (!remind)
            return false;
    }
    return RunAction(*remind);
}
} // namespace

void OnRemindTimer() {
    if (QuitRequested())
        return;
    if (gBeepTime == 1)
        HourChime(Now());
    // An error raised by today's list must not leave the timer's handler: it would end the program.
    try {
        if (gReminds.Count() > 0)
            CheckReminds(gReminds);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("提醒无法执行：%1").arg(QString::fromStdString(e.what())));
    }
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
    const cReminds snapshot = list;
    for (const cRemindRef& remind : snapshot) {
        if (IsStartupRemind(remind->RemindType))
            continue;
        if (remind->IsNowShow != 0)
            continue;
        // The present time is read for each record: a sound played for an earlier one takes time.
        // Once a reminder has quit the program, the process is ending: nothing more fires.
        if (Now().toString(QStringLiteral("HH:mm")) == remind->RemindTime.HourMinute() && Fire(remind))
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

void BeepAlarm() {
    PlayTones(kAlarmTones);
}
