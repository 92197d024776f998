#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One backup in <data folder>/backup: dat-yyyy-MM-dd.db, with Note-yyyy-MM-dd.dat and
// config-yyyy-MM-dd.ini beside it when the program had those files then. The database is written last,
// so its presence means the set is complete. A day's first backup (the daily one, or the first made by
// hand) carries the bare date; the further ones made by hand that day carry "_02" to "_99" after it
// (dat-yyyy-MM-dd_02.db), so that the names sort by the time they were made, in byte order as in a file
// manager, and the bare names stay those of the daily backups.
struct BackupInfo {
    QDate date;
    int number = 1; // 1 for the bare date, 2 to kBackupsPerDay for "_02" to "_99"
    // Valid for the copy a restore kept of what it replaced: when that restore was made.
    QDateTime keptAt;
    QString databasePath;
    qint64 size = 0; // bytes of the database copy
    // Counts read from the copy itself; -1 when the copy cannot be read (see `problem`).
    qint64 reminders = -1;
    qint64 tasks = -1;
    qint64 contacts = -1;
    QString problem;
};

// How many days of backups are kept: the newest seven, whatever their dates, each with every copy made
// that day; a backup made by hand never pushes out another day's.
inline constexpr int kBackupDaysKept = 7;
// The most backups one day holds: the daily one and those made by hand.
inline constexpr int kBackupsPerDay = 99;

// How many reminders, tasks and contacts a database holds; -1 where it cannot be read.
struct DataCounts {
    qint64 reminders = -1;
    qint64 tasks = -1;
    qint64 contacts = -1;
};
// The open database's counts.
DataCounts CurrentCounts();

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

// A backup now, "立即备份": the day's first one under the bare date when there is none yet, else the next
// number of the day. Made at once as MakeDailyBackup makes it (a backup being made in steps is finished
// first, older days beyond seven are removed); the copy made, with its counts, or none with the reason.
std::optional<BackupInfo> MakeBackupNow(QString* error = nullptr);

// Every backup, newest first (by day, then by number), with its size and counts.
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
// The same for `day`'s backup with that number (1 is the bare date).
bool RestoreBackup(const QDate& day, int number, QString* error = nullptr);

// The copy the newest restore kept of the files it replaced, with its counts; none when no restore kept one.
std::optional<BackupInfo> LastRestoreKept();
// "撤销上次恢复": puts back the copy the newest restore kept, as a restore does (checked first, swapped as
// one, crash-safe), keeping in turn what it replaces, so an undo can itself be undone.
bool UndoLastRestore(QString* error = nullptr);

// The steps of RestoreBackup in their order. A crash before JournalWritten leaves the present files; a crash
// from it on leaves what FinishInterruptedRestore turns into the restored ones.
enum class RestoreStep {
    KeptPresentFiles,
    StagedDatabase,
    StagedNote,
    StagedIni,
    JournalWritten,
    DatabaseClosed,
    PlacedDatabase,
    PlacedNote,
    PlacedIni,
    JournalRemoved,
    Reopened,
};
inline constexpr int kRestoreStepCount = static_cast<int>(RestoreStep::Reopened) + 1;
const char* RestoreStepName(RestoreStep step);

// For the crash test only: called as a restore passes each step, so that it can stop the process exactly
// there. The program never sets it.
using RestoreStepHook = void (*)(RestoreStep step);
void SetRestoreStepHook(RestoreStepHook hook);

// Carries out a restore that a crash interrupted after its journal was written, and removes the staged
// files of one interrupted before it. Runs before the database is opened. True when nothing was left
// to do or everything was finished.
bool FinishInterruptedRestore(QString* error = nullptr);
