#pragma once

#include "services/Service.h"

#include <QString>

// Playing a sound file. The real form decodes the file and plays it through the desktop's sound server;
// tests install a fake, so no test ever makes a sound.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts the file and returns at once, so the pop-up that goes with it shows while it plays. One sound
    // plays at a time: a sound still playing is cut off by the new one. A file that cannot be found or read
    // plays the desktop's default sound instead. Never reports an error.
    virtual void PlaySoundFile(const QString& path) = 0;
    // Stops the sound when the one playing, or about to play, was started with that file: the pop-up of the
    // reminder that started it was answered.
    virtual void StopSoundFile(const QString& path) = 0;
    // Stops whatever plays: the program is quitting.
    virtual void StopSound() = 0;
};

// The PC speaker. The real form uses the kernel's speaker device where it exists and may be written, and
// otherwise plays a sine of the same pitch and length through the sound server.
class ISpeaker {
public:
    virtual ~ISpeaker() = default;
    // Sounds one tone and returns when it has ended. Never reports an error.
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};
