/*
 * Starts its own executable a second time to show that asking for a service that was never
 * installed ends the process and prints the service's name. An environment variable tells the one
 * test function whether it is the parent that checks or the child that dies.
 */
#include "services/Clock.h"
#include "services/Service.h"

#include <QProcess>
#include <QtTest>

class TestService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aServiceNeverInstalledStopsWithItsName() {
        // The child run of this same test reaches for the clock with none installed.
        if (qEnvironmentVariableIsSet("QUILLON_SERVICE_CHILD")) {
            Now();
            // Reached only if Now() returns; the child would then exit normally and fail the
            // parent's CrashExit check.
            QFAIL("Get() returned without an installed service");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLON_SERVICE_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("aServiceNeverInstalledStopsWithItsName")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString output =
            QString::fromLocal8Bit(child.readAllStandardError() + child.readAllStandardOutput());
        QVERIFY2(output.contains(QStringLiteral("IClock")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "test_service.moc"
