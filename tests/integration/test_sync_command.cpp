/*
 * Starts the built program as a separate process and judges it by exit code, standard output,
 * standard error and the settings file it leaves behind. Each temporary folder stands for one
 * computer: SetAccount() writes its settings before a run, Quillon() runs the program with that
 * folder as its home, and Setting() reads back what the run stored. The server is shared by the
 * whole class, so what one run uploads stays there for a later run from another folder.
 */
#include "Radicale.h"
#include "TestData.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Quillon --sync as a user runs it, against a Radicale on 127.0.0.1 without passwords that this program
// starts once and stops at its end.
namespace {
// The default code of -1 stands for a run without a usable exit code: one that timed out or
// crashed. It matches neither the 0 nor the 1 that the tests expect.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run Quillon(const QTemporaryDir& home, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Data and settings both go below `home`, so a run cannot touch the real user's files, and two
    // folders behave as two separate computers.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Shanghai"));
    // No desktop session: no Secret Service either, so the password is asked for on standard input.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLON_BINARY), arguments);
    // The empty line answers the password question, which is enough for a server without
    // passwords. Closing the channel then gives end of input, so a further question cannot keep
    // the process waiting until the timeout.
    process.write("\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    // QProcess defines the exit code only after a normal exit, so a crash is turned into -1 here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Must agree with XDG_CONFIG_HOME in Quillon(): both point at the `config` folder below `home`.
QString ConfigPath(const QTemporaryDir& home) {
    return home.filePath(QStringLiteral("config/Quillon/Quillon.conf"));
}

// QSettings writes its file at the latest when `settings` is destroyed on return, so the account
// is on disk before the next process starts.
void SetAccount(const QTemporaryDir& home, const QString& url) {
    QSettings settings(ConfigPath(home), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Sync"));
    settings.setValue(QStringLiteral("Url"), url);
    settings.setValue(QStringLiteral("User"), QStringLiteral("dave"));
    settings.setValue(QStringLiteral("Interval"), 15);
}

QString Setting(const QTemporaryDir& home, const QString& key) {
    return QSettings(ConfigPath(home), QSettings::IniFormat).value(QStringLiteral("Sync/") + key).toString();
}
} // namespace

class TestSyncCommand : public QObject {
    Q_OBJECT
    RadicaleServer radicale_;

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(radicale_.Start({}, &error), qPrintable(error));
    }
    void cleanupTestCase() { radicale_.Stop(); }

    void withoutAnAccountItSaysWhereToSetOne() {
        QTemporaryDir home;
        const Run run = Quillon(home, {QStringLiteral("--sync")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(QStringLiteral("“同步”页")), qPrintable(run.err));
    }

    // The order matters: the first computer needs the imported items before it uploads 4, and the
    // second can download 4 only after that upload.
    void twoComputersShareTheirReminders() {
        QTemporaryDir first;
        QTemporaryDir second;
        QCOMPARE(Quillon(first, {QStringLiteral("--import-ics"),
                                 TestDataPath(QStringLiteral("PhoneIosCalendar.ics"))})
                     .code,
                 0);
        SetAccount(first, radicale_.Url().toString());
        SetAccount(second, radicale_.Url().toString());

        const Run up = Quillon(first, {QStringLiteral("--sync")});
        QCOMPARE(up.code, 0);
        QVERIFY2(up.out.startsWith(QStringLiteral("上传 4，下载 0，删除 0，冲突 0\n")),
                 qPrintable(up.out + up.err));
        // The collections it made are remembered for the next run.
        QCOMPARE(Setting(first, QStringLiteral("CalendarUrl")), QStringLiteral("/dave/quillon-reminders/"));
        // The first part of the path is the user name that SetAccount() stored.
        QCOMPARE(Setting(first, QStringLiteral("TasksUrl")), QStringLiteral("/dave/quillon-tasks/"));
        QCOMPARE(Setting(first, QStringLiteral("AddressBookUrl")), QStringLiteral("/dave/quillon-contacts/"));

        const Run down = Quillon(second, {QStringLiteral("--sync")});
        QCOMPARE(down.code, 0);
        QVERIFY2(down.out.startsWith(QStringLiteral("上传 0，下载 4，删除 0，冲突 0\n")),
                 qPrintable(down.out + down.err));
        const Run again = Quillon(first, {QStringLiteral("--sync")});
        // Compared in full, unlike the two runs above: with nothing to do, the summary line is the
        // whole output. It also shows that the first computer does not take its own uploads for
        // news.
        QCOMPARE(again.out, QStringLiteral("上传 0，下载 0，删除 0，冲突 0\n"));
    }

    void aServerThatCannotBeReachedFailsWithTheReason_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing listening") << "http://127.0.0.1:1/"
                                           << "无法连接服务器";
        QTest::newRow("plain http to another computer") << "http://dav.example.org/"
                                                        << "没有加密";
    }
    void aServerThatCannotBeReachedFailsWithTheReason() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        QTemporaryDir home;
        SetAccount(home, url);
        const Run run = Quillon(home, {QStringLiteral("--sync")});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // The reason goes to standard error alone, so a reader of standard output never gets an
        // error in place of a summary.
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncCommand)
#include "test_sync_command.moc"
