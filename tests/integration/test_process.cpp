#include "RegisterControls.h"
#include "WaitForFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
// The environment of a program that lives in `home` only, drawn offscreen.
QProcessEnvironment HomeEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A home with its own runtime folder, so that the single-instance lock and socket are this test's alone.
QProcessEnvironment PrivateEnvironment(const QString& home) {
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = HomeEnvironment(home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // The first start tells on its error channel what it did with a later start's request.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillon.instance.info=true"));
    return env;
}

// Reads the first start's error channel until `text` comes, the process ends or a minute has passed.
QByteArray ReadUntil(QProcess& process, const QByteArray& text) {
    QByteArray told;
    QDeadlineTimer deadline(60000);
    while (!told.contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(200);
        told += process.readAllStandardError();
    }
    return told + process.readAllStandardError();
}

// A program folder, made by a first start, whose database asks for the start-up password.
bool MakeHomeWithPassword(const QString& home) {
    const QProcessEnvironment env = HomeEnvironment(home);
    RegisterControls(env);
    if (QTest::currentTestFailed())
        return false;
    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(QUILLON_BINARY), QStringList());
    const QString database = home + QStringLiteral("/data/Quillon/data/dat.db");
    if (!first.waitForStarted() || !WaitForFile(database, first))
        return false;
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    if (!first.waitForFinished(60000) || first.exitCode() != 0)
        return false;
    bool set = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("password"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            set = query.exec(QStringLiteral("delete from pSetup where SetupName = 'IsSetupPassword'")) &&
                  query.exec(QStringLiteral(
                      "insert into pSetup (SetupName, SetupValue) values ('IsSetupPassword', '1')"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("password"));
    return set;
}
} // namespace

class TestProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesFilesAndQuitsOnSignal_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void firstStartCreatesFilesAndQuitsOnSignal() {
        QFETCH(int, signal);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = HomeEnvironment(home.path());
        RegisterControls(env);
        if (QTest::currentTestFailed())
            return;

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(process.waitForStarted());

        const QString folder = home.path() + QStringLiteral("/data/Quillon");
        QVERIFY(WaitForFile(folder + QStringLiteral("/data/dat.db"), process));
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QFile::permissions(folder + QStringLiteral("/data/dat.db")) &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());

        ::kill(static_cast<pid_t>(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void secondStartShowsTheFirstOnesWindow() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment env = PrivateEnvironment(home.path());
        RegisterControls(env);
        if (QTest::currentTestFailed())
            return;

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(WaitForFile(home.path() + QStringLiteral("/data/Quillon/data/dat.db"), first));

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        const QByteArray told = ReadUntil(first, "asked to show the main window");
        QVERIFY2(told.contains("asked to show the main window"), told.constData());
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
    }

    // Leaving the password prompt is the user's choice to quit, not a start-up that failed.
    void leavingThePasswordPromptExitsWithZero_data() {
        QTest::addColumn<QString>("steps");
        QTest::newRow("退出 clicked") << "click:cmdCancel";
        QTest::newRow("Tab to 退出, Enter") << "Tab Tab Return";
        QTest::newRow("Tab to 退出, Space") << "Tab Tab Space";
        QTest::newRow("Esc") << "Escape";
    }
    void leavingThePasswordPromptExitsWithZero() {
        QFETCH(QString, steps);
        if (!passwordHome_) {
            passwordHome_ = std::make_unique<QTemporaryDir>();
            QVERIFY(passwordHome_->isValid());
            QVERIFY(MakeHomeWithPassword(passwordHome_->path()));
        }
        QProcessEnvironment env = HomeEnvironment(passwordHome_->path());
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUILLON_TEST_PLUGINS));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quillonloginkeys"));
        env.insert(QStringLiteral("QUILLON_TEST_LOGIN"), steps);

        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(process.waitForStarted());
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("the program did not end after the password prompt was left");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // While the first start waits at its password prompt, a second start must bring up nothing of the
    // data: the first holds the request until the password has passed, and drops it when the prompt ends the
    // program. A main window built behind the prompt showed the to-do list and today's reminders, and, built
    // before start-up read the note file, wrote its empty rows over it at quitting.
    void secondStartDuringThePasswordPromptShowsNothing_data() {
        QTest::addColumn<bool>("logIn");
        QTest::newRow("the prompt is left") << false;
        QTest::newRow("logged in, then quit") << true;
    }
    void secondStartDuringThePasswordPromptShowsNothing() {
        QFETCH(bool, logIn);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(MakeHomeWithPassword(home.path()));
        const QString folder = home.path() + QStringLiteral("/data/Quillon/data");
        const QByteArray notes("\xc2\xf2\xc5\xa3\xc4\xcc\r\n\xbf\xaa\xbb\xe1\r\n");
        {
            QFile note(folder + QStringLiteral("/Note.dat"));
            QVERIFY(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(note.write(notes), notes.size());
        }
        QProcessEnvironment env = PrivateEnvironment(home.path());
        // No password is stored, so an empty one passes: Enter logs in once the test says so.
        const QString go = home.path() + QStringLiteral("/go");
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QUILLON_TEST_PLUGINS));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("quillonloginkeys"));
        env.insert(QStringLiteral("QUILLON_TEST_LOGIN"), QStringLiteral("wait:%1 Return").arg(go));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(first.waitForStarted());
        // It listens before start-up begins, and start-up stops at the prompt.
        QVERIFY(WaitForFile(home.path() + QStringLiteral("/runtime/Quillon.socket"), first));

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(QUILLON_BINARY), QStringList());
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QByteArray told = ReadUntil(first, "asked to show the main window");
        QVERIFY2(told.contains("asked to show the main window"), told.constData());
        QCOMPARE(first.state(), QProcess::Running);

        if (logIn) {
            QFile(go).open(QIODevice::WriteOnly);
            // Past the password, with the data loaded, the request is served (checked below).
            told += ReadUntil(first, "showing the main window");
        }
        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        QFile note(folder + QStringLiteral("/Note.dat"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        const QByteArray after = note.readAll();
        if (logIn) // the main window writes the entries back, with its empty rows up to nine
            QCOMPARE(after, notes + QByteArray("\r\n").repeated(7));
        else
            QCOMPARE(after, notes);
        told += first.readAllStandardError();
        QVERIFY2(told.contains("held until start-up has passed"), told.constData());
        QCOMPARE(told.contains("showing the main window a later start asked for"), logIn);
    }

private:
    std::unique_ptr<QTemporaryDir> passwordHome_;
};

QTEST_GUILESS_MAIN(TestProcess)
#include "test_process.moc"
