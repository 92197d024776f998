#pragma once

#include <QString>
#include <QtGlobal>

// Settings copied into globals at start-up and updated by the settings dialog.
extern qint16 gBeepTime;
extern qint16 gBeepStartTime;
extern qint16 gBeepEndTime;
extern qint16 gCloseAuto;
extern qint16 gIsUpForm;

// The start-up routine. Returns false when the program could not start (an error was shown and QuitApp ran).
// A quit the user chose on the way (leaving the password prompt, a start-up reminder that closes the
// program) ends it early without an error: QuitApp has run, no later step runs, and the result is true.
bool RunStartup();

// After a restore replaced the files: reads the note file, the settings and today's list again, and has
// every loaded window show them. False with a description when today's list cannot be read (it then stays
// as it was); the rest is reloaded all the same.
bool ReloadAfterRestore(QString* error = nullptr);

// Removes the tray icon, closes every loaded window once and ends the process. Safe to re-enter; once it
// has run, a later call does nothing.
void QuitApp();
// True from the moment QuitApp ends the process: nothing more starts, loads or fires.
bool QuitRequested();

bool IsAutoRun();
bool SetAutoRun(bool on);

void ShowDefaultWindow();
void LoadSetupFlags();
