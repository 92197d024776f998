#pragma once

#include "services/Service.h"

#include <QString>

// Playing a sound file. The real form decodes the file and plays it through the desktop's sound server;
// tests install a fake, so no test ever makes a sound.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Plays the file and returns when it has ended. A file that cannot be found or read plays the desktop's
    // default sound instead. Never reports an error, and never blocks much longer than the sound lasts, even
    // when no sound server answers.
    virtual void PlaySoundFile(const QString& path) = 0;
};

// The PC speaker. The real form uses the kernel's speaker device where it exists and may be written, and
// otherwise plays a sine of the same pitch and length through the sound server.
class ISpeaker {
public:
    virtual ~ISpeaker() = default;
    // Sounds one tone and returns when it has ended. Never reports an error.
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};
