#include "PulseSoundPlayer.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace {
// Longest sound file played: a reminder sound is short; this keeps a huge file from filling memory.
constexpr sf_count_t kMaxFrames = sf_count_t(48000) * 60 * 10;

// What the worker and the waiting caller share. The worker keeps it alive after a caller gave up waiting.
struct Playback {
    PcmSound sound;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
};

void Play(const std::shared_ptr<Playback>& playback) {
    const PcmSound& sound = playback->sound;
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16NE;
    sampleFormat.rate = static_cast<uint32_t>(sound.sampleRate);
    sampleFormat.channels = static_cast<uint8_t>(sound.channels);
    int error = 0;
    bool ok = false;
    pa_simple* stream = pa_simple_new(nullptr, "Quillon", PA_STREAM_PLAYBACK, nullptr, "Reminder",
                                      &sampleFormat, nullptr, nullptr, &error);
    if (stream) {
        ok = pa_simple_write(stream, sound.samples.data(), sound.samples.size() * sizeof(int16_t), &error) >=
                 0 &&
             pa_simple_drain(stream, &error) >= 0;
        pa_simple_free(stream);
    }
    {
        const std::lock_guard<std::mutex> lock(playback->mutex);
        playback->finished = true;
        playback->ok = ok;
    }
    playback->done.notify_all();
}
} // namespace

void PulseSoundPlayer::PlaySoundFile(const QString& path) {
    std::optional<PcmSound> sound;
    if (QFileInfo(path).isFile())
        sound = Decode(path);
    if (!sound) {
        const QString fallback = DefaultSoundPath();
        if (!fallback.isEmpty())
            sound = Decode(fallback);
    }
    if (sound)
        PlayPcm(*sound);
}

bool PulseSoundPlayer::PlayPcm(const PcmSound& sound) {
    if (sound.samples.empty() || sound.sampleRate <= 0 || sound.channels <= 0 || sound.channels > 32)
        return false;
    auto playback = std::make_shared<Playback>();
    playback->sound = sound;
    std::thread worker;
    try {
        worker = std::thread(Play, playback);
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock<std::mutex> lock(playback->mutex);
    const bool ended = playback->done.wait_for(lock, std::chrono::milliseconds(DeadlineMs(sound, graceMs_)),
                                               [&] { return playback->finished; });
    const bool ok = ended && playback->ok;
    lock.unlock();
    if (ended)
        worker.join();
    else
        worker.detach(); // the server did not answer in time; the worker ends whenever it does
    return ok;
}

std::optional<PcmSound> PulseSoundPlayer::Decode(const QString& path) {
    SF_INFO info{};
    const QByteArray name = QFile::encodeName(path);
    SNDFILE* file = sf_open(name.constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    std::optional<PcmSound> result;
    if (info.channels > 0 && info.channels <= 32 && info.samplerate > 0 && info.samplerate <= 384000 &&
        info.frames > 0) {
        const sf_count_t frames = std::min<sf_count_t>(info.frames, kMaxFrames);
        PcmSound sound;
        sound.sampleRate = info.samplerate;
        sound.channels = info.channels;
        sound.samples.resize(static_cast<size_t>(frames * info.channels));
        const sf_count_t read = sf_readf_short(file, sound.samples.data(), frames);
        if (read > 0) {
            sound.samples.resize(static_cast<size_t>(read * info.channels));
            result = std::move(sound);
        }
    }
    sf_close(file);
    return result;
}

QString PulseSoundPlayer::DefaultSoundPath() {
    for (const QString& name : {QStringLiteral("sounds/freedesktop/stereo/bell.oga"),
                                QStringLiteral("sounds/freedesktop/stereo/bell.wav")}) {
        const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
