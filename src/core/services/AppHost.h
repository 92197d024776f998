#pragma once

#include "services/Service.h"

#include <QDate>

// What start-up and QuitApp ask of the windows. The real form lives with the windows; tests use a fake.
class IAppHost {
public:
    virtual ~IAppHost() = default;
    // The start-up password prompt; false when it was not passed (the prompt has then quit).
    virtual bool AskPassword() = 0;
    // Loads the hidden host window: tray icon, start-up reminders, the scheduler tick.
    virtual void LoadHostWindow() = 0;
    // False when the desktop has no tray, so the main window must stay reachable.
    virtual bool TrayAvailable() const = 0;
    virtual void ShowMainWindow() = 0;
    // An invalid date means today.
    virtual void ShowMyAffairs(const QDate& day) = 0;
    virtual void ShowScheduleGrid(const QDate& day) = 0;
    virtual void RemoveTrayIcon() = 0;
    // The tray icon's tooltip; news from the background (a failed backup) goes here, never in a
    // message box. Kept until the icon exists when there is none yet.
    virtual void SetTrayTip(const QString& tip) = 0;
    // Closes every loaded window once; each runs its own closing steps (the to-do list, the memo).
    virtual void CloseAllWindows() = 0;
    // Every loaded window shows its data afresh from the files and the database (a restore replaced them):
    // the to-do list from gNotes, the memo from config.ini, the child windows their lists.
    virtual void ReloadWindows() = 0;
    // Ends the event loop, or has main() return at once when it has not started yet.
    virtual void ExitProcess(int code) = 0;
    // True once ExitProcess ran: the process is ending.
    virtual bool ExitRequested() const = 0;
};
