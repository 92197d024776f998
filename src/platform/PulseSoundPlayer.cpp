/*
 * Decodes sound files to 16-bit samples and streams them to a PulseAudio server. PlaySoundFile
 * leaves a request in a one-place slot under the mutex and wakes the worker thread, which takes
 * it, then decodes and plays with the mutex released. Each sound gets its own stop source, through
 * which a newer request, a stop call or the destructor cuts it short. PlayPcm bypasses slot,
 * worker and mutex and plays on its caller's thread.
 */
#include "PulseSoundPlayer.h"
#include "PlatformLog.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {
// Longest sound file played: a reminder sound is short; this keeps a huge file from filling memory.
constexpr sf_count_t kMaxFrames = sf_count_t(48000) * 60 * 10;
// The main loop looks at the clock at least this often, so the deadline holds for any length of sound.
constexpr std::chrono::microseconds kLongestPoll = std::chrono::seconds(1);

// These bounds keep the later casts to a uint32_t rate and a uint8_t channel count lossless.
// Decode has the same limits, but sound given to PlayPcm need not come from there.
bool Playable(const PcmSound& sound) {
    return !sound.samples.empty() && sound.sampleRate > 0 && sound.sampleRate <= 384000 &&
           sound.channels > 0 && sound.channels <= 32;
}

// Filled in by OnDrained during a loop dispatch, so on the thread that reads it, without a lock. A
// failed drain sets `done` as well, hence the separate `ok`.
struct Drain {
    bool done = false;
    bool ok = false;
};

void OnDrained(pa_stream*, int success, void* data) {
    auto* drain = static_cast<Drain*>(data);
    drain->done = true;
    drain->ok = success != 0;
}

// One playback on a main loop that belongs to it: connect, write as the server asks for data, drain.
// Returns at the end of the sound, on any failure, at the deadline, or when `stop` is requested.
bool PlayOn(pa_mainloop* loop, const PcmSound& sound, const std::stop_token& stop,
            std::chrono::steady_clock::time_point deadline) {
    using std::chrono::steady_clock;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Quillon");
    if (context == nullptr)
        return false;
    pa_stream* stream = nullptr;
    pa_operation* draining = nullptr;
    Drain drain;
    const auto* data = reinterpret_cast<const uint8_t*>(sound.samples.data());
    const size_t bytes = sound.samples.size() * sizeof(int16_t);
    size_t written = 0;
    bool failed = pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0;
    // Each pass runs one loop iteration and then reads the states afresh, so connecting, opening
    // the stream, writing and draining advance over many passes without state callbacks.
    // `continue` leads back to this condition, where `failed` ends the loop.
    while (!failed && !drain.done && !stop.stop_requested()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - steady_clock::now());
        if (left.count() <= 0)
            break;
        // With 5 s left the poll waits 1 s and the clock is read again; with 0.2 s left it waits
        // just that.
        const auto wait = std::min(left, kLongestPoll);
        if (pa_mainloop_prepare(loop, static_cast<int>(wait.count())) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            break;
        const pa_context_state_t contextState = pa_context_get_state(context);
        failed = !PA_CONTEXT_IS_GOOD(contextState);
        if (failed || contextState != PA_CONTEXT_READY)
            continue;
        // The stream can be made only on a ready context, and needs further loop passes before it
        // is ready itself.
        if (stream == nullptr) {
            pa_sample_spec format{};
            format.format = PA_SAMPLE_S16NE;
            format.rate = static_cast<uint32_t>(sound.sampleRate);
            format.channels = static_cast<uint8_t>(sound.channels);
            stream = pa_stream_new(context, "Reminder", &format, nullptr);
            failed = stream == nullptr || pa_stream_connect_playback(stream, nullptr, nullptr,
                                                                     PA_STREAM_NOFLAGS, nullptr, nullptr) < 0;
            continue;
        }
        const pa_stream_state_t streamState = pa_stream_get_state(stream);
        failed = !PA_STREAM_IS_GOOD(streamState);
        if (failed || streamState != PA_STREAM_READY)
            continue;
        if (written < bytes) {
            // The library reports an error here as the largest size_t; unchecked, it would pass
            // for unlimited room.
            const size_t room = pa_stream_writable_size(stream);
            failed = room == static_cast<size_t>(-1);
            const size_t chunk = failed ? 0 : std::min(room, bytes - written);
            if (chunk > 0) {
                // With no free callback given, the library copies the chunk, so the samples stay
                // owned by the caller.
                failed = pa_stream_write(stream, data + written, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0;
                written += chunk;
            }
        }
        // Drain once, after the last byte is handed over: the server still has buffered sound
        // then, and disconnecting at once would cut off the end.
        if (!failed && written == bytes && draining == nullptr) {
            draining = pa_stream_drain(stream, OnDrained, &drain);
            failed = draining == nullptr;
        }
    }
    // After a stop or the deadline the drain may still be running, with a pointer to the local
    // `drain`. It is cancelled so that the callback cannot write there later.
    if (draining != nullptr) {
        if (pa_operation_get_state(draining) == PA_OPERATION_RUNNING)
            pa_operation_cancel(draining);
        pa_operation_unref(draining);
    }
    if (stream != nullptr) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    // Still false after a stop, a failure or the deadline, because only a finished drain sets
    // `done`.
    return drain.done && drain.ok;
}
} // namespace

