#include "app/mdMain.h"

#include "app/StaleCopies.h"
#include "backup/Backup.h"
#include "mainwindow/Notes.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "services/AppHost.h"
#include "services/AutoStart.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "services/MessageBox.h"
#include "services/SoundService.h"
#include "settings/StartupChecks.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "store/StoredText.h"

#include <exception>

qint16 gBeepTime = 0;
qint16 gBeepStartTime = 0;
qint16 gBeepEndTime = 0;
qint16 gCloseAuto = 0;
qint16 gIsUpForm = 0;

namespace {
IAppHost& Host() {
    return Service<IAppHost>::Get();
}

bool Fail(const QString& description) {
    MsgBox(description);
    QuitApp();
    return false;
}
} // namespace

bool RunStartup() {
    try {
        // 1. The shared connection; nothing is loaded before it. A restore that a crash cut short after it
        // was decided is finished first, so the data is the restored set whole.
        QString error;
        if (!FinishInterruptedRestore(&error))
            MsgBox(error);
        if (!OpenDatabase(&error))
            return Fail(error);
        RemoveStaleSaveCopies();

        // 2. The password prompt. Leaving it is the user's choice to quit, not a failed start: the prompt
        // quits by itself, and QuitApp here only makes sure. Nothing of the data is read, copied or shown
        // before it.
        if (GetSetup(QStringLiteral("IsSetupPassword")) == QLatin1String("1") && !Host().AskPassword()) {
            QuitApp();
            return true;
        }
        // Today's copy of the data, made beside the windows; a failure shows in the tray tooltip and stops
        // nothing.
        StartDailyBackup(Now().date());

        // 3. Today's reminders into gReminds (reminder store).
        ClearTodayReminds();
        if (!LoadTodayReminds(&error))
            return Fail(error);

        // 4. The note file into gNotes (to-do list). A missing or damaged file is no reason to stop:
        // the list then starts with what could be read, and a damaged file is kept aside on the next save.
        gNotes = cNotes();
        gNotes.GetNotes();

        // 5. The hidden host window: tray icon, start-up reminders, the tick.
        Host().LoadHostWindow();
        if (QuitRequested())
            return true;

        // 6. The main window, unless the user starts minimised and a tray is there to bring it back.
        const bool showMain =
            GetUserSettingNumber(QStringLiteral("Min"), QStringLiteral("0")) != 1 || !Host().TrayAvailable();
        if (showMain) {
            Host().ShowMainWindow();
            ShowDefaultWindow();
        }

        // 7. The settings that the chime, the pop-ups and the countdown read.
        LoadSetupFlags();

        // 8. Reminders missed and not yet dealt with, when the user asked to see them at start: My Affairs
        // lists them, even when the program starts in the tray.
        if (HasForgottenAffairs(Now())) {
            if (!showMain)
                Host().ShowMainWindow();
            Host().ShowMyAffairs(QDate());
        }
        return true;
    } catch (const std::exception& e) {
        return Fail(QString::fromStdString(e.what()));
    }
}

bool ReloadAfterRestore(QString* error) {
    gNotes = cNotes();
    gNotes.GetNotes();
    LoadSetupFlags();
    const bool listed = LoadTodayReminds(error);
    if (Service<IAppHost>::IsSet())
        Host().ReloadWindows();
    return listed;
}

void QuitApp() {
    // Closing the host window calls QuitApp again; the outer call finishes the closing, so every
    // window is closed exactly once. Once the process is ending, the event loop's own end calls it
    // again: nothing is left to do.
    static bool quitting = false;
    if (quitting || QuitRequested())
        return;
    quitting = true;
    if (Service<ISoundPlayer>::IsSet())
        Service<ISoundPlayer>::Get().StopSound();
    // A backup copy still being made would be left half-written.
    CancelDailyBackup();
    Host().RemoveTrayIcon();
    Host().CloseAllWindows();
    Host().ExitProcess(0);
    quitting = false;
}

bool QuitRequested() {
    return Service<IAppHost>::IsSet() && Host().ExitRequested();
}

bool IsAutoRun() {
    return Service<IAutoStart>::Get().IsOn();
}

bool SetAutoRun(bool on) {
    QString error;
    if (!Service<IAutoStart>::Get().Set(on, &error)) {
        MsgBox(error);
        return false;
    }
    return true;
}

void ShowDefaultWindow() {
    // A first start has no settings yet: rather than an empty frame, the newcomer sees today's affairs, and
    // the choice is stored where the settings dialog shows it (a settings file that cannot be written still
    // shows them this once).
    const QString absent = QStringLiteral("\x01absent");
    QString topShow = GetUserSetting(QStringLiteral("TopShow"), absent);
    if (topShow == absent) {
        topShow = QStringLiteral("1");
        SetUserSetting(QStringLiteral("TopShow"), topShow);
    }
    switch (LenientInt16(topShow)) {
    case 0:
        return;
    case 2:
        Host().ShowScheduleGrid(QDate());
        return;
    default:
        Host().ShowMyAffairs(QDate());
        return;
    }
}

void LoadSetupFlags() {
    gBeepTime = GetUserSettingNumber(QStringLiteral("BeepTime"), QStringLiteral("1"));
    gBeepStartTime = GetUserSettingNumber(QStringLiteral("BeepStartTime"), QStringLiteral("8"));
    gBeepEndTime = GetUserSettingNumber(QStringLiteral("BeepEndTime"), QStringLiteral("18"));
    gCloseAuto = GetUserSettingNumber(QStringLiteral("CloseAuto"), QStringLiteral("0"));
    gIsUpForm = LenientInt16(GetSetup(QStringLiteral("IsUpForm")));
}
