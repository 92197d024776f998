#include "TestData.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// The program with its own home, so it never touches the user's data, and without a display.
Run Quillon(const QTemporaryDir& home, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLON_BINARY), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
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
        QVERIFY(first.out.contains(QStringLiteral("只导入了前 500 次")));

        const Run again = Quillon(home, {QStringLiteral("--import-ics"), file});
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.startsWith(QStringLiteral("导入提醒 0 个、任务 0 个，跳过 4 个\n")),
                 qPrintable(again.out));

        const Run exported = Quillon(home, {QStringLiteral("--export-ics"), QStringLiteral("-")});
        QCOMPARE(exported.code, 0);
        QVERIFY(exported.out.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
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
        QCOMPARE(Quillon(home, {QStringLiteral("--import-ics"), file}).code, 0);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setpw"));
            db.setDatabaseName(home.filePath(QStringLiteral("data/Quillon/data/dat.db")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("insert or replace into pSetup (SetupName, SetupValue) values "
                                              "('IsSetupPassword', '1'), ('pw', 'secret')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setpw"));
        const QStringList exportAll = {QStringLiteral("--export-ics"), QStringLiteral("-")};
        const Run wrong = Quillon(home, exportAll, "guess\n");
        QCOMPARE(wrong.code, 1);
        QVERIFY(!wrong.out.contains(QStringLiteral("BEGIN:VEVENT")));
        QVERIFY2(wrong.err.contains(QStringLiteral("密码错误")), qPrintable(wrong.err));
        QCOMPARE(Quillon(home, exportAll).code, 1);
        const Run right = Quillon(home, exportAll, "secret\n");
        QCOMPARE(right.code, 0);
        QCOMPARE(right.out.count(QStringLiteral("BEGIN:VEVENT")), 2);
    }

    void failureIsOneChineseLineAndExitCodeOne_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("bad file") << QStringList{"--import-ics",
                                                 TestDataPath(QStringLiteral("UnknownTzid.ics"))}
                                  << "未知的时区";
        QTest::newRow("missing file") << QStringList{"--import-ics", "/nonexistent/x.ics"} << "无法打开它";
        QTest::newRow("unknown option") << QStringList{"--export-ics", "-", "--frobnicate"} << "不认识的选项";
        QTest::newRow("no file name") << QStringList{"--import-ics"} << "后面要跟一个文件名";
        QTest::newRow("keep-actions alone") << QStringList{"--keep-actions"} << "只能和 --import-ics 一起用";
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
        QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(says), qPrintable(run.err));
    }

    void helpAndVersion() {
        QTemporaryDir home;
        const Run help = Quillon(home, {QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char* option :
             {"--export-ics <文件>", "--import-ics <文件>", "--keep-actions", "--version"})
            QVERIFY2(help.out.contains(QString::fromUtf8(option)), option);
        const Run version = Quillon(home, {QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        QVERIFY(version.out.startsWith(QStringLiteral("Quillon ")));
        // None of these start the program's windows or make its folder.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/Quillon"))));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