bool PulseOutput::Play(const PcmSound& sound, std::stop_token stop) {
    if (!Playable(sound) || stop.stop_requested())
        return false;
    // Taken before connecting, so a slow connection uses up the same time: 44100 frames at 44100
    // Hz with 3000 ms of grace give 4000 ms for everything.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(PulseSoundPlayer::DeadlineMs(sound, graceMs_));
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr)
        return false;
    bool ok = false;
    {
        // Wakes the loop out of its wait, so a stop is seen at once even while the server is silent.
        const std::stop_callback wake(stop, [loop] { pa_mainloop_wakeup(loop); });
        ok = PlayOn(loop, sound, stop, deadline);
    }
    // The callback's scope must end before this: its destructor waits for a wakeup running on
    // another thread, which would otherwise use a freed loop.
    pa_mainloop_free(loop);
    return ok;
}

// `ownOutput_` is declared before `output_`, so it is already set when it is dereferenced here.
PulseSoundPlayer::PulseSoundPlayer(qint64 graceMs)
    : ownOutput_(std::make_unique<PulseOutput>(graceMs)), output_(*ownOutput_) {}

PulseSoundPlayer::PulseSoundPlayer(ISoundOutput& output) : output_(output) {}

PulseSoundPlayer::~PulseSoundPlayer() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        pending_.reset();
        playingStop_.request_stop();
    }
    // Joined without the mutex, since the worker has to lock it again before it can leave Run.
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

void PulseSoundPlayer::PlaySoundFile(const QString& path) {
    // Looked up here: the search paths are the caller's, and finding a file is quick; decoding is not.
    Request request{path, DefaultSoundPath()};
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!worker_.joinable()) {
            try {
                // The new thread blocks on the mutex held here until the request is in place.
                worker_ = std::jthread([this](const std::stop_token& quit) { Run(quit); });
            } catch (const std::system_error& failure) {
                // No thread to be had: the reminder goes on without its sound.
                qCWarning(lcPlatform) << "No thread for the sound player:" << failure.what();
                return;
            }
        }
        // A request still waiting is replaced, not queued: with A playing, asking for B and then
        // quickly for C can skip B altogether. On an idle worker the stop below hits a spent
        // source, which Run replaces before the next sound.
        pending_ = std::move(request);
        playingStop_.request_stop();
    }
    wake_.notify_one();
}

void PulseSoundPlayer::StopSoundFile(const QString& path) {
    if (path.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (pending_ && pending_->path == path)
        pending_.reset();
    // `playing_` is the path asked for, so this also stops the default sound played in its place.
    if (playing_ == path)
        playingStop_.request_stop();
}

void PulseSoundPlayer::StopSound() {
    const std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
    playingStop_.request_stop();
}

bool PulseSoundPlayer::PlayPcm(const PcmSound& sound) {
    // This token has no stop source, so neither StopSound nor a new file cuts the tone short.
    return output_.Play(sound, std::stop_token());
}

void PulseSoundPlayer::Run(const std::stop_token& quit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait returns the predicate's value even after a quit request, so quitting is tested
    // separately.
    while (wake_.wait(lock, quit, [this] { return pending_.has_value(); }) && !quit.stop_requested()) {
        const Request request = std::move(*pending_);
        pending_.reset();
        playing_ = request.path;
        // Renewed under the same lock that empties the slot: a stop call finds the request either
        // still pending or already tied to this source.
        playingStop_ = std::stop_source();
        const std::stop_token stop = playingStop_.get_token();
        // Callers can replace or stop the sound from here on. Play returns false for a cut-off
        // too, so `stop` is checked again before a warning is logged.
        lock.unlock();
        std::optional<PcmSound> sound;
        if (QFileInfo(request.path).isFile())
            sound = Decode(request.path);
        if (!sound && !request.fallback.isEmpty())
            sound = Decode(request.fallback);
        // A sound that cannot be read or played is left out: the reminder shows without it.
        if (!sound)
            qCWarning(lcPlatform) << "Neither the reminder's sound file nor the default sound could be read";
        else if (!stop.stop_requested() && !output_.Play(*sound, stop) && !stop.stop_requested())
            qCWarning(lcPlatform) << "The sound server did not play a reminder's sound";
        lock.lock();
        playing_.clear();
    }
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
        // Longer files are cut, not refused. The limit is 28,800,000 frames: ten minutes at 48000
        // Hz, nearly eleven at 44100 Hz.
        const sf_count_t frames = std::min<sf_count_t>(info.frames, kMaxFrames);
        PcmSound sound;
        sound.sampleRate = info.samplerate;
        sound.channels = info.channels;
        sound.samples.resize(static_cast<size_t>(frames * info.channels));
        const sf_count_t read = sf_readf_short(file, sound.samples.data(), frames);
        if (read > 0) {
            // The count read is in frames and may fall short of the header's: 900 of 1000 stereo
            // frames leave 1800 samples, without a silent tail.
            sound.samples.resize(static_cast<size_t>(read * info.channels));
            result = std::move(sound);
        }
    }
    sf_close(file);
    return result;
}

QString PulseSoundPlayer::DefaultSoundPath() {
    // Each name is looked up in all data folders before the next, so an .oga in a later folder
    // wins over a .wav in an earlier one.
    for (const QString& name : {QStringLiteral("sounds/freedesktop/stereo/bell.oga"),
                                QStringLiteral("sounds/freedesktop/stereo/bell.wav")}) {
        QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
