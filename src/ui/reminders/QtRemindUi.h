#pragma once

#include "reminders/RemindUi.h"

// The windows that firing a reminder opens: a new pop-up of the record's style, or a new countdown window.
class QtRemindUi final : public IRemindUi {
public:
    void ShowRemindPopup(PopupStyle style, cRemindRef& remind) override;
    void ShowPowerCountdown(qint16 mode, const QString& remindText) override;
};
