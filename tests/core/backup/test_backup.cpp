/*
 * Makes, lists, restores and undoes backups of three files that belong together, the database, the
 * note file and the ini file, and compares names, bytes and row counts afterwards. MakeDailyBackup
 * and MakeBackupNow finish before they return, while StartDailyBackup copies the database in steps
 * from the event loop, so its cases must process events. RestoreBackup replaces the files alone;
 * gReminds and gNotes keep their old content until ReloadAfterRestore is called. What a restore
 * replaces is kept under a "before-restore" name, from which UndoLastRestore works. The start-up
 * cases lay out the files a crash would leave and then call RunStartup.
 */
#include "Fakes.h"

#include "app/mdMain.h"
#include "backup/Backup.h"
#include "mainwindow/Notes.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Setup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// The day the cases count from. startupMakesTodaysBackup sets no clock and still expects this date
// in the file name, so the fake clock has to start on it.
const QDate kDay(2009, 3, 15);

// Gives an empty array for a file that is absent or unreadable as well as for an empty one, so a
// comparison of two results means something only if one is known to have content.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when the file took all the bytes. The file object closes on return, so the content is
// written out before the caller's next step.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A reminder of `day` that today's list picks up.
bool AddRemind(const QString& id, const QDate& day, const QString& text) {
    // The three values are bound in the order id, day, text; the time is the same 10:00 for all.
    // Comparing with 1 makes a failed insert count as false.
    return Execute(QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, "
                                  "RemindDate, IsShowForm, FormType, RemindText, WorkType, WorkText, "
                                  "SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind) values "
                                  "(?, '', ' 000', '10:00', ?, 1, 1, ?, 0, 'File:', '', 0, '0', 0, '', 0)"),
                   {id, day.toString(QStringLiteral("yyyy-MM-dd")), text}) == 1;
}

// A failed query gives -1, which cannot be taken for an empty table's 0. The table name goes into
// the text because SQL cannot bind a name as a value.
qint64 CountOf(const QString& table) {
    const std::optional<RecordSet> rows = Select(QStringLiteral("select count(*) from %1").arg(table));
    return rows ? rows->rows.first().value(0).toLongLong() : -1;
}

