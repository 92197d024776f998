#pragma once

#include "services/SoundService.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Decoded sound: interleaved 16-bit samples.
struct PcmSound {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;

    qint64 Frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    qint64 DurationMs() const { return sampleRate > 0 ? Frames() * 1000 / sampleRate : 0; }
};

// Plays sound through the desktop's sound server (PulseAudio's simple API; PipeWire serves it as well).
// Each sound is played on a worker thread while the caller waits, so the caller blocks until the sound has
// ended, as the program expects, but never longer than the sound plus kGraceMs: a sound server that does not
// answer cannot hang the user-interface thread.
class PulseSoundPlayer final : public ISoundPlayer {
public:
    static constexpr qint64 kGraceMs = 3000;

    explicit PulseSoundPlayer(qint64 graceMs = kGraceMs) : graceMs_(graceMs) {}

    // A file that cannot be found or decoded plays the desktop's default sound (the freedesktop "bell").
    void PlaySoundFile(const QString& path) override;
    // Plays decoded sound; false when it could not be played or did not end in time.
    bool PlayPcm(const PcmSound& sound);

    // Decodes a sound file with libsndfile (WAV, FLAC, Ogg Vorbis, ...); none when it cannot be read.
    static std::optional<PcmSound> Decode(const QString& path);
    // The desktop's default sound: sounds/freedesktop/stereo/bell.oga (or .wav) in the first of
    // $XDG_DATA_HOME and $XDG_DATA_DIRS that has it; empty when none does.
    static QString DefaultSoundPath();
    // How long the caller waits at most for a sound of that length.
    static qint64 DeadlineMs(const PcmSound& sound, qint64 graceMs = kGraceMs) {
        return sound.DurationMs() + graceMs;
    }

private:
    qint64 graceMs_;
};
