#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// One day's backup in <data folder>/backup: dat-yyyy-MM-dd.db, with Note-yyyy-MM-dd.dat and
// config-yyyy-MM-dd.ini beside it when the program had those files that day. The database is written
// last, so its presence means the day's set is complete.
struct BackupInfo {
    QDate date;
    QString databasePath;
    qint64 size = 0; // bytes of the database copy
    // Counts read from the copy itself; -1 when the copy cannot be read (see `problem`).
    qint64 reminders = -1;
    qint64 tasks = -1;
    qint64 contacts = -1;
    QString problem;
};

// How many days of backups are kept: the newest seven, whatever their dates.
inline constexpr int kBackupDaysKept = 7;

// The folder that holds the backups and the copies a restore keeps of the files it replaced.
QString BackupFolder();

// Copies the open database (SQLite's online backup), the note file and config.ini into the backup folder
// under `day`'s date, at once, then removes all but the newest seven days. A backup already made for `day`
// is not made again (true). False with the reason when the copy could not be made; nothing half-written
// stays behind. What an earlier backup left when it was cut short (a ".part" copy, companions without their
// database, days beyond seven) is removed first. A backup still being made in steps is finished first.
bool MakeDailyBackup(const QDate& day, QString* error = nullptr);

// Today's backup made at once (MakeDailyBackup), at the first tick of a new day. A failure is reported
// once in the tray tooltip, never in a message box; a later success takes the report away again.
bool RunDailyBackup(const QDate& today, QString* error = nullptr);

// Today's backup at start-up, made beside the windows: the note file and config.ini are copied at once,
// the database a few pages at a time from the event loop (each step a few milliseconds), then synced to
// disk on a worker and put in place. Pages the program writes meanwhile go into the copy too. The outcome
// is reported in the tray tooltip as RunDailyBackup's. Nothing happens while one is still being made.
void StartDailyBackup(const QDate& today);
// True while the backup StartDailyBackup began is still being made.
bool DailyBackupRunning();
// Quitting: a copy still being made is dropped with its file; one already whole and being synced is put in
// place first. Closing the connection does the same.
void CancelDailyBackup();

// Every day's backup, newest first, with its size and counts.
QList<BackupInfo> ListBackups();

// Checks a backup before anything is replaced: the whole file passes SQLite's integrity check, its
// schema is not newer than this program's, and every table of ours is there.
bool CheckBackup(const QString& databasePath, QString* error = nullptr);

// Replaces the data with `day`'s backup. The backup is checked first; a backup that fails the check
// changes nothing. The present database, note file and config.ini are kept in the backup folder as
// dat-before-restore-<stamp>.db, Note-before-restore-<stamp>.dat and config-before-restore-<stamp>.ini.
// The three files are swapped as one: staged beside their targets, then a restore journal is written,
// and only then renamed into place with the connection closed. A crash before the journal exists leaves
// the old files; a crash after it leaves a journal that FinishInterruptedRestore carries out at the next
// start. Afterwards the database is reopened. Only the files are restored: the caller reloads what the
// program holds of them (today's list, the to-do list, the settings, the open windows).
bool RestoreBackup(const QDate& day, QString* error = nullptr);

// Carries out a restore that a crash interrupted after its journal was written, and removes the staged
// files of one interrupted before it. Runs before the database is opened. True when nothing was left
// to do or everything was finished.
bool FinishInterruptedRestore(QString* error = nullptr);
