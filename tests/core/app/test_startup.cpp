/*
 * Runs RunStartup against a TestServices object whose fakes record host calls, messages and
 * settings, then compares those records and the files on disk with what a start may do. A case
 * first stores settings or prepares a database file, starts, and looks at the results; a false
 * return means a refused database, while a quit at the password prompt still returns true. The
 * connection, gReminds and the setup flags are global and outlive a start, so a case that starts
 * twice closes the database in between. The comparison of the whole folder also waits for the
 * daily backup, which goes on from the event loop after RunStartup has returned.
 */
#include "Fakes.h"
#include "TestData.h"

#include "app/StaleCopies.h"
#include "app/mdMain.h"
#include "backup/Backup.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "store/StoredText.h"

#include <QStandardPaths>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Every file and folder under `root` with its size, its modification time to the nanosecond and its bytes'
// checksum: a folder's time moves when a file (a journal, a copy) is made or removed in it.
QStringList Snapshot(const QString& root) {
    QStringList entries;
    // Hidden brings dot files into the comparison, and NoDotAndDotDot keeps "." and ".." out, so a
    // change in the parent folder cannot make two snapshots differ.
    QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    // The iterator does not list the folder it starts from, so root is added by hand; its own time
    // shows whether something was made or removed directly in it.
    QStringList paths = {root};
    while (walk.hasNext())
        paths.append(walk.next());
    // The iterator promises no order; sorting lets two snapshots be compared position by position.
    paths.sort();
    for (const QString& path : paths) {
        // lstat describes a link itself and not its target. A path that has gone by now is left
        // out of the list.
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        QFile file(path);
        // The regular-file test comes first, so folders and links are not opened and get an empty
        // checksum. A file that cannot be read gets one as well, and is then compared by size and
        // time alone.
        const QByteArray sum =
            S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly)
                ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                : QByteArray();
        // Seconds and nanoseconds are joined without padding: 5 s and 7 ns become "5.7". The text
        // serves to test equality and is no decimal number.
        entries.append(QStringLiteral("%1 %2 %3.%4 %5")
                           .arg(path)
                           .arg(info.st_size)
                           .arg(info.st_mtim.tv_sec)
                           .arg(info.st_mtim.tv_nsec)
                           .arg(QString::fromLatin1(sum)));
    }
    return entries;
}

