// The real sound services: decoding, the default sound, tone synthesis, and the player's worker driven
// through an output that plays nothing. Nothing here makes a sound.
#include "LinuxSpeaker.h"
#include "PulseSoundPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stop_token>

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
QString SoundFile(const QTemporaryDir& dir, int rate) {
    const QString path = dir.filePath(QStringLiteral("提醒 %1.wav").arg(rate));
    if (!QFileInfo::exists(path))
        WriteWav(path, std::vector<int16_t>(size_t(rate / 10), 1000), rate, 1);
    return path;
}

// An output that plays nothing: a sound "plays" until it is stopped. It records "play:" and "stopped:"
// with the sound's sample rate, by which the tests tell their files apart, and lets the test wait for them
// without any clock.
class BlockingOutput final : public ISoundOutput {
public:
    bool Play(const PcmSound& sound, std::stop_token stop) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const QString rate = QString::number(sound.sampleRate);
        log_.append(QStringLiteral("play:") + rate);
        playing_ = stop;
        changed_.notify_all();
        changed_.wait(lock, stop, [] { return false; });
        changed_.wait(lock, [this] { return !hold_; });
        playing_ = std::stop_token();
        log_.append(QStringLiteral("stopped:") + rate);
        changed_.notify_all();
        return false;
    }
    // Until released, a stopped sound is kept from ending, as a slow sound server would.
    void HoldAfterStop(bool hold) {
        const std::lock_guard<std::mutex> lock(mutex_);
        hold_ = hold;
        changed_.notify_all();
    }
    // Whether a sound is playing and nobody has asked it to stop.
    bool Playing() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return playing_.stop_possible() && !playing_.stop_requested();
    }
    // The log once it holds `count` entries.
    QStringList WaitFor(qsizetype count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return log_.size() >= count; });
        return log_;
    }
    // The log once it holds `entry` `times` times.
    QStringList WaitFor(const QString& entry, qsizetype times = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return log_.count(entry) >= times; });
        return log_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    QStringList log_;
    std::stop_token playing_;
    bool hold_ = false;
};

// Passes each sound on to another output and records when it started and how it ended.
class RecordingOutput final : public ISoundOutput {
public:
    explicit RecordingOutput(ISoundOutput& inner) : inner_(inner) {}
    bool Play(const PcmSound& sound, std::stop_token stop) override {
        Append(QStringLiteral("play"));
        const bool played = inner_.Play(sound, stop);
        Append(played ? QStringLiteral("played") : QStringLiteral("not played"));
        return played;
    }
    void WaitForStart(qsizetype times = 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return log_.count(QStringLiteral("play")) >= times; });
    }
    QStringList WaitFor(qsizetype count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return log_.size() >= count; });
        return log_;
    }

