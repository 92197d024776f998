#pragma once

#include "reminders/RemindCodes.h"
#include "reminders/cRemind.h"
#include "services/Service.h"

#include <QString>
#include <QtGlobal>

// What firing a reminder asks of the windows. The windows implement it and install it with
// Service<IRemindUi>::Set; until one is installed, firing skips these two steps and does everything else.
// Quitting ("关闭本程序") goes through QuitApp (app/mdMain.h), not through here.
class IRemindUi {
public:
    virtual ~IRemindUi() = default;

    // Creates a new, non-modal pop-up of the style and shows the reminder in it (its ShowMe), without
    // waiting for the user: frmRemindShow for Plain, frmRemindShowPic for Picture, frmRemindShowDraw for
    // Drawn. The pop-up keeps `remind`, the shared record of gReminds, and changes it when the user answers
    // (IsDoRemind on "知道了", IsNowShow and RemindTime on a snooze). It may hand back another record in
    // `remind`; the firing then goes on with that one.
    virtual void ShowRemindPopup(PopupStyle style, cRemindRef& remind) = 0;

    // Creates a new power-action countdown window (frmDoSystem) and shows it, not modal, in the given mode:
    // kPowerShutdown or kPowerRestart. `remindText` is the text of the reminder that asked for it.
    virtual void ShowPowerCountdown(qint16 mode, const QString& remindText) = 0;
};

// The modes of the countdown window.
inline constexpr qint16 kPowerShutdown = 1;
inline constexpr qint16 kPowerRestart = 2;
