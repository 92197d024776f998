#pragma once

#include "reminders/cReminds.h"

#include <QDateTime>
#include <QList>

#include <functional>

// The scheduler: the hourly chime and the firing of today's reminders. The hidden host window owns the
// single-shot timer timRemind, arms it for NextSchedulerWake and calls OnRemindTimer when it runs out (and
// arms it again); when it loads at start-up it calls FireStartupReminds once. Everything runs on the
// user-interface thread; the tones block it, a sound file plays on beside it.

// One speaker tone.
struct Tone {
    int frequencyHz;
    int durationMs;
    friend bool operator==(const Tone&, const Tone&) = default;
};
// The reminder alarm: 800, 810 and 860 Hz for 200 ms each.
extern const QList<Tone> kAlarmTones;
// The hourly chime: 400, 600 and 400 Hz for 300 ms each.
extern const QList<Tone> kChimeTones;

// The chime of the current whole hour has been dealt with. False at start.
extern bool gHourChimed;
// The present moment as the last tick read it; invalid before the first tick.
extern QDateTime gLastTick;

// The tick of timRemind: HourChime with the present moment when gBeepTime is 1; at the first tick of a later
// calendar day, that day's list (StartTodayRemindsDay; a clock set back to an earlier day changes nothing);
// when whole minutes went by since the last tick (the machine slept, the program was stopped, the clock
// jumped forward), FireLate over the minutes missed; then CheckReminds over gReminds.
void OnRemindTimer();

// The longest the tick sleeps: a clock set forward, or a machine woken from sleep (the timer's clock stood
// still meanwhile), is noticed within this.
inline constexpr qint64 kMaxSchedulerSleepMs = qint64{60} * 1000;

// The moment the tick next has work, never before `now`: the start of the minute the next reminder of
// gReminds (or its snooze) is due, `now` itself when one is due in the present minute and not yet shown, the
// next hour the chime sounds (gBeepTime 1, gBeepStartTime to gBeepEndTime), the next midnight (the new day's
// list, backup and holidays), and at most kMaxSchedulerSleepMs ahead.
QDateTime NextSchedulerWake(const QDateTime& now);

// The host's way to look at once (the clock was set, the machine woke): set by the host window while its
// timer runs, cleared with an empty function. WakeScheduler does nothing while none is set.
void SetSchedulerWake(std::function<void()> wake);
void WakeScheduler();

// Fires once, late and without its action, every reminder of the list whose minute lies after `since` and
// before `until` (wall-clock minutes, see WallMinute) on the day `today`, that is not a start-up reminder,
// and that has been neither shown nor answered.
void FireLate(const cReminds& list, qint64 since, qint64 until, const QDate& today);

// A wall-clock moment counted in whole minutes, so that minutes of different days compare.
qint64 WallMinute(const QDate& day, const QTime& time);

// Sounds the chime at the first tick of minute 0 of an hour from gBeepStartTime to gBeepEndTime (both
// included), once per hour. Any other minute clears gHourChimed.
void HourChime(const QDateTime& now);

// Fires, in list order, every reminder of the list that is due in the present minute, except start-up
// reminders and those already shown. A reminder is due at its time of day on the day the list holds
// (TodayRemindsDay, today when none), or at the day and time a snooze gave it: a clock set back to the day
// before fires none of today's reminders early. The list is walked as it was when the scan began; once a
// fired reminder has quit the program ("关闭本程序"), nothing more fires.
void CheckReminds(const cReminds& list);

// Fires one reminder, in this order: marks it shown (IsNowShow -1), starts its sound file, sounds the alarm
// tones when pcSound is not 0, shows its pop-up when IsShowForm is 1, then runs its action (WorkType).
// A late firing (FiredLate) does all of that but the action: a shutdown, a quit or a page opened right after
// the machine wakes would surprise the user.
// Nothing is reported; a step that cannot be done (no sound, no screen saver, nothing to open, no windows
// yet) leaves the others to run.
void FireRemind(cRemindRef remind);

// Fires, in list order, every start-up reminder ("A") of gReminds, whatever its time and state. Called once
// by the host window when it loads. Stops, like CheckReminds, once one of them has quit the program.
void FireStartupReminds();

// Stops the reminder's sound file if it still plays: its pop-up was answered.
void StopRemindSound(const cRemind& remind);

// The reminder alarm pattern on the speaker. Also the editor's test beep.
void BeepAlarm();
