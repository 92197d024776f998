/*
 * Starts the built program as a child process with command-line arguments and checks its exit
 * code, its two output channels and, in some cases, the rows in the SQLite file it leaves. Each
 * case makes a temporary home, and what it builds up lives there, so the order of runs within a
 * case matters. Quillon() makes one complete run; StartRunning() leaves an instance running that
 * later runs find through the runtime folder they share. The login cases steer that instance's
 * password prompt from outside and watch what the waiting run says.
 */
#include "RegisterControls.h"
#include "TestData.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
struct Run {
    // Stays -1 when the run did not start or did not end in time, and is set to -1 after a crash,
    // so neither can pass for the 0 or 1 that the cases expect.
    int code = -1;
    QString out;
    QString err;
};

// The program with its own home and runtime folder (the single-instance lock and socket), so it never
// touches the user's data or finds the user's Quillon, and without a display.
QProcessEnvironment HomeEnvironment(const QTemporaryDir& home) {
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    // The XDG rules want a runtime folder that only its owner can enter, while mkpath() leaves the
    // mode to the umask.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // A fixed zone keeps local times independent of the machine the test runs on.
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    // Plain runs have to manage without a display or a chosen platform. StartRunning() sets
    // QT_QPA_PLATFORM again afterwards, for the windowed program.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Runs the program to its end and returns all it said. An empty `workingFolder` leaves the child
// in the test's own folder, which matters only for relative file names.
Run Quillon(const QTemporaryDir& home, const QStringList& arguments, const QByteArray& input = {},
            const QString& workingFolder = {}) {
    QProcess process;
    process.setProcessEnvironment(HomeEnvironment(home));
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(QUILLON_BINARY), arguments);
    // QProcess buffers this, so it need not wait for the child to be up; the bytes go out while
    // waitForFinished() runs.
    process.write(input);
    // The child sees end of file after the input, or at once when there is none. Without this a
    // run that reads a password would sit there until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Reads a process's error channel until `text` comes, the process ends or a minute has passed.
QByteArray ReadUntil(QProcess& process, const QByteArray& text) {
    QByteArray told;
    QDeadlineTimer deadline(60000);
    // The search runs over all the text gathered so far, so a message that arrives in two pieces
    // is still found.
    while (!told.contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // This waits on the current read channel, which is standard output unless changed, so its
        // result says nothing about the error channel. That one is emptied after each wait of at
        // most 200 ms.
        process.waitForReadyRead(200);
        told += process.readAllStandardError();
    }
    // Picks up what came between the last read and the end of the process. The text is returned
    // after a timeout too, so callers must check for themselves that it holds what they wanted.
    return told + process.readAllStandardError();
}

// The windowed program of that home, drawn offscreen, telling what it does with later starts. Returns once
// it listens for them.
void StartRunning(QProcess& first, const QTemporaryDir& home, const QString& login = {}) {
    QProcessEnvironment env = HomeEnvironment(home);
    RegisterControls(env);
    // A failed check inside a helper returns from that helper only. The failure has to be asked
    // for here, and callers of StartRunning() must do the same before they go on.
    if (QTest::currentTestFailed())
        return;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns on the info messages of this logging category, which the cases read from the error
    // channel to see who did a job.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillon.instance.info=true"));
    // `login` is the script for the password prompt, such as "wait:/some/file Return". Left empty,
    // the test plugin is not asked for and nothing answers a prompt.
    if (!login.isEmpty()) {
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUILLON_TEST_PLUGINS));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quillonloginkeys"));
        env.insert(QStringLiteral("QUILLON_TEST_LOGIN"), login);
    }
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(QUILLON_BINARY), QStringList());
    QVERIFY(first.waitForStarted());
    const QString socket = home.filePath(QStringLiteral("runtime/Quillon.socket"));
    QDeadlineTimer deadline(60000);
    // The socket file is the sign that later starts can connect. The loop also ends when the
    // program does, so an early exit is reported at once and not after a minute.
    while (!QFile::exists(socket) && !deadline.hasExpired() && first.state() == QProcess::Running)
        first.waitForReadyRead(50);
    QVERIFY2(QFile::exists(socket), "the program never listened for later starts");
}

