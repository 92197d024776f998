#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Settings copied into globals at start-up and updated by the settings dialog.
extern qint16 gBeepTime;
extern qint16 gBeepStartTime;
extern qint16 gBeepEndTime;
extern qint16 gCloseAuto;
extern qint16 gIsUpForm;

// The start-up routine. Returns false when the program did not start (an error was shown and QuitApp ran,
// or the password prompt was not passed). A quit on the way (a start-up reminder that closes the program)
// ends it early without an error: no later step runs.
bool RunStartup();

// Removes the tray icon, closes every loaded window once and ends the process. Safe to re-enter; once it
// has run, a later call does nothing.
void QuitApp();
// True from the moment QuitApp ends the process: nothing more starts, loads or fires.
bool QuitRequested();

bool IsAutoRun();
bool SetAutoRun(bool on);

void ShowDefaultWindow();
// The day gReminds was loaded for; invalid until LoadTodayReminds first succeeds.
extern QDate gRemindsDay;
// Replaces gReminds with fresh records of today's reminders. False with a description when the query fails;
// gReminds then stays as it was. Rows that cannot be read are left out and listed in one message.
bool LoadTodayReminds(QString* error = nullptr);
// Takes a deleted reminder's record out of gReminds. A record that is not in today's list is no error.
void RemoveTodayRemind(const QString& remindID);
void LoadSetupFlags();
