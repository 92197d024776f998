// The program's sound player loads the sound stack from its module only when the first sound plays, and
// says clearly when the module is not there; where a module of the program is looked for. No test here makes
// a sound.
#include "LazySoundPlayer.h"
#include "MappedObjects.h"
#include "ProgramModule.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestSoundModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: once loaded, the module stays in this process.
    void theSoundStackIsLoadedByTheFirstSoundOnly() {
        QVERIFY(!Mapped(QStringLiteral("libpulse.so")));
        QVERIFY(!Mapped(QStringLiteral("libsndfile.so")));
        LazySoundPlayer player(QStringLiteral(SOUND_MODULE_FOLDER));
        // Stopping before anything played needs nothing loaded.
        player.StopSound();
        player.StopSoundFile(QStringLiteral("/no/such/sound.wav"));
        QVERIFY(!player.Loaded());
        QVERIFY(!Mapped(QStringLiteral("quillon-sound.so")));

        QString error;
        QVERIFY2(player.Load(&error), qPrintable(error));
        QVERIFY(player.Loaded());
        QVERIFY(error.isEmpty());
        QVERIFY(Mapped(QStringLiteral("quillon-sound.so")));
        QVERIFY(Mapped(QStringLiteral("libpulse.so")));
        QVERIFY(Mapped(QStringLiteral("libsndfile.so")));
        // The module's player answers; nothing plays.
        player.StopSound();
        player.StopSoundFile(QStringLiteral("/no/such/sound.wav"));
    }

    void aMissingModuleIsSaidOnceAndNothingPlays() {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        LazySoundPlayer player(empty.path());
        const QString path = empty.filePath(QStringLiteral("quillon-sound.so"));
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^The sound module %1 could not be loaded: .+ - "
                                                            "reminders show without sound$")
                                                 .arg(QRegularExpression::escape(path))));
        player.PlaySoundFile(QStringLiteral("/no/such/sound.wav"));
        player.Beep(440, 10);
        QVERIFY(!player.Loaded());
        QString error;
        QVERIFY(!player.Load(&error));
        QVERIFY2(error.startsWith(QStringLiteral("The sound module %1 could not be loaded: ").arg(path)),
                 qPrintable(error));
        player.StopSound();
    }

    void aModuleIsFoundBesideTheProgramElseInItsLibraryFolder() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString library = QDir::cleanPath(bin + QStringLiteral("/" QUILLON_MODULES_FROM_BIN));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(library));
        const QString file = QStringLiteral("quillon-sound.so");
        // Neither: the place beside the program, which an error then names.
        QCOMPARE(ProgramModulePath(bin, file), QDir(bin).filePath(file));
        // Installed: the library folder relative to the program's.
        QVERIFY(QFile(QDir(library).filePath(file)).open(QIODevice::WriteOnly));
        QCOMPARE(ProgramModulePath(bin, file), QDir(library).filePath(file));
        // The build tree: beside the program, first.
        QVERIFY(QFile(QDir(bin).filePath(file)).open(QIODevice::WriteOnly));
        QCOMPARE(ProgramModulePath(bin, file), QDir(bin).filePath(file));
    }
};

QTEST_GUILESS_MAIN(TestSoundModule)
#include "test_sound_module.moc"
