/*
 * Sounds a tone on the kernel's speaker device if one can be opened, and otherwise synthesizes it
 * as PCM for the sound player. The device is searched for at the first beep and its descriptor
 * kept in fd_; a negative fd_ sends every beep to the player.
 */
#include "LinuxSpeaker.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace {
// Tones longer than this are cut: the program never asks for more than 300 ms.
constexpr int kMaxToneMs = 10000;

bool CanSoundTones(int fd) {
    // The array size rounds up to whole words, one bit for each sound code from 0 to SND_MAX.
    unsigned long bits[(SND_MAX + 1 + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof(bits)), bits) < 0)
        return false;
    const unsigned perWord = 8 * sizeof(unsigned long);
    return (bits[SND_TONE / perWord] >> (SND_TONE % perWord)) & 1UL;
}

int OpenSpeaker(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (!CanSoundTones(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendTone(int fd, int frequencyHz) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = frequencyHz;
    return ::write(fd, &event, sizeof(event)) == static_cast<ssize_t>(sizeof(event));
}
} // namespace

LinuxSpeaker::~LinuxSpeaker() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString LinuxSpeaker::FindSpeakerDevice() {
    QStringList candidates;
    const QDir byPath(QStringLiteral("/dev/input/by-path"));
    for (const QString& name : byPath.entryList({QStringLiteral("*-spkr")}, QDir::System | QDir::Files))
        candidates.append(byPath.filePath(name));
    // Every event device is a fallback candidate after the names ending in -spkr; OpenSpeaker
    // weeds out those that can't sound tones.
    const QDir input(QStringLiteral("/dev/input"));
    for (const QString& name : input.entryList({QStringLiteral("event*")}, QDir::System | QDir::Files))
        candidates.append(input.filePath(name));
    for (const QString& path : candidates) {
        const int fd = OpenSpeaker(path);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
    }
    return QString();
}

void LinuxSpeaker::Beep(int frequencyHz, int durationMs) {
    if (frequencyHz <= 0 || durationMs <= 0)
        return;
    durationMs = std::min(durationMs, kMaxToneMs);
    if (BeepKernel(frequencyHz, durationMs))
        return;
    player_.PlayPcm(SynthesizeTone(frequencyHz, durationMs));
}

bool LinuxSpeaker::BeepKernel(int frequencyHz, int durationMs) {
    if (!searched_) {
        // Set before the search, so a machine without a speaker device is not searched again at
        // each beep.
        searched_ = true;
        const QString device = FindSpeakerDevice();
        if (!device.isEmpty())
            fd_ = OpenSpeaker(device);
    }
    if (fd_ < 0)
        return false;
    // A failed write gives the device up for good, since searched_ stays true; this beep and later
    // ones use the player.
    if (!SendTone(fd_, frequencyHz)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // The kernel holds the tone until told otherwise, so the calling thread sleeps through it and
    // then sends frequency 0 to end it.
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    SendTone(fd_, 0);
    return true;
}

PcmSound LinuxSpeaker::SynthesizeTone(int frequencyHz, int durationMs, int sampleRate) {
    PcmSound sound;
    sound.sampleRate = sampleRate;
    sound.channels = 1;
    if (frequencyHz <= 0 || durationMs <= 0 || sampleRate <= 0)
        return sound;
    // At 44100 samples a second, 300 ms gives 13230 frames. The 64-bit product can't overflow.
    const qint64 frames = qint64(sampleRate) * std::min(durationMs, kMaxToneMs) / 1000;
    // A 5 ms ramp at each end avoids clicks: 220 frames at 44100. Half the length is the limit, so
    // the ramps of a very short tone don't overlap.
    const qint64 fade = std::min<qint64>(qint64(sampleRate) * 5 / 1000, frames / 2);
    sound.samples.resize(static_cast<size_t>(frames));
    // Half of full scale, so the rounded samples stay well within 16 bits.
    const double amplitude = 0.5 * 32767.0;
    for (qint64 i = 0; i < frames; ++i) {
        double gain = 1.0;
        if (fade > 0 && i < fade)
            gain = double(i) / double(fade);
        else if (fade > 0 && i >= frames - fade)
            gain = double(frames - 1 - i) / double(fade);
        const double value =
            amplitude * gain * std::sin(2.0 * std::numbers::pi * frequencyHz * double(i) / sampleRate);
        sound.samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(value));
    }
    return sound;
}
