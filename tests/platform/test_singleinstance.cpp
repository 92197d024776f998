#include "SingleInstance.h"

#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
// A later start of no known kind: a plain connection to the first's socket.
int ConnectRaw() {
    const QByteArray path =
        QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                          QStringLiteral("/Quillon.socket"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Whether the first has hung up on that connection (it reads as ended, without waiting).
bool HungUp(int fd) {
    pollfd one{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&one, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}
} // namespace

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

    // A later start in another thread, since it waits for the answer while this one serves it.
    void aJobHandedOverWaitsForReadyAndGetsItsReply() {
        QStringList asked;
        SingleInstance first;
        QVERIFY(first.Claim({}, [&asked](const QStringList& arguments) {
            asked = arguments;
            return InstanceReply{3, QByteArrayLiteral("out\n"), QByteArrayLiteral("err\n")};
        }));
        std::atomic<bool> held = false;
        std::atomic<bool> answered = false;
        SingleInstance::HandOver result;
        std::thread later([&] {
            SingleInstance second;
            result =
                second.HandOverJob({QStringLiteral("--import-ics=/tmp/a b.ics"), QStringLiteral("--keep")},
                                   [&held] { held = true; });
            answered = true;
        });
        QTRY_VERIFY(held.load());
        QVERIFY(first.RequestHeld());
        QVERIFY(asked.isEmpty());
        QVERIFY(!answered.load());

        first.Ready();
        QTRY_VERIFY(answered.load());
        later.join();
        QCOMPARE(asked, QStringList({QStringLiteral("--import-ics=/tmp/a b.ics"), QStringLiteral("--keep")}));
        QCOMPARE(result.state, SingleInstance::HandOverState::Answered);
        QCOMPARE(result.reply.code, 3);
        QCOMPARE(result.reply.out, QByteArrayLiteral("out\n"));
        QCOMPARE(result.reply.err, QByteArrayLiteral("err\n"));
        QVERIFY(!first.RequestHeld());
    }

    // Bytes that never make a request line are not kept waiting for one: the first hangs up and goes on.
    void aLaterStartSpeakingNonsenseIsDropped() {
        int shown = 0;
        SingleInstance first;
        QVERIFY(first.Claim([&shown] { ++shown; }));
        first.Ready();
        const int raw = ConnectRaw();
        QVERIFY(raw >= 0);
        const QByteArray nonsense(200, 'x');
        QCOMPARE(::send(raw, nonsense.constData(), size_t(nonsense.size()), MSG_NOSIGNAL),
                 ssize_t(nonsense.size()));
        QTest::ignoreMessage(QtWarningMsg, "a later start sent a line too long to be a request: dropped");
        QTRY_VERIFY(HungUp(raw));
        ::close(raw);

        SingleInstance second;
        QVERIFY(!second.Claim({}));
        QTRY_COMPARE(shown, 1);
    }

    void aJobFindsNobodyWhenNoneRuns() {
        SingleInstance alone;
        QCOMPARE(alone.HandOverJob({QStringLiteral("--export-ics=-")}).state,
                 SingleInstance::HandOverState::NoneRuns);
    }

    // The first quits while it holds the job: the later start is told, not left waiting.
    void aJobHeldByAStartThatQuitsFails() {
        auto first = std::make_unique<SingleInstance>();
        QVERIFY(first->Claim({}, [](const QStringList&) { return InstanceReply{}; }));
        std::atomic<bool> held = false;
        std::atomic<bool> answered = false;
        SingleInstance::HandOver result;
        std::thread later([&] {
            SingleInstance second;
            result = second.HandOverJob({QStringLiteral("--export-ics=-")}, [&held] { held = true; });
            answered = true;
        });
        QTRY_VERIFY(held.load());
        first.reset();
        QTRY_VERIFY(answered.load());
        later.join();
        QCOMPARE(result.state, SingleInstance::HandOverState::Failed);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_singleinstance.moc"
