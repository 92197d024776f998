#include "QuitSignals.h"

#include <QtTest>

#include <csignal>

namespace {
bool Ignored(int signal) {
    struct sigaction action {};
    return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}
} // namespace

// The signals are installed once per process, so the whole case is one test.
class TestQuitSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hangUpIgnoredAtStartStaysIgnored() {
        // As nohup leaves it; the terminate and interrupt signals as the shell leaves them.
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);

        int quits = 0;
        InstallQuitSignals([&quits] { ++quits; });
        QVERIFY(Ignored(SIGHUP));
        struct sigaction term {};
        QVERIFY(::sigaction(SIGTERM, nullptr, &term) == 0);
        QVERIFY(term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN);

        // A hang-up now passes unnoticed; a terminate request reaches the event loop.
        ::raise(SIGHUP);
        QCoreApplication::processEvents();
        QCOMPARE(quits, 0);
        ::raise(SIGTERM);
        QTRY_COMPARE(quits, 1);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "test_quitsignals.moc"
