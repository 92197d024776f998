#include "Fakes.h"

#include "app/StaleCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QtTest>

// A process of its own: the lock that marks a running Quillon is taken by the first call and held to the end.
class TestStaleCopies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesStayWhileAnotherQuillonRuns() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        const QString copy = services.folder.Path() + QStringLiteral("/config.ini.Ab12Cd");
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        {
            // Another Quillon holds the lock: its save may be writing this very copy.
            QLockFile other(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                            QStringLiteral("/Quillon.running.lock"));
            QVERIFY(other.tryLock(0));
            QCOMPARE(RemoveStaleSaveCopies(), 0);
            QVERIFY(QFile::exists(copy));
        }
        QCOMPARE(RemoveStaleSaveCopies(), 1);
        QVERIFY(!QFile::exists(copy));
    }

    // Every file saved through a copy beside it leaves that copy when a crash cuts the save short; each such
    // copy goes at the next start, and nothing else does.
    void copyLeftByACrashIsRemovedAndNothingElse_data() {
        QTest::addColumn<QString>("name"); // beneath the program folder
        QTest::addColumn<bool>("removed");
        QTest::newRow("ini copy") << "config.ini.Ab12Cd" << true;
        QTest::newRow("note file copy") << "data/Note.dat.x9Y8z7" << true;
        QTest::newRow("note file in another spelling") << "Data/NOTE.DAT.q1W2e3" << true;
        QTest::newRow("photo copy") << "data/Attain.jpg.Zz00Aa" << true;
        QTest::newRow("note file itself") << "data/Note.dat" << false;
        QTest::newRow("unreadable note kept aside") << "data/Note.dat.unreadable" << false;
        QTest::newRow("five letters") << "data/Note.dat.Ab12C" << false;
        QTest::newRow("database") << "data/dat.db" << false;
        QTest::newRow("backup of the note file") << "data/backup/Note.dat.Ab12Cd" << false;
    }
    void copyLeftByACrashIsRemovedAndNothingElse() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        TestServices services;
        const QString path = services.folder.Path() + QLatin1Char('/') + name;
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left by a crash");
        file.close();
        QCOMPARE(RemoveStaleSaveCopies(), removed ? 1 : 0);
        QCOMPARE(QFile::exists(path), !removed);
    }
};

QTEST_GUILESS_MAIN(TestStaleCopies)
#include "test_stalecopies.moc"
