#pragma once

#include "reminders/cMoment.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// One reminder row in memory: one plain property per column of tRemind, plus IsNowShow, which exists only
// in memory. The record has no behaviour of its own. Records live in a cReminds and are shared, never
// copied, so the scheduler, the pop-ups and the lists all see the same record (see cRemindRef).
class cRemind {
public:
    QString RemindType;     // kind letter and three-digit count, e.g. "D030" (RemindCodes.h)
    qint16 FormType = 0;    // pop-up style 1 to 3; anything else shows the plain pop-up
    QString SoundFile;      // full path of a sound file, or empty
    qint16 WorkType = 0;    // action 0 to 5 (RemindCodes.h)
    QString WorkText;       // "File:", "Http:" or "Mail:" followed by the target of action 2
    qint16 IsShowForm = 0;  // 1: show a pop-up
    qint16 IsNowShow = 0;   // -1 once fired and not snoozed since; in memory only
    bool FiredLate = false; // in memory only: the last firing came after its minute (asleep, stopped)
    qint16 IsDoRemind = 0;  // 0 not dealt with, 1 dealt with, -1 acknowledged from the missed list
    QString RemindText;
    cMoment RemindDate; // the day of this occurrence
    cMoment RemindTime; // the time of day; after a snooze the full date and time of the next alert
    QString RemindID;
    qint16 IsTask = 0;
    qint16 pcSound = 0; // the stored text read as a number: 0 no tone, 1 the default ring
    QString RemindAssort;
    QString GroupID; // the series: the RemindID of its first row; empty for once and start-up reminders
};

// How a record is held and handed around: shared, so a change made through one holder is seen by all.
using cRemindRef = std::shared_ptr<cRemind>;