// Returns at once when no backup runs. Otherwise WaitForMoreEvents sleeps until an event arrives
// instead of spinning, and the state is asked again after each batch.
void WaitForTheDailyBackup() {
    while (DailyBackupRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The owner, group and other bits of a file's mode, without what they mean for the user running the test.
constexpr QFile::Permissions kModeBits(0x7077);

// A host whose window closing calls QuitApp again, as closing the hidden host window does.
class ReenteringHost final : public IAppHost {
public:
    QStringList calls;
    bool AskPassword() override { return true; }
    void LoadHostWindow() override {}
    bool TrayAvailable() const override { return true; }
    void ShowMainWindow() override {}
    void ShowMyAffairs(const QDate&) override {}
    void ShowScheduleGrid(const QDate&) override {}
    void RemoveTrayIcon() override { calls.append(QStringLiteral("RemoveTrayIcon")); }
    void SetTrayTip(const QString&) override {}
    void CloseAllWindows() override {
        // Recorded before the nested QuitApp, so whatever that call did would stand after this
        // entry. If QuitApp did not notice that it is already at work, the two would call each
        // other without end.
        calls.append(QStringLiteral("CloseAllWindows"));
        QuitApp();
    }
    void ReloadWindows() override {}
    void ExitProcess(int) override {
        calls.append(QStringLiteral("ExitProcess"));
        // Set here and not in CloseAllWindows, so ExitRequested is still false during the nested
        // QuitApp, which therefore cannot rely on it to stop.
        exited = true;
    }
    bool ExitRequested() const override { return exited; }
    bool exited = false;
};
} // namespace

// Qt Test runs the private slots as cases and feeds a slot the rows of the slot with the same name
// plus "_data". A case builds its own TestServices, so settings and recorded calls start afresh;
// the globals do not.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A null string for min or topShow means the setting is absent, while "" is a stored empty
    // value. The rows depend on that difference: an absent TopShow marks a first start, an empty
    // one does not.
    void startupOrder_data() {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("topShow");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("topShowAfter"); // null: still absent
        const QStringList shown = {"LoadHostWindow", "ShowMainWindow"};
        // A first start: My Affairs for today, and the choice stored as the settings dialog's "当前事务".
        QTest::newRow("first start") << QString() << QString() << true
                                     << (shown + QStringList{"ShowMyAffairs"}) << "1";
        QTest::newRow("TopShow 0") << "0"
                                   << "0" << true << shown << "0";
        // A stored empty value opens no further window, as "0" does, and is not replaced by the
        // "1" of a first start.
        QTest::newRow("TopShow empty") << "0"
                                       << "" << true << shown << "";
        QTest::newRow("TopShow 1") << "0"
                                   << "1" << true << (shown + QStringList{"ShowMyAffairs"}) << "1";
        QTest::newRow("TopShow 2") << "0"
                                   << "2" << true << (shown + QStringList{"ShowScheduleGrid"}) << "2";
        QTest::newRow("TopShow 3") << "0"
                                   << "3" << true << (shown + QStringList{"ShowMyAffairs"}) << "3";
        // A number without a window of its own opens My Affairs as "1" does, yet the stored "9"
        // stays as it is.
        QTest::newRow("TopShow other") << "0"
                                       << "9" << true << (shown + QStringList{"ShowMyAffairs"}) << "9";
        QTest::newRow("Min 1: tray only") << "1"
                                          << "2" << true << QStringList{"LoadHostWindow"} << "2";
        // Nothing was shown yet: the first window the user opens from the tray is the first start.
        QTest::newRow("Min 1, first start: tray only")
            << "1" << QString() << true << QStringList{"LoadHostWindow"} << QString();
        // With no tray icon there would be nothing to open a window from, so Min 1 gives way and
        // the start goes on as if Min were "0".
        QTest::newRow("Min 1 without a tray")
            << "1"
            << "2" << false << (shown + QStringList{"ShowScheduleGrid"}) << "2";
        QTest::newRow("Min 2 shows") << "2"
                                     << "0" << true << shown << "0";
    }
    void startupOrder() {
        QFETCH(QString, min);
        QFETCH(QString, topShow);
        QFETCH(bool, tray);
        QFETCH(QStringList, expected);
        QFETCH(QString, topShowAfter);
        TestServices services;
        // Tested with isNull and not isEmpty, so that the row with an empty TopShow really stores
        // its empty value.
        if (!min.isNull())
            services.userSettings.values.insert(QStringLiteral("Min"), min);
        if (!topShow.isNull())
            services.userSettings.values.insert(QStringLiteral("TopShow"), topShow);
        services.host.trayAvailable = tray;

        QVERIFY(RunStartup());
        // Compares the whole list, so an additional call such as AskPassword or a changed order
        // fails too.
        QCOMPARE(services.host.calls, expected);
        // Presence is checked on its own because value() gives a null string for an absent key,
        // and null and empty QStrings compare as equal.
        QCOMPARE(services.userSettings.values.contains(QStringLiteral("TopShow")), !topShowAfter.isNull());
        QCOMPARE(services.userSettings.values.value(QStringLiteral("TopShow")), topShowAfter);
        QVERIFY(gConn().isOpen());
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void firstStartShowsMyAffairsOnlyOnce() {
        TestServices services;
        QVERIFY(RunStartup());
        QCOMPARE(services.host.calls.count(QStringLiteral("ShowMyAffairs")), 1);
        // The user turns the start window off in the settings: the next start keeps that.
        services.userSettings.values.insert(QStringLiteral("TopShow"), QStringLiteral("0"));
        // The second start must open the file anew, as a new process would. The user settings stay
        // in services, which is what carries the choice over.
        CloseDatabase();
        services.host.calls.clear();
        QVERIFY(RunStartup());
        QCOMPARE(services.host.calls, (QStringList{"LoadHostWindow", "ShowMainWindow"}));
        QCOMPARE(services.userSettings.values.value(QStringLiteral("TopShow")), QStringLiteral("0"));
    }

    // A later start that finds nothing to change writes nothing: no transaction, no journal made and removed,
    // no copy; every file of the program folder keeps its bytes and its time, and so does the folder.
    void aStartWithNothingToDoWritesNothing() {
        TestServices services;
        // The time is fixed because both the day's backup and today's reminders depend on it.
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30));
        services.userSettings.values.insert(QStringLiteral("TopShow"), QStringLiteral("1"));
        QVERIFY(RunStartup());
        // Set for 18:00, later than both starts at 14:30 and 14:40, so the reminder is still to
        // come when the second start loads it.
        QVERIFY(clsRemind()
                    .Add(QStringLiteral(" 000"), QTime(18, 0), QDate(2009, 3, 15), 1, 1,
                         QStringLiteral("晚上的提醒"), 0, QStringLiteral("File:"), QString(), 0,
                         QStringLiteral("0"), 0, QString())
                    .size() > 0);
        // Must come before CloseDatabase: closing the connection ends a half-made copy, and the
        // second start would then have a backup to make.
        WaitForTheDailyBackup();
        CloseDatabase();
        ClearTodayReminds();
        const QStringList before = Snapshot(services.folder.Path());
        // Guards against a comparison that proves nothing: root alone already gives one entry.
        QVERIFY(before.size() > 3);

        // Ten minutes later is 14:40 on the same day, whose backup exists already. A step past
        // midnight would make a new copy due.
        services.clock.now = services.clock.now.addSecs(600);
        QVERIFY(RunStartup());
        WaitForTheDailyBackup();
        // Shows that the second start went as far as loading the day, and did not keep the folder
        // unchanged merely by stopping early.
        QCOMPARE(gReminds.Count(), 1);
        CloseDatabase();
        QCOMPARE(Snapshot(services.folder.Path()), before);
        ClearTodayReminds();
    }

    void passwordPromptComesBeforeEverythingElse() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The password flag is stored in the database, not in the user settings, so the file has
        // to be opened, changed and closed before the start.
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        CloseDatabase();

        // Not passed: the user quit, which is no failure; nothing after the prompt runs.
        services.host.passwordPassed = false;
        QVERIFY(RunStartup());
        // RunStartup returns true here as it does for a completed start, so a caller has to ask
        // QuitRequested as well before it goes on.
        QVERIFY(QuitRequested());
        QCOMPARE(services.host.calls,
                 (QStringList{"AskPassword", "RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));

        // The fake host still holds the first run's calls and its exit request; without the reset
        // the second run would begin as one that is quitting.
        services.host.calls.clear();
        services.host.exitRequested = false;
        services.host.passwordPassed = true;
        QVERIFY(RunStartup());
        // My Affairs opens because the start that was broken off stored no TopShow: this one still
        // counts as the first.
        QCOMPARE(services.host.calls,
                 (QStringList{"AskPassword", "LoadHostWindow", "ShowMainWindow", "ShowMyAffairs"}));
    }

    // The flag is compared as text: "1 " with its trailing blank is not "1", although a conversion
    // to a number would take both for 1.
    void passwordIsAskedOnlyForExactlyOne() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1 ")));
        CloseDatabase();
        QVERIFY(RunStartup());
        QVERIFY(!services.host.calls.contains(QStringLiteral("AskPassword")));
    }

    void startupMakesAnOpenFolderAndDatabasePrivate() {
        TestServices services;
        const QString data = services.folder.Path() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(services.OpenDatabase());
        CloseDatabase();
        QFile file(data + QStringLiteral("/dat.db"));
        // Read, write and enter for the owner, read and enter for the rest: 0755. The database
        // file below gets 0644.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        // The modes are opened up after the database is closed, so it is RunStartup that has to
        // tighten them.
        QVERIFY(QFile::setPermissions(services.folder.Path(), open));
        QVERIFY(QFile::setPermissions(data, open));
        QVERIFY(QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ReadGroup | QFile::ReadOther));

        QVERIFY(RunStartup());
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        // All six group and other bits must be gone, which turns 0755 into 0700 for the two
        // folders and 0644 into 0600 for the file.
        QCOMPARE(QFile::permissions(services.folder.Path()) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(data) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(file.fileName()) & others, QFile::Permissions());
        // Tightening must not take the owner's write bit along, as the program stores its data in
        // this file.
        QVERIFY(QFile::permissions(file.fileName()) & QFile::WriteOwner);
    }

    void databaseThatCannotOpenShowsMessageAndQuits() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path() + QStringLiteral("/data")));
        QFile file(services.folder.Path() + QStringLiteral("/data/dat.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bytes lack the header SQLite looks for, so the file is no database. An empty file
        // would not do here, because SQLite takes one for a new, empty database.
        file.write(QByteArray(4096, 'x'));
        file.close();

        QVERIFY(!RunStartup());
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QLatin1String("dat.db")));
        // A refused start goes through the same closing steps as a quit and also ends with code 0;
        // the failure shows in the return value and the message.
        QCOMPARE(services.host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
    }

    // Two sources feed the flags: the user settings give the beep times and CloseAuto, the
    // database gives IsUpForm. With nothing stored, the defaults are 1, 8, 18, 0 and 0.
    void setupFlagsLoadWithDefaultsAndLeadingNumbers() {
        TestServices services;
        QVERIFY(RunStartup());
        QCOMPARE(gBeepTime, qint16(1));
        QCOMPARE(gBeepStartTime, qint16(8));
        QCOMPARE(gBeepEndTime, qint16(18));
        QCOMPARE(gCloseAuto, qint16(0));
        QCOMPARE(gIsUpForm, qint16(0));

        // An absent key gives the default, but a present one without a leading number gives 0:
        // "abc" turns the start hour into 0, not back into 8, and "12abc" is read as 12.
        services.userSettings.values = {
            {"BeepTime", "0"}, {"BeepStartTime", "abc"}, {"BeepEndTime", "12abc"}, {"CloseAuto", "1"}};
        QVERIFY(SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        LoadSetupFlags();
        QCOMPARE(gBeepTime, qint16(0));
        QCOMPARE(gBeepStartTime, qint16(0));
        QCOMPARE(gBeepEndTime, qint16(12));
        QCOMPARE(gCloseAuto, qint16(1));
        QCOMPARE(gIsUpForm, qint16(1));
    }

    void quitAppClosesEachWindowOnceWhenReentered() {
        TestServices services;
        ReenteringHost host;
        // Puts the re-entering host in place of the fake one. It is declared after host and so is
        // destroyed first, while host still exists.
        ServiceGuard<IAppHost> guard(&host);
        QuitApp();
        // The nested call adds nothing between CloseAllWindows and ExitProcess: the outer call
        // alone finishes the quit.
        QCOMPARE(host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess"}));
        // A later quit (the event loop ending) finds nothing left to close.
        QuitApp();
        QCOMPARE(host.calls.size(), 3);
    }

    void autoRunGoesThroughTheService() {
        TestServices services;
        QVERIFY(!IsAutoRun());
        QVERIFY(SetAutoRun(true));
        QVERIFY(IsAutoRun());
        QVERIFY(SetAutoRun(false));
        QVERIFY(!IsAutoRun());
        // From here on the fake service fails with this text, which the user must see once and
        // unchanged while SetAutoRun returns false.
        services.autoStart.failWith = QStringLiteral("磁盘已满");
        QVERIFY(!SetAutoRun(true));
        QCOMPARE(services.messageBox.shown, QStringList{QStringLiteral("磁盘已满")});
    }

    // Start-up refuses a database it cannot use or that is not its own, says why, and leaves the file
    // exactly as it was.
    void refusedDatabaseIsLeftUntouched_data() {
        // The words are fragments the message must contain, such as the version number or the
        // names of tables and columns, so its wording can change around them.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("newer Quillon") << "NewerUserVersion.sql" << QStringList{"更新版本", "7"};
        QTest::newRow("another program's tables")
            << "ForeignTables.sql" << QStringList{"不是 Quillon 的数据库", "invoices", "customers"};
        QTest::newRow("a table lacks a column")
            << "RemindTableWithoutIsDoRemind.sql" << QStringList{"tRemind", "IsDoRemind"};
    }
    void refusedDatabaseIsLeftUntouched() {
        QFETCH(QString, script);
        QFETCH(QStringList, words);
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(BuildDatabase(DatabasePath(), script));
        // Bytes and mode are taken after the script has built the file and before the start, the
        // one step that could change them.
        const QByteArray before = FileBytes(DatabasePath());
        const QFile::Permissions mode = QFile::permissions(DatabasePath());

        QVERIFY(!RunStartup());
        QCOMPARE(services.messageBox.shown.size(), 1);
        const QString message = services.messageBox.shown.first();
        QVERIFY2(message.contains(DatabasePath()), qPrintable(message));
        for (const QString& word : words)
            QVERIFY2(message.contains(word), qPrintable(message));
        QCOMPARE(services.host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
        QCOMPARE(FileBytes(DatabasePath()), before);
        // Start-up tightens the mode of a database it accepts; one it refuses must keep even its
        // mode, so the refusal has to come first.
        QCOMPARE(QFile::permissions(DatabasePath()), mode);
        // SQLite puts its rollback journal beside the file when it begins to write, so a journal
        // left here would mean that a change was started.
        QVERIFY(!QFile::exists(DatabasePath() + QStringLiteral("-journal")));
    }

    void readOnlyDatabaseIsRefusedWithItsPath() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        CloseDatabase();
        QVERIFY(QFile::setPermissions(DatabasePath(), QFile::ReadOwner));
        const QByteArray before = FileBytes(DatabasePath());

        {
            FileModesApply modes;
            QVERIFY(!RunStartup());
        }
        QCOMPARE(services.messageBox.shown.size(), 1);
        const QString message = services.messageBox.shown.first();
        QVERIFY2(message.startsWith(QStringLiteral("数据库文件只读")), qPrintable(message));
        QVERIFY2(message.contains(DatabasePath()), qPrintable(message));
        QCOMPARE(services.host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
        QCOMPARE(FileBytes(DatabasePath()), before);
        // QFile::permissions also reports what the current user may do. A file the owner can read
        // gives 0x4400, and the mask 0x7077 reduces that to 0x4000, ReadOwner.
        QCOMPARE(QFile::permissions(DatabasePath()) & kModeBits, QFile::Permissions(QFile::ReadOwner));
    }

    // Each damaged row is left out and left alone; the rest of the day still loads, and one message names
    // every row skipped.
    void unreadableRowsAreSkippedAndNamedOnce() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        CloseDatabase();
        QVERIFY(BuildDatabase(DatabasePath(), QStringLiteral("UnreadableRemindRows.sql")));
        // gReminds is global, so reminders of an earlier case have to go before the texts are
        // compared.
        ClearTodayReminds();

        QVERIFY(RunStartup());
        QStringList texts;
        for (const cRemindRef& r : gReminds)
            texts.append(r->RemindText);
        // The readable rows must come in this order; it is compared along with the texts.
        QCOMPARE(texts, (QStringList{"good start-up", "good morning", "good evening"}));
        QCOMPARE(services.messageBox.shown.size(), 1);
        const QString message = services.messageBox.shown.first();
        for (const char* id :
             {"20090315080000002", "20090315080000003", "20090315080000004", "20090315080000005"})
            QVERIFY2(message.contains(QLatin1String(id)), qPrintable(message));
        // These columns belong to the four ids above in the same order: the row ending in 2 has a
        // bad IsShowForm, the one ending in 5 a bad RemindDate.
        for (const char* column : {"IsShowForm", "WorkType", "RemindTime", "RemindDate"})
            QVERIFY2(message.contains(QLatin1String(column)), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("20090315080000001")));
        QVERIFY(services.host.calls.contains(QStringLiteral("LoadHostWindow")));

        // The damaged rows are still there as they were.
        const std::optional<RecordSet> rows =
            Select(QStringLiteral("select IsShowForm, WorkType, RemindTime, RemindDate from tRemind "
                                  "where RemindID in ('20090315080000002', '20090315080000003', "
                                  "'20090315080000004', '20090315080000005') order by RemindID"));
        // An empty optional means the query failed. Both it and the count are checked before rows
        // are taken by index; ordering by id puts the ids ending in 2 to 5 at 0 to 3.
        QVERIFY(rows && rows->RecordCount() == 4);
        QCOMPARE(rows->rows.at(0).value(0).toString(), QStringLiteral("x"));
        QVERIFY(rows->rows.at(1).value(1).isNull());
        QCOMPARE(rows->rows.at(2).value(2).toString(), QStringLiteral("25:99"));
        QCOMPARE(rows->rows.at(3).value(3).toString(), QStringLiteral("someday"));
        ClearTodayReminds();
    }

    // Copies left by a save cut short go; everything else in the two folders stays.
    void staleSaveCopiesAreRemovedAtStartup() {
        TestServices services;
        const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                 QStringLiteral("/Quillon");
        QVERIFY(QDir().mkpath(services.folder.Path()));
        QVERIFY(QDir().mkpath(settings));
        // The form of a leftover is the settings file's full name, a dot and six letters or
        // digits.
        const QStringList gone = {services.folder.Path() + "/config.ini.Ab12Cd",
                                  services.folder.Path() + "/config.ini.zzzzzz",
                                  settings + "/Quillon.conf.x9Y8z7"};
        // Names that miss the form in one respect: a suffix of three or five characters, something
        // after the six, or another base name, besides the two settings files themselves.
        const QStringList kept = {
            services.folder.Path() + "/config.ini",       services.folder.Path() + "/config.ini.bak",
            services.folder.Path() + "/config.ini.Ab12C", settings + "/Quillon.conf",
            settings + "/Quillon.conf.x9Y8z7.old",        settings + "/Other.conf.x9Y8z7"};
        for (const QString& path : gone + kept) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Quillon]\n");
        }
        // "Folder" has six letters and so fits the form, but a folder is not a file a save left
        // behind and must stay.
        QVERIFY(QDir().mkpath(services.folder.Path() + "/config.ini.Folder"));

        QVERIFY(RunStartup());
        for (const QString& path : gone)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        for (const QString& path : kept)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(services.folder.Path() + "/config.ini.Folder").isDir());
        // A second call finds nothing more to remove, and the folder that fits the form is not
        // counted either.
        QCOMPARE(RemoveStaleSaveCopies(), 0);
    }
};

// Makes a QCoreApplication, which waiting for the backup's events needs, without needing a
// display.
QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
