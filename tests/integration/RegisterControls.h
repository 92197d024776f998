#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

// The windowed program refuses to start without its control library: registers it in that environment's home
// only. The test's build gives ORVREGSVR_BINARY and ORVBUTTON_LIBRARY.
inline void RegisterControls(const QProcessEnvironment& env) {
    QProcess registrar;
    registrar.setProcessEnvironment(env);
    registrar.start(QStringLiteral(ORVREGSVR_BINARY),
                    {QStringLiteral("-s"), QStringLiteral(ORVBUTTON_LIBRARY)});
    QVERIFY(registrar.waitForFinished(60000));
    QCOMPARE(registrar.exitCode(), 0);
}