void Stop(QProcess& first) {
    // Once a process has ended, processId() is 0, and kill() with 0 would signal the test's own
    // process group. Such a process also skips the exit checks below.
    if (first.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
}

// The table name is pasted into the SQL, since SQLite cannot bind one, so pass fixed names only.
int StoredRows(const QTemporaryDir& home, const QString& table) {
    // Tells a database or table that could not be read (-1) from an empty table (0).
    int rows = -1;
    {
        // The inner block makes sure that the query and the connection object are gone before
        // removeDatabase(), which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(home.filePath(QStringLiteral("data/Quillon/data/dat.db")));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select count(*) from ") + table) && query.next())
                rows = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return rows;
}

// Needs a home in which the program has already run, so that the database and its pSetup table
// exist. Returns false if the file cannot be opened or the statement fails.
bool SetStartupPassword(const QTemporaryDir& home, const QString& password) {
    bool set = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setpw"));
        db.setDatabaseName(home.filePath(QStringLiteral("data/Quillon/data/dat.db")));
        if (db.open()) {
            QSqlQuery query(db);
            // Both rows go in with one statement, so the switch and the password are stored
            // together or not at all.
            set = query.exec(QStringLiteral("insert or replace into pSetup (SetupName, SetupValue) values "
                                            "('IsSetupPassword', '1'), ('pw', '%1')")
                                 .arg(password));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setpw"));
    return set;
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importPrintsTheSummaryAndExportWritesTheRows() {
        QTemporaryDir home;
        const QString file = TestDataPath(QStringLiteral("PhoneIosCalendar.ics"));
        const Run first = Quillon(home, {QStringLiteral("--import-ics"), file});
        QCOMPARE(first.code, 0);
        QVERIFY2(first.out.startsWith(QStringLiteral("导入提醒 2 个、任务 2 个，跳过 0 个\n")),
                 qPrintable(first.out));
        // The limit named in this message comes back as COUNT=500 in the exported rule below.
        QVERIFY(first.out.contains(QStringLiteral("只导入了前 500 次")));

        // The same home still holds the first import, so its 2 reminders and 2 tasks make up the 4
        // skipped entries.
        const Run again = Quillon(home, {QStringLiteral("--import-ics"), file});
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.startsWith(QStringLiteral("导入提醒 0 个、任务 0 个，跳过 4 个\n")),
                 qPrintable(again.out));

        const Run exported = Quillon(home, {QStringLiteral("--export-ics"), QStringLiteral("-")});
        QCOMPARE(exported.code, 0);
        QVERIFY(exported.out.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
        // Still two after two imports: the second one added no copies.
        QCOMPARE(exported.out.count(QStringLiteral("BEGIN:VEVENT")), 2);
        QCOMPARE(exported.out.count(QStringLiteral("BEGIN:VTODO")), 2);
        QVERIFY(exported.out.contains(QStringLiteral("SUMMARY:Lin's birthday")));
        QVERIFY(exported.out.contains(QStringLiteral("RRULE:FREQ=YEARLY;COUNT=500")));
        QVERIFY(exported.err.isEmpty());
    }

    // With a start-up password set, nothing is read or written before it is typed on standard input.
    void theStartUpPasswordGuardsTheCommandLine() {
        QTemporaryDir home;
        const QString file = TestDataPath(QStringLiteral("PhoneIosCalendar.ics"));
        // Creates the database that takes the password, and gives it rows that a refused export
        // could give away.
        QCOMPARE(Quillon(home, {QStringLiteral("--import-ics"), file}).code, 0);
        QVERIFY(SetStartupPassword(home, QStringLiteral("secret")));
        const QStringList exportAll = {QStringLiteral("--export-ics"), QStringLiteral("-")};
        const Run wrong = Quillon(home, exportAll, "guess\n");
        QCOMPARE(wrong.code, 1);
        QVERIFY(!wrong.out.contains(QStringLiteral("BEGIN:VEVENT")));
        QVERIFY2(wrong.err.contains(QStringLiteral("密码错误")), qPrintable(wrong.err));
        // No input at all: the program meets end of file where the password should be, and has to
        // refuse just as for a wrong one.
        QCOMPARE(Quillon(home, exportAll).code, 1);
        const Run right = Quillon(home, exportAll, "secret\n");
        QCOMPARE(right.code, 0);
        QCOMPARE(right.out.count(QStringLiteral("BEGIN:VEVENT")), 2);
    }

    // With a Quillon running, a later start's job is done by that one, which has the data open, and the later
    // start prints its answer: a relative file name still names the file where the later start stands.
    void aRunningQuillonDoesTheJobHandedToIt() {
        QTemporaryDir home;
        QProcess first;
        StartRunning(first, home);
        if (QTest::currentTestFailed())
            return;
        const QFileInfo file(TestDataPath(QStringLiteral("PhoneIosCalendar.ics")));
        // The running instance keeps the test's working folder while this start stands in the
        // file's folder, so the bare name has to be resolved against the later start's folder.
        const Run imported =
            Quillon(home, {QStringLiteral("--import-ics"), file.fileName()}, {}, file.absolutePath());
        QCOMPARE(imported.code, 0);
        QVERIFY2(imported.out.startsWith(QStringLiteral("导入提醒 2 个、任务 2 个，跳过 0 个\n")),
                 qPrintable(imported.out + imported.err));
        // Kept for the count further down: reading takes the text out of the process's buffer, so
        // this first message cannot be read again.
        QByteArray told = ReadUntil(first, "doing the job a later start handed over");
        QVERIFY2(told.contains("doing the job a later start handed over"), told.constData());

        const Run exported = Quillon(home, {QStringLiteral("--export-ics=-")});
        QCOMPARE(exported.code, 0);
        QCOMPARE(exported.out.count(QStringLiteral("BEGIN:VEVENT")), 2);
        QCOMPARE(exported.out.count(QStringLiteral("BEGIN:VTODO")), 2);

        // A failure is the running one's line, and its exit code.
        const Run missing =
            Quillon(home, {QStringLiteral("--import-ics"), QStringLiteral("nothere.ics")}, {}, home.path());
        QCOMPARE(missing.code, 1);
        QVERIFY(missing.out.isEmpty());
        // Only "nothere.ics" was passed, so the full path shows that the name was completed with
        // the later start's folder.
        QVERIFY2(missing.err.contains(home.filePath(QStringLiteral("nothere.ics"))), qPrintable(missing.err));
        QCOMPARE(missing.err.count(QLatin1Char('\n')), 1);
        // The import, the export and the failed import: three jobs, all done by the running one.
        QDeadlineTimer deadline(60000);
        // ReadUntil() would stop at the first match in new text; here the total has to reach
        // three, counting what `told` already holds.
        while (told.count("doing the job a later start handed over") < 3 && !deadline.hasExpired() &&
               first.state() == QProcess::Running) {
            first.waitForReadyRead(200);
            told += first.readAllStandardError();
        }
        QCOMPARE(told.count("doing the job a later start handed over"), 3);

        // Stopped first, so the rows are counted after the program has finished with its database.
        Stop(first);
        QCOMPARE(StoredRows(home, QStringLiteral("tTask")), 2);
    }

    // The running Quillon still at its password prompt holds the job, and the later start says it waits. Past
    // the password, the job is done; a prompt left ends the program, and the later start says the job was not
    // done.
    void aJobWaitsForTheRunningQuillonsPassword_data() {
        // `answer` is the key pressed at the running instance's prompt, and `code` is the exit
        // code of the later start that waits for it.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        QTest::newRow("password given") << "Return" << 0;
        QTest::newRow("prompt left") << "Escape" << 1;
    }
    void aJobWaitsForTheRunningQuillonsPassword() {
        QFETCH(QString, answer);
        QFETCH(int, code);
        QTemporaryDir home;
        // The export has nothing to write; it is run to create the database that
        // SetStartupPassword() needs.
        QCOMPARE(Quillon(home, {QStringLiteral("--export-ics"), QStringLiteral("-")}).code, 0);
        // No password is stored, so Enter at the prompt passes an empty one.
        QVERIFY(SetStartupPassword(home, QString()));
        // The prompt's script waits for this file to appear, so the test decides when the key is
        // pressed.
        const QString go = home.filePath(QStringLiteral("go"));
        QProcess first;
        StartRunning(first, home, QStringLiteral("wait:%1 %2").arg(go, answer));
        if (QTest::currentTestFailed())
            return;

        // Started by hand, since Quillon() returns only at the end and this case has to look in
        // while the job is waiting.
        QProcess second;
        second.setProcessEnvironment(HomeEnvironment(home));
        second.start(QStringLiteral(QUILLON_BINARY),
                     {QStringLiteral("--import-ics"), TestDataPath(QStringLiteral("PhoneIosCalendar.ics"))});
        QVERIFY(second.waitForStarted());
        second.closeWriteChannel();
        const QByteArray waiting = ReadUntil(second, "正在等待它的启动密码");
        QVERIFY2(QString::fromUtf8(waiting).contains(QStringLiteral("正在等待它的启动密码")),
                 (waiting + second.readAllStandardOutput() + first.readAllStandardError()).constData());
        QCOMPARE(second.state(), QProcess::Running);
        // Nothing has been imported ahead of the password. An unreadable database would give -1
        // and fail here as well.
        QCOMPARE(StoredRows(home, QStringLiteral("tTask")), 0);

        // An empty file is enough: its appearance lets the script go on to the key.
        QFile(go).open(QIODevice::WriteOnly);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), code);
        const QString out = QString::fromUtf8(second.readAllStandardOutput());
        const QString err = QString::fromUtf8(waiting + second.readAllStandardError());
        if (code == 0) {
            QVERIFY2(out.startsWith(QStringLiteral("导入提醒 2 个、任务 2 个，跳过 0 个\n")),
                     qPrintable(out + err));
            Stop(first);
            QCOMPARE(StoredRows(home, QStringLiteral("tTask")), 2);
        } else {
            QVERIFY(out.isEmpty());
            QVERIFY2(err.contains(QStringLiteral("没有执行这个命令")), qPrintable(err));
            // Leaving the prompt makes the running instance quit by itself, so it gets no signal,
            // only a wait.
            QVERIFY(first.waitForFinished(60000));
            QCOMPARE(StoredRows(home, QStringLiteral("tTask")), 0);
        }
    }

    void failureIsOneChineseLineAndExitCodeOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("bad file") << QStringList{"--import-ics",
                                                 TestDataPath(QStringLiteral("UnknownTzid.ics"))}
                                  << "未知的时区";
        QTest::newRow("missing file") << QStringList{"--import-ics", "/nonexistent/x.ics"} << "无法打开它";
        // The export beside the unknown option is valid by itself, yet the case wants empty
        // output, so one bad option has to stop the whole command.
        QTest::newRow("unknown option") << QStringList{"--export-ics", "-", "--frobnicate"} << "不认识的选项";
        QTest::newRow("no file name") << QStringList{"--import-ics"} << "后面要跟一个文件名";
        QTest::newRow("keep-actions alone") << QStringList{"--keep-actions"} << "只能和 --import-ics 一起用";
        QTest::newRow("add without a day or time") << QStringList{"--add", "开会"} << "没有看懂的日期或时间";
        QTest::newRow("add a day that does not exist")
            << QStringList{"--add", "2月30日开会"} << "2月30日不存在";
        QTest::newRow("add a moment gone by") << QStringList{"--add", "2001年1月1日上午9点"} << "已经过去";
        QTest::newRow("add nothing") << QStringList{"--add", "  "} << "请输入要添加的提醒";
        QTest::newRow("add with an export")
            << QStringList{"--add", "明天", "--export-ics", "-"} << "不能同时用";
        QTest::newRow("unwritable export")
            << QStringList{"--export-ics", "/nonexistent/x.ics"} << "无法导出日历";
    }
    void failureIsOneChineseLineAndExitCodeOne() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QTemporaryDir home;
        const Run run = Quillon(home, arguments);
        QCOMPARE(run.code, 1);
        QVERIFY(run.out.isEmpty());
        // Both halves are needed: one newline that is also the last character means exactly one
        // finished line.
        QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }

    // Quick add from the command line says what it stored, and the reminder is there for the export.
    void addStoresWhatItSays() {
        QTemporaryDir home;
        // A far-off year keeps the moment in the future, since a time gone by is refused.
        const Run added =
            Quillon(home, {QStringLiteral("--add"), QStringLiteral("2099年1月1日上午9点 新年")});
        QCOMPARE(added.code, 0);
        QCOMPARE(added.out, QStringLiteral("已添加：2099年1月1日 周四 09:00 新年 · 执行一次\n"));
        QVERIFY(added.err.isEmpty());
        const Run exported = Quillon(home, {QStringLiteral("--export-ics"), QStringLiteral("-")});
        QCOMPARE(exported.code, 0);
        QVERIFY2(exported.out.contains(QStringLiteral("SUMMARY:新年")), qPrintable(exported.out));
        // The time is exported as local time. In UTC, eight hours behind Shanghai, it would read
        // 20990101T010000.
        QVERIFY(exported.out.contains(QStringLiteral("20990101T090000")));
    }

    void helpAndVersion() {
        QTemporaryDir home;
        const Run help = Quillon(home, {QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char* option :
             {"--export-ics <文件>", "--import-ics <文件>", "--keep-actions", "--version", "--add <文字>"})
            QVERIFY2(help.out.contains(QString::fromUtf8(option)), option);
        const Run version = Quillon(home, {QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        // The version number itself is left open, so a new release does not break this case.
        QVERIFY(version.out.startsWith(QStringLiteral("Quillon ")));
        // None of these start the program's windows or make its folder.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/Quillon"))));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
