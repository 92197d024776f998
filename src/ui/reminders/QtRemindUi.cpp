/*
 * Opens the window for a fired reminder or power action and keeps no pointer to it; pop-ups delete
 * themselves on close.
 */
#include "reminders/QtRemindUi.h"

#include "reminders/RemindPopups.h"
#include "reminders/frmDoSystem.h"

void QtRemindUi::ShowRemindPopup(PopupStyle style, cRemindRef& remind) {
    RemindPopup* popup = nullptr;
    switch (style) {
    case PopupStyle::Picture:
        popup = new frmRemindShowPic;
        break;
    case PopupStyle::Drawn:
        popup = new frmRemindShowDraw(PopupDrawnPicture());
        break;
    // Any other value also gets the plain window, so popup is set before ShowMe.
    case PopupStyle::Plain:
    default:
        popup = new frmRemindShow;
        break;
    }
    popup->ShowMe(remind);
}

void QtRemindUi::ShowPowerCountdown(qint16 mode, const QString&) {
    auto* window = new frmDoSystem;
    window->ShowMe(mode);
}
