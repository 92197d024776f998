/*
 * Installs the build into a temporary prefix with CMake, then checks what landed there and how the
 * installed program behaves. The installation happens once, in initTestCase(), and the other cases
 * read the files through the prefix they share. The last case also runs the installed program in a
 * home prepared with entries that point elsewhere, and reads the registry and autostart files
 * after it has quit.
 */
#include "RegisterControls.h"
#include "WaitForFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace {
// Base name of both the launcher and the AppStream file, so the two are looked up under the same
// id.
const QString kAppId = QStringLiteral("org.example.quillon.Quillon");

// A file that cannot be opened gives an empty array, so a missing file shows up as a failed
// contains() check.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, and returns true only if the file took all the bytes.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the installed files outlast the single cases and are
    // removed at the end.
    QTemporaryDir prefix_;

    QString Installed(const QString& path) const { return prefix_.path() + QLatin1Char('/') + path; }

private Q_SLOTS:
    // Qt Test runs this before the other cases and skips them if it fails, so they can rely on a
    // finished installation.
    void initTestCase() {
        QVERIFY(prefix_.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        // --prefix replaces the prefix the build was configured with, so the test needs no rights
        // to system folders.
        install.start(QStringLiteral(CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_FOLDER), QStringLiteral("--prefix"),
                       prefix_.path()});
        QVERIFY(install.waitForFinished(120000));
        QCOMPARE(install.exitCode(), 0);
    }

    void filesLieInTheirStandardPlaces_data() {
        QTest::addColumn<QString>("path");
        // The folder macro is a string literal that the compiler joins with the file name. The
        // program and library folders come from the build, while "share" below is written out.
        QTest::newRow("program") << QStringLiteral(INSTALL_BINDIR "/Quillon");
        QTest::newRow("registrar") << QStringLiteral(INSTALL_BINDIR "/orvregsvr");
        QTest::newRow("control library") << QStringLiteral(INSTALL_LIBDIR "/libOrvButton.so");
        QTest::newRow("launcher") << QStringLiteral("share/applications/") + kAppId +
                                         QStringLiteral(".desktop");
        QTest::newRow("AppStream") << QStringLiteral("share/metainfo/") + kAppId +
                                          QStringLiteral(".metainfo.xml");
        QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/quillon.svg");
    }
    void filesLieInTheirStandardPlaces() {
        QFETCH(QString, path);
        QVERIFY2(QFileInfo(Installed(path)).isFile(), qPrintable(path));
    }

    void iconIsDrawnAtEachUsualSize_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void iconIsDrawnAtEachUsualSize() {
        QFETCH(int, size);
        // Both %1 marks take the same number, so size 16 reads from the folder 16x16.
        const QImage icon(Installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/quillon.png").arg(size)));
        // An image that is missing or cannot be read has size 0x0 and fails here, before its
        // pixels are asked for.
        QCOMPARE(icon.size(), QSize(size, size));
        // Drawn, not blank: the middle of the clock face is not transparent.
        QVERIFY(qAlpha(icon.pixel(size / 2, size / 2)) > 0);
    }

    void launcherOpensTheInstalledProgram() {
        const QByteArray entry =
            Bytes(Installed(QStringLiteral("share/applications/") + kAppId + ".desktop"));
        // The newlines on both sides make this match a whole line, so added arguments or a key
        // that merely ends in "Exec" would not pass. A bare program name is looked up in PATH.
        QVERIFY(entry.contains("\nExec=Quillon\n"));
        QVERIFY(entry.contains("\nIcon=quillon\n"));
        QVERIFY(entry.contains("\nCategories=Office;Calendar;\n"));
        QVERIFY(entry.contains("\nName=Quillon\n"));
        QVERIFY(entry.contains(QStringLiteral("\nName[zh_CN]=Quillon 个人事务提醒\n").toUtf8()));
    }

    // Run installed, the program registers the installed library over a registry that names the build
    // tree's, and moves a switched-on autostart entry from an old place to itself.
    void installedProgramPointsRegistryAndAutostartAtItself() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QDir().mkpath(home.path() + QStringLiteral("/runtime"));
        QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        // Registers the build tree's library first, so that the program finds an entry it has to
        // replace; the check on `built` below confirms this starting point.
        RegisterControls(env);
        if (QTest::currentTestFailed())
            return;
        const QString registry = home.path() + QStringLiteral("/config/OrvComponents/registry.ini");
        // Symbolic links are resolved, so that the path can be compared with the text in the
        // registry.
        const QString built = QFileInfo(QStringLiteral(ORVBUTTON_LIBRARY)).canonicalFilePath();
        QVERIFY(Bytes(registry).contains(built.toUtf8()));
        const QString autostart = home.path() + QStringLiteral("/config/autostart/OrvQuillon.desktop");
        // Hidden=false marks the entry as switched on, and its Exec path lies outside the prefix,
        // so the program has something to move.
        QVERIFY(Write(autostart,
                      "[Desktop Entry]\nType=Application\nName=Quillon\nExec=\"/old/place/Quillon\"\n"
                      "Hidden=false\nX-GNOME-Autostart-enabled=true\n"));

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(Installed(QStringLiteral(INSTALL_BINDIR "/Quillon")), QStringList());
        QVERIFY(program.waitForStarted());
        // The database file shows that start-up is under way, so the signal does not hit a program
        // that has barely begun.
        QVERIFY(WaitForFile(home.path() + QStringLiteral("/data/Quillon/data/dat.db"), program));
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        const QString installedLibrary =
            QFileInfo(Installed(QStringLiteral(INSTALL_LIBDIR "/libOrvButton.so"))).canonicalFilePath();
        const QByteArray entries = Bytes(registry);
        QVERIFY2(entries.contains(installedLibrary.toUtf8()), entries.constData());
        // An empty registry would pass this check too; the one before it rules that out.
        QVERIFY2(!entries.contains(built.toUtf8()), entries.constData());
        const QByteArray entry = Bytes(autostart);
        const QString installedProgram =
            QFileInfo(Installed(QStringLiteral(INSTALL_BINDIR "/Quillon"))).absoluteFilePath();
        // The path has to stand in quotes and fill the whole line, so nothing of the old place can
        // be left in it.
        QVERIFY2(entry.contains("\nExec=\"" + installedProgram.toUtf8() + "\"\n"), entry.constData());
        // Moving the entry must not switch autostart off.
        QVERIFY(entry.contains("\nHidden=false\n"));
    }
};

// The test itself needs no display: QImage works without a GUI application, and the program it
// starts draws offscreen.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