private:
    void Append(const QString& entry) {
        const std::lock_guard<std::mutex> lock(mutex_);
        log_.append(entry);
        changed_.notify_all();
    }
    ISoundOutput& inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList log_;
};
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

    void aFileStartsPlayingWithoutHoldingTheCaller() {
        QTemporaryDir dir;
        const QString a = SoundFile(dir, 8000);
        BlockingOutput output;
        {
            PulseSoundPlayer player(output);
            player.PlaySoundFile(a); // back here while the sound is still playing
            QCOMPARE(output.WaitFor(1), QStringList{"play:8000"});
            QVERIFY(output.Playing());
        }
        QCOMPARE(output.WaitFor(2), (QStringList{"play:8000", "stopped:8000"}));
    }

    void aNewSoundReplacesTheOnePlaying() {
        QTemporaryDir dir;
        const QString a = SoundFile(dir, 8000);
        const QString b = SoundFile(dir, 11025);
        const QString c = SoundFile(dir, 16000);
        BlockingOutput output;
        PulseSoundPlayer player(output);
        player.PlaySoundFile(a);
        QCOMPARE(output.WaitFor(1), QStringList{"play:8000"});
        player.PlaySoundFile(b);
        QCOMPARE(output.WaitFor(3), (QStringList{"play:8000", "stopped:8000", "play:11025"}));

        // While a sound is being cut off, newer requests replace the one waiting: only the last plays.
        output.HoldAfterStop(true);
        player.PlaySoundFile(c);
        player.PlaySoundFile(a);
        output.HoldAfterStop(false);
        QCOMPARE(output.WaitFor(5),
                 (QStringList{"play:8000", "stopped:8000", "play:11025", "stopped:11025", "play:8000"}));
    }

    // Answering a pop-up stops the sound of its own file only; quitting stops whatever plays.
    void stoppingEndsOnlyTheSoundOfThatFile() {
        QTemporaryDir dir;
        const QString a = SoundFile(dir, 8000);
        const QString b = SoundFile(dir, 11025);
        BlockingOutput output;
        PulseSoundPlayer player(output);
        player.PlaySoundFile(a);
        output.WaitFor(QStringLiteral("play:8000"));
        player.PlaySoundFile(b);
        output.WaitFor(QStringLiteral("play:11025"));
        player.StopSoundFile(a); // its sound was cut off already: nothing more to stop
        player.StopSoundFile(QString());
        QVERIFY(output.Playing());
        player.StopSoundFile(b);
        QCOMPARE(output.WaitFor(QStringLiteral("stopped:11025")).last(), QStringLiteral("stopped:11025"));
        QVERIFY(!output.Playing());

        player.PlaySoundFile(a);
        output.WaitFor(QStringLiteral("play:8000"), 2);
        player.StopSound();
        QCOMPARE(output.WaitFor(QStringLiteral("stopped:8000"), 2).last(), QStringLiteral("stopped:8000"));
    }

    void aFileThatCannotBeReadPlaysTheDesktopBell() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sounds/freedesktop/stereo")));
        std::vector<int16_t> samples(22050, 100);
        QVERIFY(
            WriteWav(dir.filePath(QStringLiteral("sounds/freedesktop/stereo/bell.wav")), samples, 22050, 1));
        const QByteArray saved = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", dir.path().toUtf8());
        BlockingOutput output;
        {
            PulseSoundPlayer player(output);
            player.PlaySoundFile(dir.filePath(QStringLiteral("missing.wav")));
            qputenv("XDG_DATA_DIRS", saved);
            QCOMPARE(output.WaitFor(1), QStringList{"play:22050"});
        }
    }

    // A sound server that takes the connection and never answers: the sound is given up, on the worker as
    // on the caller's thread, and stopping or quitting ends it at once without leaving a thread behind. The
    // server is named explicitly, so nothing can reach a real one and make a sound.
    void silentSoundServerHoldsNothing() {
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
        const PcmSound tone = LinuxSpeaker::SynthesizeTone(800, 200, 8000);
        const QString file = SoundFile(dir, 8000);
        bool played = true;
        bool playedNowhere = true;
        QStringList stopped;
        {
            // The tones: the caller waits for the tone and a short grace, then gives up.
            PulseSoundPlayer speakerPlayer(100);
            played = speakerPlayer.PlayPcm(tone);

            {
                // A file: the worker would wait for ten minutes; stopping ends the wait at once.
                PulseOutput patient(600000);
                RecordingOutput recording(patient);
                PulseSoundPlayer player(recording);
                player.PlaySoundFile(file);
                recording.WaitForStart();
                player.StopSound();
                stopped = recording.WaitFor(2);
                // And quitting while the worker waits for the server: the player's end stops it and joins
                // it.
                player.PlaySoundFile(file);
                recording.WaitForStart(2);
            }

            // No server there at all: refused. The environment changes only once the worker has been joined,
            // as it reads PULSE_SERVER while it connects.
            qputenv("PULSE_SERVER", "unix:" + path + "-missing");
            playedNowhere = speakerPlayer.PlayPcm(tone);
        }
        if (saved.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", saved);
        ::close(listener);

        QVERIFY(!played);
        QVERIFY(!playedNowhere);
        QCOMPARE(stopped, (QStringList{"play", "not played"}));
    }
};

QTEST_GUILESS_MAIN(TestSoundPlatform)
#include "test_sound_platform.moc"
