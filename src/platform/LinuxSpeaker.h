#pragma once

#include "PulseSoundPlayer.h"
#include "services/SoundService.h"

#include <QString>

// The PC speaker: the kernel's speaker input device (EV_SND / SND_TONE, e.g. the pcspkr driver's
// /dev/input/by-path/platform-pcspkr-event-spkr) where it exists and may be written; elsewhere a sine of the
// same pitch and length played through the sound server. Either way the call blocks for the tone's length.
class LinuxSpeaker final : public ISpeaker {
public:
    explicit LinuxSpeaker(PulseSoundPlayer& player) : player_(player) {}
    ~LinuxSpeaker() override;
    LinuxSpeaker(const LinuxSpeaker&) = delete;
    LinuxSpeaker& operator=(const LinuxSpeaker&) = delete;

    void Beep(int frequencyHz, int durationMs) override;

    // A mono sine of that pitch and length at the sample rate, with 5 ms fades at both ends so the tone
    // starts and stops without a click. Empty for a length or pitch of 0 or less.
    static PcmSound SynthesizeTone(int frequencyHz, int durationMs, int sampleRate = 44100);
    // The first input device that can sound tones and may be written; empty when there is none.
    static QString FindSpeakerDevice();

private:
    bool BeepKernel(int frequencyHz, int durationMs);

    PulseSoundPlayer& player_;
    int fd_ = -1;
    bool searched_ = false;
};
