#pragma once

#include "services/SoundService.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

// Decoded sound: interleaved 16-bit samples.
struct PcmSound {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;

    qint64 Frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    qint64 DurationMs() const { return sampleRate > 0 ? Frames() * 1000 / sampleRate : 0; }
};

// Somewhere decoded sound can be played, one sound per call, and cut short from another thread.
class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    // Plays the sound and returns when it has ended, when it cannot be played, or as soon as `stop` is
    // requested. True when it played to its end.
    virtual bool Play(const PcmSound& sound, std::stop_token stop) = 0;
};

// The desktop's sound server through PulseAudio's asynchronous API (PipeWire serves it as well), on a main
// loop of the calling thread. A stop request wakes that loop, and a server that never answers is given up
// after the sound's length plus the grace time, so a call never hangs and never leaves a thread behind.
class PulseOutput final : public ISoundOutput {
public:
    explicit PulseOutput(qint64 graceMs) : graceMs_(graceMs) {}
    bool Play(const PcmSound& sound, std::stop_token stop) override;

private:
    qint64 graceMs_;
};

// Plays sound files on one worker thread of its own, so the caller (the windows) never waits for a sound:
// the worker decodes the file and plays it while the pop-up is already shown. A new file cuts off the one
// playing; stopping, and destroying the player, end the sound at once and wait for the worker.
class PulseSoundPlayer final : public ISoundPlayer {
public:
    static constexpr qint64 kGraceMs = 3000;

    // Plays through the desktop's sound server.
    explicit PulseSoundPlayer(qint64 graceMs = kGraceMs);
    // Plays through `output`, which must outlive the player.
    explicit PulseSoundPlayer(ISoundOutput& output);
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    // A file that cannot be found or decoded plays the desktop's default sound (the freedesktop "bell").
    void PlaySoundFile(const QString& path) override;
    void StopSoundFile(const QString& path) override;
    void StopSound() override;
    // Plays decoded sound on the calling thread and returns when it has ended (the speaker's tones, which
    // are short and meant to hold the caller); false when it could not be played or did not end in time.
    bool PlayPcm(const PcmSound& sound);

    // Decodes a sound file with libsndfile (WAV, FLAC, Ogg Vorbis, ...); none when it cannot be read.
    static std::optional<PcmSound> Decode(const QString& path);
    // The desktop's default sound: sounds/freedesktop/stereo/bell.oga (or .wav) in the first of
    // $XDG_DATA_HOME and $XDG_DATA_DIRS that has it; empty when none does.
    static QString DefaultSoundPath();
    // How long a sound of that length may hold its player at most when the sound server does not answer.
    static qint64 DeadlineMs(const PcmSound& sound, qint64 graceMs = kGraceMs) {
        return sound.DurationMs() + graceMs;
    }

private:
    struct Request {
        QString path;
        QString fallback;
    };
    void Run(const std::stop_token& quit);

    std::unique_ptr<ISoundOutput> ownOutput_;
    ISoundOutput& output_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Request> pending_; // the file the worker plays next
    QString playing_;                // the file of the sound on the worker; empty when it is idle
    std::stop_source playingStop_;   // cuts that sound short
    std::jthread worker_;            // started with the first sound; last, so it ends before the rest goes
};