// The backup made in steps goes on from the event loop; nothing else posts events here, so waiting for
// the next one never hangs while it runs.
void WaitForTheDailyBackup() {
    while (DailyBackupRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A folder that does not exist gives an empty list, the same as an empty one, so callers need not
// make it first. Hidden files are not listed.
QStringList BackupFiles() {
    return QDir(BackupFolder()).entryList(QDir::Files, QDir::Name);
}

// Every file of the program folder with its bytes, the backup folder left out; the database is read
// through the connection (its file may only change through it).
QMap<QString, QByteArray> Snapshot() {
    QMap<QString, QByteArray> files;
    for (const QString& path : {DatabasePath(), NoteFilePath(), IniFilePath()})
        files.insert(path, QCryptographicHash::hash(Bytes(path), QCryptographicHash::Sha256));
    for (const QString& folder : {DataFolder(), ProgramFolder()}) {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files.insert(folder + QLatin1Char('/') + name, {});
    }
    return files;
}
} // namespace

// The daily backup and the restore get their day as an argument, but MakeBackupNow and the names
// of copies kept by a restore take the time from services.clock; the cases that check such names
// set the clock first.
class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backupIsMadeOnceADayAndSevenDaysAreKept() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Write(NoteFilePath(), "first\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("one")));
        QVERIFY(AddRemind(QStringLiteral("r1"), kDay, QStringLiteral("one")));

        QVERIFY(MakeDailyBackup(kDay));
        const QString today = BackupFolder() + QStringLiteral("/dat-2009-03-15.db");
        const QByteArray firstCopy = Bytes(today);
        // Rules out a comparison of two empty arrays below, which would pass even if no copy had
        // been made.
        QVERIFY(!firstCopy.isEmpty());
        QCOMPARE(Bytes(BackupFolder() + QStringLiteral("/Note-2009-03-15.dat")), QByteArray("first\r\n"));
        QCOMPARE(Bytes(BackupFolder() + QStringLiteral("/config-2009-03-15.ini")), Bytes(IniFilePath()));

        // The same day again: the morning's copy stays as it was.
        QVERIFY(AddRemind(QStringLiteral("r2"), kDay, QStringLiteral("two")));
        // With the note and the reminders changed, a second copy of the same day would differ from
        // the first and be noticed.
        QVERIFY(Write(NoteFilePath(), "second\r\n"));
        // A day that already has its copy is a success, not a failure.
        QVERIFY(MakeDailyBackup(kDay));
        QCOMPARE(Bytes(today), firstCopy);
        QCOMPARE(Bytes(BackupFolder() + QStringLiteral("/Note-2009-03-15.dat")), QByteArray("first\r\n"));

        // Nine more days: the newest seven stay, each with its companions.
        for (int i = 1; i <= 9; ++i)
            QVERIFY(MakeDailyBackup(kDay.addDays(i)));
        // Ten days have been backed up by now, kDay to kDay + 9. Keeping seven removes the days +
        // 0, + 1 and + 2, so the oldest left is + 3.
        const QList<BackupInfo> list = ListBackups();
        QCOMPARE(list.size(), kBackupDaysKept);
        QCOMPARE(list.first().date, kDay.addDays(9));
        QCOMPARE(list.last().date, kDay.addDays(3));
        QStringList expected;
        // Three files for each of the seven days: 21 names, with no companion of a removed day
        // among them.
        for (int i = 3; i <= 9; ++i) {
            const QString tag = kDay.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
            expected << QStringLiteral("Note-%1.dat").arg(tag) << QStringLiteral("config-%1.ini").arg(tag)
                     << QStringLiteral("dat-%1.db").arg(tag);
        }
        QStringList files = BackupFiles();
        // Sorting both lists the same way leaves the comparison to which files exist, not to the
        // order they were listed in.
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
    }

    // "立即备份" twice a day and more: the first copy of a day has the bare date, the daily backup then
    // makes none of its own, and the further ones are numbered so the names sort in the order made, up to
    // the next day's.
    void backupNowNumbersTheDaysFurtherCopiesInTheOrderMade() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(Write(NoteFilePath(), "note\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("value")));
        QString error;
        std::optional<BackupInfo> made = MakeBackupNow(&error);
        QVERIFY2(made, qPrintable(error));
        QCOMPARE(made->date, kDay);
        // The first copy counts as number 1 although its file name shows no number; numbered names
        // begin with _02.
        QCOMPARE(made->number, 1);
        QCOMPARE(made->databasePath, BackupFolder() + QStringLiteral("/dat-2009-03-15.db"));
        QCOMPARE(made->reminders, 0);
        const QByteArray first = Bytes(made->databasePath);
        // Finds the day's copy made by hand and leaves it as the day's backup. The file list
        // further down would show one made in addition.
        QVERIFY(MakeDailyBackup(kDay));
        QCOMPARE(Bytes(made->databasePath), first);

        QStringList expected = {QStringLiteral("dat-2009-03-15.db")};
        // Running from 2 to 11 crosses from one digit to two, where sorting by name could go
        // wrong. One reminder is added before each copy, so copy n holds n - 1 of them.
        for (int n = 2; n <= 11; ++n) {
            QVERIFY(AddRemind(QStringLiteral("r%1").arg(n), kDay, QStringLiteral("提醒")));
            made = MakeBackupNow(&error);
            QVERIFY2(made, qPrintable(error));
            QCOMPARE(made->number, n);
            QCOMPARE(made->reminders, n - 1);
            // Padded to two digits: 2 gives "_02" and 11 gives "_11". Without the zero, "_11"
            // would sort before "_2".
            expected << QStringLiteral("dat-2009-03-15_%1.db").arg(n, 2, 10, QLatin1Char('0'));
        }
        QVERIFY(MakeDailyBackup(kDay.addDays(1)));
        expected << QStringLiteral("dat-2009-03-16.db");
        // The order comes from the names alone: "." sorts before "_", so the bare date leads its
        // numbered copies, and "15_11" sorts before "16".
        QCOMPARE(QDir(BackupFolder()).entryList({QStringLiteral("dat-*")}, QDir::Files, QDir::Name),
                 expected);
        // The companions carry the same name.
        QCOMPARE(Bytes(BackupFolder() + QStringLiteral("/Note-2009-03-15_11.dat")), QByteArray("note\r\n"));
        QVERIFY(QFile::exists(BackupFolder() + QStringLiteral("/config-2009-03-15_02.ini")));

        // Newest first; each one restores its own data.
        const QList<BackupInfo> list = ListBackups();
        // Eleven copies of kDay and one of the next day. The next day leads, then numbers 11 down
        // to 1 stand at index 1 to 11.
        QCOMPARE(list.size(), 12);
        QCOMPARE(list[0].date, kDay.addDays(1));
        QCOMPARE(list[1].number, 11);
        QCOMPARE(list[10].number, 2);
        QCOMPARE(list[11].number, 1);
        // Copy 3 was made after r2 and r3 had been added, so it brings back two reminders, not
        // three.
        QVERIFY2(RestoreBackup(kDay, 3, &error), qPrintable(error));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 2);
        // Without a number the restore takes copy 1, made before the first reminder was added.
        QVERIFY2(RestoreBackup(kDay, &error), qPrintable(error));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 0);
        // Number 12 was not made for this day; the error names the file that was looked for.
        QVERIFY(!RestoreBackup(kDay, 12, &error));
        QVERIFY2(error.contains(QStringLiteral("dat-2009-03-15_12.db")), qPrintable(error));
    }

    void aNinetyNinthCopyOfTheDayIsTheLast() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(MakeDailyBackup(kDay));
        // Puts a copy 99 in place without making those between. The numbers 2 to 98 are free, yet
        // the next copy is refused: counting goes on from the highest number and does not fill
        // gaps.
        QVERIFY(QFile::copy(BackupFolder() + QStringLiteral("/dat-2009-03-15.db"),
                            BackupFolder() + QStringLiteral("/dat-2009-03-15_99.db")));
        const QStringList before = BackupFiles();
        QString error;
        QVERIFY(!MakeBackupNow(&error));
        QVERIFY2(error.contains(QStringLiteral("99")), qPrintable(error));
        // A refusal must leave nothing behind, neither a partial copy nor companions.
        QCOMPARE(BackupFiles(), before);
    }

    // Copies made by hand never push out another day: the newest seven days stay, each with all its copies,
    // and a day that goes takes all of its copies with it.
    void sevenDaysAreKeptWithAllTheirCopies() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Write(NoteFilePath(), "note\r\n"));
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        // The first of the two gets the bare date and the second _02, so the oldest day starts out
        // with two copies.
        QVERIFY(MakeBackupNow());
        QVERIFY(MakeBackupNow());
        for (int i = 1; i <= 6; ++i)
            QVERIFY(MakeDailyBackup(kDay.addDays(i)));
        services.clock.now = QDateTime(kDay.addDays(6), QTime(18, 0));
        // Five more copies on the newest day. If the limit of seven counted copies instead of
        // days, these would push older days out.
        for (int i = 0; i < 5; ++i)
            QVERIFY(MakeBackupNow());
        QList<BackupInfo> list = ListBackups();
        // Two copies of kDay, one for each of the six days after it and five more by hand on the
        // last: 13 copies on seven days.
        QCOMPARE(list.size(), 2 + 6 + 5);
        QCOMPARE(list.last().date, kDay);

        QVERIFY(MakeDailyBackup(kDay.addDays(7)));
        list = ListBackups();
        // The eighth day pushes kDay out with both its copies: 13 - 2 + 1 = 12, that is six daily
        // copies, the five by hand and the new one.
        QCOMPARE(list.size(), 6 + 5 + 1);
        QCOMPARE(list.last().date, kDay.addDays(1));
        // The pattern has a wildcard on both sides, so it finds the note and ini companions of
        // either copy as well as the databases.
        const QStringList gone =
            QDir(BackupFolder()).entryList({QStringLiteral("*2009-03-15*")}, QDir::Files);
        QVERIFY2(gone.isEmpty(), qPrintable(gone.join(QLatin1Char(' '))));
    }

    // "撤销上次恢复" puts back what the newest restore replaced, and keeps in turn what it replaces: undone
    // twice within the same second, the restored data is back.
    void undoPutsBackWhatTheLastRestoreReplaced() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QString error;
        QVERIFY(!LastRestoreKept());
        // With nothing restored yet, the undo fails with a fixed text and does not fall back on an
        // ordinary backup.
        QVERIFY(!UndoLastRestore(&error));
        QCOMPARE(error, QStringLiteral("没有可以撤销的恢复。"));

        QVERIFY(Write(NoteFilePath(), "backup note\r\n"));
        // The backup is made before the reminders are added and the note is changed, so the two
        // states differ in both: no reminder and "backup note" against two reminders and "present
        // note".
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(AddRemind(QStringLiteral("a"), kDay, QStringLiteral("一")));
        QVERIFY(AddRemind(QStringLiteral("b"), kDay, QStringLiteral("二")));
        QVERIFY(Write(NoteFilePath(), "present note\r\n"));

        services.clock.now = QDateTime(kDay, QTime(15, 4, 5));
        QVERIFY2(RestoreBackup(kDay, &error), qPrintable(error));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 0);
        const std::optional<BackupInfo> kept = LastRestoreKept();
        QVERIFY(kept);
        // The time of the kept copy is that of the restore, to the second, not that of the backup
        // it came from.
        QCOMPARE(kept->keptAt, QDateTime(kDay, QTime(15, 4, 5)));
        // Counts the two reminders the restore took out of the database, so it describes the
        // replaced data.
        QCOMPARE(kept->reminders, 2);

        // The clock stands still, so this undo keeps what it replaces within the same second as
        // the copy it reads from. The two must not overwrite each other.
        QVERIFY2(UndoLastRestore(&error), qPrintable(error));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 2);
        QCOMPARE(Bytes(NoteFilePath()), QByteArray("present note\r\n"));
        // The kept copy is now the state the undo replaced, the restored one without reminders,
        // which is what the next undo brings back.
        QCOMPARE(LastRestoreKept()->reminders, 0);

        QVERIFY2(UndoLastRestore(&error), qPrintable(error));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 0);
        QCOMPARE(Bytes(NoteFilePath()), QByteArray("backup note\r\n"));
        // The kept copies are no backups of their own.
        QCOMPARE(ListBackups().size(), 1);
    }

    void aDamagedKeptCopyIsNotPutBack() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(AddRemind(QStringLiteral("a"), kDay, QStringLiteral("一")));
        QString error;
        QVERIFY2(RestoreBackup(kDay, &error), qPrintable(error));
        // The kept copy is found through LastRestoreKept and overwritten, so a file still stands
        // at the expected place but is no database.
        QVERIFY(Write(LastRestoreKept()->databasePath, "not a database"));
        QVERIFY(!UndoLastRestore(&error));
        QVERIFY2(error.contains(QStringLiteral("dat-before-restore-20090315-090000.db")), qPrintable(error));
        // The restored state, without reminder "a", stays in use: the undo has to check the copy
        // before it touches the database.
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 0);
    }

    // The note file is optional. Its absence is recorded by the companion's absence, which a
    // restore then reads as "there was no note".
    void aMissingNoteFileIsNoFailureAndLeavesNoCompanion() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(!QFile::exists(NoteFilePath()));
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(!BackupFiles().contains(QStringLiteral("Note-2009-03-15.dat")));
        QVERIFY(BackupFiles().contains(QStringLiteral("dat-2009-03-15.db")));
    }

    void listShowsSizeAndCountsOfEachCopy() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        for (int i = 0; i < 3; ++i)
            QVERIFY(AddRemind(QStringLiteral("r%1").arg(i), kDay, QStringLiteral("x")));
        QCOMPARE(
            Execute(QStringLiteral("insert into tTask (TaskID, TaskName) values ('t1', 'a'), ('t2', 'b')")),
            2);
        QCOMPARE(
            Execute(QStringLiteral("insert into bus_person (personID, personName) values ('p1', '张三')")),
            1);
        QVERIFY(MakeDailyBackup(kDay));
        // Added after the first copy. The live table now has four reminders while the older entry
        // must still show three, so the counts have to come from each copy.
        QVERIFY(AddRemind(QStringLiteral("later"), kDay, QStringLiteral("x")));
        QVERIFY(MakeDailyBackup(kDay.addDays(1)));

        const QList<BackupInfo> list = ListBackups();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].date, kDay.addDays(1));
        QCOMPARE(list[0].reminders, 4);
        QCOMPARE(list[1].date, kDay);
        QCOMPARE(list[1].reminders, 3);
        QCOMPARE(list[1].tasks, 2);
        QCOMPARE(list[1].contacts, 1);
        // The size is that of the database copy alone, without the companions.
        QCOMPARE(list[1].size, QFileInfo(list[1].databasePath).size());
        QVERIFY(list[1].size > 0);
        QVERIFY(list[1].problem.isEmpty());
    }

    // The restore swaps the files alone; its caller then reloads what the program holds of them.
    void restoreSwapsTheFilesAndTheCallerReloads() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(AddRemind(QStringLiteral("kept"), kDay, QStringLiteral("备份里的提醒")));
        QVERIFY(Write(NoteFilePath(), "old note\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("backup")));
        QVERIFY(MakeDailyBackup(kDay));
        // Read after the backup and before the ini changes, as the bytes the restore has to bring
        // back.
        const QByteArray backupIni = Bytes(IniFilePath());

        // The day goes on: the reminder is deleted, another added, the note and the ini changed.
        QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("kept")));
        QVERIFY(AddRemind(QStringLiteral("new"), kDay, QStringLiteral("后来的提醒")));
        QVERIFY(Write(NoteFilePath(), "new note\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("present")));
        const QByteArray presentIni = Bytes(IniFilePath());
        // Loads "new" into the list, so that it can be seen below that the restore leaves the
        // program's memory alone.
        QVERIFY(LoadTodayReminds());
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("new"))));

        services.clock.now = QDateTime(kDay, QTime(15, 4, 5));
        QString error;
        QVERIFY2(RestoreBackup(kDay, &error), qPrintable(error));
        // Between RestoreBackup and ReloadAfterRestore the list still holds a reminder that the
        // restored database lacks. A caller has to reload before it relies on the list.
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("new"))));
        QVERIFY(!services.host.calls.contains(QStringLiteral("ReloadWindows")));
        QVERIFY2(ReloadAfterRestore(&error), qPrintable(error));
        QCOMPARE(services.host.calls.count(QStringLiteral("ReloadWindows")), 1);

        QVERIFY(gConn().isOpen());
        QCOMPARE(gReminds.Count(), 1);
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("kept"))));
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 1);
        QCOMPARE(Bytes(NoteFilePath()), QByteArray("old note\r\n"));
        // The note list is read again too, and its items are counted from 1.
        QCOMPARE(gNotes.Count(), 1);
        QCOMPARE(gNotes.Item(1)->Caption, QStringLiteral("old note"));
        QCOMPARE(Bytes(IniFilePath()), backupIni);
        QCOMPARE(ReadIni(QStringLiteral("Key")), QStringLiteral("backup"));

        // What was replaced is kept, whole.
        const QString kept = BackupFolder() + QStringLiteral("/%1-before-restore-20090315-150405.%2");
        QCOMPARE(Bytes(kept.arg(QStringLiteral("Note"), QStringLiteral("dat"))), QByteArray("new note\r\n"));
        QCOMPARE(Bytes(kept.arg(QStringLiteral("config"), QStringLiteral("ini"))), presentIni);
        // The note and the ini are compared byte for byte; for the database it is enough that the
        // kept copy passes the check.
        QVERIFY(CheckBackup(kept.arg(QStringLiteral("dat"), QStringLiteral("db"))));
        // Nothing staged stays behind.
        const QStringList hidden =
            QDir(DataFolder()).entryList({QStringLiteral(".restore*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char(' '))));
        // The kept copies are not days of their own.
        QCOMPARE(ListBackups().size(), 1);
    }

    void restoreRemovesANoteFileTheBackupDidNotHave() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Made while there is no note file, so this backup stands for a state without one.
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(Write(NoteFilePath(), "written after the backup\r\n"));
        QVERIFY(gNotes.GetNotes());
        QCOMPARE(gNotes.Count(), 1);
        QString error;
        QVERIFY2(RestoreBackup(kDay, &error), qPrintable(error));
        QVERIFY(ReloadAfterRestore());
        // The restore brings back that state by removing the newer note; leaving it would mix two
        // days.
        QVERIFY(!QFile::exists(NoteFilePath()));
        QCOMPARE(gNotes.Count(), 0);
    }

    // An empty reason is contained in any text, so those rows ask for an error without fixing its
    // words. The others name the cause.
    void damagedBackupIsRefusedWithNothingChanged_data() {
        QTest::addColumn<QString>("defect");
        QTest::addColumn<QString>("reason");
        QTest::newRow("TruncatedHalfway") << "truncated"
                                          << "";
        QTest::newRow("GarbageInATablePage") << "garbage"
                                             << "已损坏";
        QTest::newRow("NotADatabase") << "text"
                                      << "";
        QTest::newRow("NewerSchemaVersion") << "newer"
                                            << "较新版本";
        QTest::newRow("MissingContactsTable") << "missing"
                                              << "bus_person";
        QTest::newRow("NoSuchBackup") << "absent"
                                      << "找不到";
    }
    void damagedBackupIsRefusedWithNothingChanged() {
        QFETCH(QString, defect);
        QFETCH(QString, reason);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        {
            // One transaction for the 300 inserts saves a commit per row; it has to be committed
            // before the backup, which should hold them. At 200 characters each they give at least
            // 60,000 bytes, above the 32,768 required below.
            Transaction transaction;
            for (int i = 0; i < 300; ++i)
                QVERIFY(AddRemind(QStringLiteral("r%1").arg(i), kDay, QString(200, QLatin1Char('x'))));
            QVERIFY(transaction.Commit());
        }
        QVERIFY(Write(NoteFilePath(), "note\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("value")));
        QVERIFY(MakeDailyBackup(kDay));
        const QString copy = BackupFolder() + QStringLiteral("/dat-2009-03-15.db");

        // These two defects leave a sound database with the wrong content, so they are made with
        // SQL. The others damage or remove the file itself.
        if (defect == QLatin1String("newer") || defect == QLatin1String("missing")) {
            const QString statement = defect == QLatin1String("newer")
                                          ? QStringLiteral("pragma user_version = 99")
                                          : QStringLiteral("drop table bus_person");
            // A connection name of its own keeps the program's open connection out of this.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery(db).exec(statement);
            db.close();
            // Qt wants no QSqlDatabase object to hold a connection when it is removed, so the
            // variable is emptied first.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        } else {
            QByteArray bytes = Bytes(copy);
            QVERIFY(bytes.size() > 8 * 4096);
            // Truncation halves the file. The garbage overwrites 512 bytes from 16 bytes into the
            // third block of 4096 from the end, so the length and the start of the file stay right
            // and opening it alone need not reveal the damage.
            if (defect == QLatin1String("truncated"))
                bytes.truncate(bytes.size() / 2);
            else if (defect == QLatin1String("garbage"))
                bytes.replace(bytes.size() - 3 * 4096 + 16, 512, QByteArray(512, '\x5a'));
            else if (defect == QLatin1String("text"))
                bytes = "this is not a database\n";
            else
                QVERIFY(QFile::remove(copy));
            // For the row without a backup nothing may be written, or the removed file would come
            // back.
            if (defect != QLatin1String("absent"))
                QVERIFY(Write(copy, bytes));
        }

        QVERIFY(LoadTodayReminds());
        const qsizetype listed = gReminds.Count();
        // Goes into the database after the list was loaded. A reload would change the count of the
        // list, and a restore would lose the row, so either would show.
        QVERIFY(AddRemind(QStringLiteral("after"), kDay, QStringLiteral("x")));
        const QMap<QString, QByteArray> before = Snapshot();
        const QStringList backupsBefore = BackupFiles();

        QString error;
        QVERIFY(!RestoreBackup(kDay, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(Snapshot(), before);
        // A refused restore must not leave a before-restore copy either: the check has to come
        // before anything is kept.
        QCOMPARE(BackupFiles(), backupsBefore);
        QVERIFY(gConn().isOpen());
        // The 300 reminders of the backup and the one added after it: 301. A restore that had gone
        // through would leave 300.
        QCOMPARE(CountOf(QStringLiteral("tRemind")), 301);
        QCOMPARE(gReminds.Count(), listed);
    }

    void startupFinishesARestoreDecidedBeforeACrash() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(AddRemind(QStringLiteral("restored"), kDay, QStringLiteral("x")));
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(Write(NoteFilePath(), "present\r\n"));
        // Takes the reminder out of the present data, so finding it after the start proves that
        // the backup's database is in use.
        QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("restored")));
        CloseDatabase();

        // The state a crash leaves after the journal was written and the database swapped, with the
        // note file still staged.
        const QString stagedNote = DataFolder() + QStringLiteral("/.restore-Note.dat");
        QVERIFY(Write(stagedNote, "restored\r\n"));
        QVERIFY(QFile::copy(BackupFolder() + QStringLiteral("/dat-2009-03-15.db"), DatabasePath() + ".new"));
        // QFile::rename does not replace an existing file, so the old database is removed first.
        QVERIFY(QFile::remove(DatabasePath()));
        QVERIFY(QFile::rename(DatabasePath() + ".new", DatabasePath()));
        // A line holds a staged file, a tab and its target; "-" means the backup had no such file
        // and the target has to go. The first line names a staged file that no longer exists,
        // because its swap is done, and start-up must accept that.
        QVERIFY(Write(DataFolder() + QStringLiteral("/.restore-journal"),
                      (DataFolder() + QStringLiteral("/.restore-dat.db\t") + DatabasePath() + "\n" +
                       stagedNote + "\t" + NoteFilePath() + "\n-\t" + IniFilePath() + "\n")
                          .toUtf8()));

        QVERIFY(RunStartup());
        QCOMPARE(Bytes(NoteFilePath()), QByteArray("restored\r\n"));
        QVERIFY(!QFile::exists(IniFilePath()));
        QVERIFY(!QFile::exists(stagedNote));
        // The journal goes once its lines are done; left in place, it would make the next start
        // carry out the same restore again.
        QVERIFY(!QFile::exists(DataFolder() + QStringLiteral("/.restore-journal")));
        // The restore has to be finished before today's reminders are loaded, or the list would
        // not match the database.
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("restored"))));
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void startupDropsFilesStagedBeforeTheRestoreWasDecided() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(AddRemind(QStringLiteral("present"), kDay, QStringLiteral("x")));
        QVERIFY(Write(NoteFilePath(), "present\r\n"));
        CloseDatabase();
        const QString staged = DataFolder() + QStringLiteral("/.restore-Note.dat");
        // There is a staged file but no journal. The journal marks the decision: with it start-up
        // completes the restore, without it the staged file is dropped and the present note stays.
        QVERIFY(Write(staged, "half a restore\r\n"));

        QVERIFY(RunStartup());
        QVERIFY(!QFile::exists(staged));
        QCOMPARE(Bytes(NoteFilePath()), QByteArray("present\r\n"));
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("present"))));
    }

    void startupMakesTodaysBackup() {
        TestServices services;
        QVERIFY(RunStartup());
        // RunStartup only begins the backup; the copy is finished from the event loop.
        WaitForTheDailyBackup();
        QVERIFY(QFile::exists(BackupFolder() + QStringLiteral("/dat-2009-03-15.db")));
        // The tray tip serves to report a failed backup, so a successful one leaves it alone.
        QVERIFY(!services.host.calls.contains(QStringLiteral("SetTrayTip")));
    }

    void noBackupBeforeThePasswordPasses() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        CloseDatabase();
        services.host.passwordPassed = false;
        // Leaving the prompt is the user's own quit: start-up ends without an error, having made nothing.
        QVERIFY(RunStartup());
        QVERIFY(services.host.calls.contains(QStringLiteral("ExitProcess(0)")));
        QVERIFY(!DailyBackupRunning());
        // Holds whether the backup folder is empty or was not made at all.
        QVERIFY(BackupFiles().isEmpty());
    }

    // The start-up backup runs from the event loop a few pages at a time; rows written between its steps
    // are in the copy too, and the copy is whole.
    void backupInStepsMakesAWholeCheckedCopy() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(AddRemind(QStringLiteral("before"), kDay, QStringLiteral("x")));
        // Thousands of pages, more than one step copies.
        QCOMPARE(Execute(QStringLiteral("insert into pSetup (SetupName, SetupValue) values ('Big', ?)"),
                         {QByteArray(32 * 1024 * 1024, 'b')}),
                 1);
        QVERIFY(Write(NoteFilePath(), "note\r\n"));

        StartDailyBackup(kDay);
        QVERIFY(DailyBackupRunning());
        // The companions are copied at once.
        QCOMPARE(Bytes(BackupFolder() + QStringLiteral("/Note-2009-03-15.dat")), QByteArray("note\r\n"));
        // A single round of events lets the backup take a step without running it to its end,
        // unlike the waiting loop.
        QCoreApplication::processEvents();
        QVERIFY(DailyBackupRunning());
        const QString copy = BackupFolder() + QStringLiteral("/dat-2009-03-15.db");
        QVERIFY(!QFile::exists(copy));
        // The copy grows under the name ".part" and gets its real name when it is finished, so a
        // half copy is not taken for a backup.
        QVERIFY(QFile::exists(copy + QStringLiteral(".part")));

        QVERIFY(AddRemind(QStringLiteral("meanwhile"), kDay, QStringLiteral("x")));
        // Deletes the big row in the middle of the copy, so pages change that may have been copied
        // already. The finished copy still has to pass the check.
        QVERIFY(DelByKey(QStringLiteral("pSetup"), QStringLiteral("SetupName"), QStringLiteral("Big")));
        WaitForTheDailyBackup();

        QString error;
        QVERIFY2(CheckBackup(copy, &error), qPrintable(error));
        QVERIFY(!QFile::exists(copy + QStringLiteral(".part")));
        const QList<BackupInfo> list = ListBackups();
        QCOMPARE(list.size(), 1);
        // "before" and "meanwhile" both count: the copy shows the data as it was when the copying
        // ended, not when it began.
        QCOMPARE(list.first().reminders, 2);
        QVERIFY(services.host.trayTip.isEmpty());
    }

    // Quitting, or the connection closing (a restore), while the copy is half made: no half file stays,
    // and the next backup makes the day whole.
    void stoppingABackupInStepsLeavesNoHalfFile_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("quitting") << true;
        QTest::newRow("the connection closes") << false;
    }
    void stoppingABackupInStepsLeavesNoHalfFile() {
        QFETCH(bool, quit);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Execute(QStringLiteral("insert into pSetup (SetupName, SetupValue) values ('Big', ?)"),
                         {QByteArray(32 * 1024 * 1024, 'b')}),
                 1);
        QVERIFY(Write(NoteFilePath(), "note\r\n"));
        StartDailyBackup(kDay);
        // Lets the copy begin, so that there is a partial file to clean up.
        QCoreApplication::processEvents();
        QVERIFY(DailyBackupRunning());
        QVERIFY(QFile::exists(BackupFolder() + QStringLiteral("/dat-2009-03-15.db.part")));

        if (quit) {
            QuitApp();
            QVERIFY(services.host.calls.contains(QStringLiteral("ExitProcess(0)")));
        } else {
            // A restore closes the connection that the copy reads from, so closing has to stop the
            // backup as well.
            CloseDatabase();
        }
        QVERIFY(!DailyBackupRunning());
        // An event posted before the stop may still be waiting; it must not take up the copy again
        // or make a new file.
        QCoreApplication::processEvents();
        // The note companion was copied at the very start, so an empty folder means that it was
        // removed along with the partial database.
        QCOMPARE(BackupFiles(), QStringList());

        QVERIFY(services.OpenDatabase());
        // The stopped attempt must not count as the day's backup, or this call would do nothing
        // and there would be no copy to check.
        QVERIFY(MakeDailyBackup(kDay));
        QVERIFY(CheckBackup(BackupFolder() + QStringLiteral("/dat-2009-03-15.db")));
    }

    // What a backup cut short by a crash leaves goes at the next backup, made at once or in steps; what is
    // not of that form stays.
    void leftoversOfACrashGoAtTheNextBackup_data() {
        QTest::addColumn<QStringList>("leftovers");
        QTest::addColumn<bool>("stepped");
        // A row lists files from one kind of interruption. The last one is different: with six
        // days made before today, 2009-03-01 is an eighth whole day and goes because of the limit
        // of seven.
        const QList<std::pair<const char*, QStringList>> rows = {
            {"part of today's copy", {"dat-2009-03-15.db.part"}},
            {"part of an older day with its journal",
             {"dat-2009-03-02.db.part", "dat-2009-03-02.db.part-journal"}},
            {"part of a copy kept by a restore", {"dat-before-restore-20090314-101010.db.part"}},
            {"a companion's save cut short", {"Note-2009-03-14.dat.Ab12Cd", "config-2009-03-14.ini.x9Y8z7"}},
            {"companions without their database", {"Note-2009-03-03.dat", "config-2009-03-03.ini"}},
            {"companions of a numbered copy without its database",
             {"Note-2009-03-14_02.dat", "config-2009-03-14_02.ini"}},
            {"an eighth day", {"dat-2009-03-01.db", "Note-2009-03-01.dat", "config-2009-03-01.ini"}},
        };
        // Each list runs twice, once with the backup made at once and once in steps, because both
        // ways have to clean up.
        for (const auto& [name, files] : rows) {
            QTest::addRow("%s, at once", name) << files << false;
            QTest::addRow("%s, in steps", name) << files << true;
        }
    }
    void leftoversOfACrashGoAtTheNextBackup() {
        QFETCH(QStringList, leftovers);
        QFETCH(bool, stepped);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Write(NoteFilePath(), "note\r\n"));
        QVERIFY(WriteIni(QStringLiteral("Key"), QStringLiteral("value")));
        // Six whole days before today.
        for (int i = 6; i >= 1; --i)
            QVERIFY(MakeDailyBackup(kDay.addDays(-i)));
        // Leftovers named "dat-" get the bytes of a real database, so they can be recognised by
        // name or age and not by damaged content.
        const QByteArray database = Bytes(BackupFolder() + QStringLiteral("/dat-2009-03-14.db"));
        for (const QString& name : leftovers)
            QVERIFY(Write(BackupFolder() + QLatin1Char('/') + name,
                          name.startsWith(QLatin1String("dat-")) ? database : QByteArray("left\r\n")));
        // Files of the user's own, and a kept copy of a restore, are no leftovers.
        const QStringList others = {"readme.txt", "Note-2009-03-14.dat.bak",
                                    "dat-before-restore-20090314-101010.db",
                                    "Note-before-restore-20090314-101010.dat"};
        for (const QString& name : others)
            QVERIFY(Write(BackupFolder() + QLatin1Char('/') + name, "mine"));

        if (stepped) {
            StartDailyBackup(kDay);
            WaitForTheDailyBackup();
        } else {
            QVERIFY(MakeDailyBackup(kDay));
        }

        QStringList expected = others;
        // Seven days with three files each, and the four others: 25 names. A leftover that stayed
        // or a file removed by mistake changes the list.
        for (int i = 6; i >= 0; --i) {
            const QString tag = kDay.addDays(-i).toString(QStringLiteral("yyyy-MM-dd"));
            expected << QStringLiteral("dat-%1.db").arg(tag) << QStringLiteral("Note-%1.dat").arg(tag)
                     << QStringLiteral("config-%1.ini").arg(tag);
        }
        expected.sort();
        QCOMPARE(BackupFiles(), expected);
        QCOMPARE(ListBackups().size(), kBackupDaysKept);
        QVERIFY(CheckBackup(BackupFolder() + QStringLiteral("/dat-2009-03-15.db")));
    }

    void failedBackupShowsInTheTrayTipOnceAndNeverInAMessageBox() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // A plain file where the backup folder belongs: no copy can be made.
        QVERIFY(Write(BackupFolder(), "in the way"));
        QString error;
        // The failure comes back to the caller and also goes to the tray tip, since a backup runs
        // unasked and should not interrupt the user with a message box.
        QVERIFY(!RunDailyBackup(kDay, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(services.host.calls.count(QStringLiteral("SetTrayTip")), 1);
        // The tip names the day after the program's name, then gives the same error text the
        // caller receives.
        QVERIFY(services.host.trayTip.startsWith(QStringLiteral("Quillon\n2009-03-15 的备份失败：")));
        QVERIFY(services.host.trayTip.contains(error));
        QVERIFY(services.messageBox.shown.isEmpty());

        // The next day works again: the tip loses the report.
        QVERIFY(QFile::remove(BackupFolder()));
        QVERIFY(RunDailyBackup(kDay.addDays(1)));
        // The first success after a failure sets the tip back to the plain name.
        QCOMPARE(services.host.trayTip, QStringLiteral("Quillon"));
        QVERIFY(RunDailyBackup(kDay.addDays(2)));
        // Two calls for three backups: one to report the failure and one to clear it. The second
        // success finds nothing to clear and leaves the tip alone.
        QCOMPARE(services.host.calls.count(QStringLiteral("SetTrayTip")), 2);
    }
};

// The backup in steps needs an event loop, which the QCoreApplication made here provides without a
// display.
QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
