#include "Fakes.h"

#include "app/StaleCopies.h"

#include <QDir>
#include <QFile>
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
};

QTEST_GUILESS_MAIN(TestStaleCopies)
#include "test_stalecopies.moc"
