#include "SingleInstance.h"

#include <QtTest>

// Two claims in one process stand for two starts: the lock and the socket are the same files either way.
class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLaterStartWaitsUntilStartupHasPassed() {
        int shown = 0;
        SingleInstance first;
        QVERIFY(first.Claim([&shown] { ++shown; }));

        // Asked behind the password prompt: held, nothing shown.
        SingleInstance second;
        QVERIFY(!second.Claim([] { QFAIL("a later start never serves requests"); }));
        QTRY_VERIFY(first.RequestHeld());
        QCOMPARE(shown, 0);

        // Passed: shown once, and a later request at once.
        first.Ready();
        QCOMPARE(shown, 1);
        QVERIFY(!first.RequestHeld());
        SingleInstance third;
        QVERIFY(!third.Claim({}));
        QTRY_COMPARE(shown, 2);
        QVERIFY(!first.RequestHeld());
    }

    void aStartThatQuitsAtThePromptDropsWhatItHeld() {
        int shown = 0;
        {
            SingleInstance first;
            QVERIFY(first.Claim([&shown] { ++shown; }));
            SingleInstance second;
            QVERIFY(!second.Claim({}));
            QTRY_VERIFY(first.RequestHeld());
        }
        QCOMPARE(shown, 0);
        // The lock went with it: the next start is the first again.
        SingleInstance next;
        QVERIFY(next.Claim([&shown] { ++shown; }));
        next.Ready();
        QCOMPARE(shown, 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
