// The pure parts of the real sound services: decoding, the default sound, tone synthesis and the waiting
// bound. Nothing here plays a sound.
#include "LinuxSpeaker.h"
#include "PulseSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>

#include <sndfile.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
bool WriteWav(const QString& path, const std::vector<int16_t>& samples, int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

int ZeroCrossings(const std::vector<int16_t>& samples) {
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings;
}
} // namespace

class TestSoundPlatform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toneHasThePitchAndLength_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("duration");
        QTest::newRow("alarm 800 Hz") << 800 << 200;
        QTest::newRow("alarm 860 Hz") << 860 << 200;
        QTest::newRow("chime 400 Hz") << 400 << 300;
        QTest::newRow("chime 600 Hz") << 600 << 300;
    }
    void toneHasThePitchAndLength() {
        QFETCH(int, frequency);
        QFETCH(int, duration);
        const PcmSound tone = LinuxSpeaker::SynthesizeTone(frequency, duration, 44100);
        QCOMPARE(tone.channels, 1);
        QCOMPARE(tone.sampleRate, 44100);
        QCOMPARE(tone.DurationMs(), qint64(duration));
        QCOMPARE(tone.Frames(), qint64(44100) * duration / 1000);
        // Two zero crossings per period.
        const int expected = 2 * frequency * duration / 1000;
        QVERIFY2(std::abs(ZeroCrossings(tone.samples) - expected) <= 2,
                 qPrintable(QString::number(ZeroCrossings(tone.samples))));
        // Loud in the middle, silent at both ends: no click.
        int16_t peak = 0;
        for (const int16_t s : tone.samples)
            peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
        QVERIFY(peak > 15000 && peak < 17000);
        QVERIFY(std::abs(tone.samples.front()) < 200);
        QVERIFY(std::abs(tone.samples.back()) < 200);
    }

    void noToneForNothing() {
        QVERIFY(LinuxSpeaker::SynthesizeTone(0, 200).samples.empty());
        QVERIFY(LinuxSpeaker::SynthesizeTone(800, 0).samples.empty());
        QVERIFY(LinuxSpeaker::SynthesizeTone(800, -5).samples.empty());
        // An absurd length is cut rather than filling memory.
        QVERIFY(LinuxSpeaker::SynthesizeTone(800, 100000000, 8000).DurationMs() <= 10000);
    }

    void decodesASoundFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("提醒 sound.wav"));
        std::vector<int16_t> samples;
        for (int i = 0; i < 2 * 8000; ++i)
            samples.push_back(static_cast<int16_t>((i * 37) % 20000 - 10000));
        QVERIFY(WriteWav(path, samples, 8000, 2));
        const std::optional<PcmSound> sound = PulseSoundPlayer::Decode(path);
        QVERIFY(sound.has_value());
        QCOMPARE(sound->sampleRate, 8000);
        QCOMPARE(sound->channels, 2);
        QCOMPARE(sound->Frames(), qint64(8000));
        QCOMPARE(sound->DurationMs(), qint64(1000));
        QVERIFY(sound->samples == samples);
        QCOMPARE(PulseSoundPlayer::DeadlineMs(*sound), 1000 + PulseSoundPlayer::kGraceMs);
    }

    void unreadableFilesDecodeToNothing() {
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.wav"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a sound");
        file.close();
        QVERIFY(!PulseSoundPlayer::Decode(text).has_value());
        QVERIFY(!PulseSoundPlayer::Decode(dir.filePath(QStringLiteral("missing.wav"))).has_value());
        QVERIFY(!PulseSoundPlayer::Decode(QString()).has_value());
        const QString empty = dir.filePath(QStringLiteral("empty.wav"));
        QVERIFY(WriteWav(empty, {}, 8000, 1));
        QVERIFY(!PulseSoundPlayer::Decode(empty).has_value());
    }

    void defaultSoundIsTheDesktopBell() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sounds/freedesktop/stereo")));
        const QString bell = dir.filePath(QStringLiteral("sounds/freedesktop/stereo/bell.oga"));
        QFile file(bell);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray saved = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", dir.path().toUtf8());
        const QString found = PulseSoundPlayer::DefaultSoundPath();
        qputenv("XDG_DATA_DIRS", QByteArray(dir.path().toUtf8() + "-none"));
        const QString none = PulseSoundPlayer::DefaultSoundPath();
        qputenv("XDG_DATA_DIRS", saved);
        QCOMPARE(found, bell);
        QVERIFY(none.isEmpty());
    }

    // A sound server that takes the connection and never answers must not hang the caller. The server is
    // named explicitly, so nothing can reach a real one and make a sound.
    void silentSoundServerIsWaitedForBoundedly() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(listener, 4), 0); // never accepted: the client waits for an answer forever

        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + path);
        PulseSoundPlayer player(300);
        const PcmSound tone = LinuxSpeaker::SynthesizeTone(800, 200, 8000);
        QElapsedTimer timer;
        timer.start();
        const bool played = player.PlayPcm(tone);
        const qint64 elapsed = timer.elapsed();

        // No server there at all: refused at once.
        qputenv("PULSE_SERVER", "unix:" + path + "-missing");
        QElapsedTimer refused;
        refused.start();
        const bool playedNowhere = player.PlayPcm(tone);
        const qint64 refusedElapsed = refused.elapsed();

        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
        ::close(listener); // lets the abandoned connection fail, so its worker ends

        QVERIFY(!played);
        QVERIFY2(elapsed < 200 + 300 + 1000, qPrintable(QString::number(elapsed)));
        QVERIFY(!playedNowhere);
        QVERIFY2(refusedElapsed < 200 + 300 + 1000, qPrintable(QString::number(refusedElapsed)));
    }
};

QTEST_GUILESS_MAIN(TestSoundPlatform)
#include "test_sound_platform.moc"
