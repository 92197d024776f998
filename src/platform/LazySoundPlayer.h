#pragma once

#include "SoundModule.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <mutex>

// The program's sound player and speaker: the sound module (SoundModule.h) is loaded by the first sound or
// tone, not at start. Stopping before anything has played loads nothing. A module that cannot be loaded is
// said once in the log, with the reason; the reminders then go on without sound.
class LazySoundPlayer final : public ISoundPlayer, public ISpeaker {
public:
    // The module is looked for in `folder` (ProgramModulePath).
    explicit LazySoundPlayer(QString folder);
    ~LazySoundPlayer() override;
    LazySoundPlayer(const LazySoundPlayer&) = delete;
    LazySoundPlayer& operator=(const LazySoundPlayer&) = delete;

    void PlaySoundFile(const QString& path) override;
    void StopSoundFile(const QString& path) override;
    void StopSound() override;
    void Beep(int frequencyHz, int durationMs) override;

    // Loads the module now, when it is not loaded yet; false with the reason when it cannot be, then and at
    // every later call.
    bool Load(QString* error = nullptr);
    bool Loaded() const;

private:
    ISoundModule* Module();

    QString folder_;
    mutable std::mutex mutex_;
    bool tried_ = false;
    QString error_;
    // The library stays mapped for as long as the process runs: the module's code may still be on the
    // stack of a thread it started until the module object is gone.
    QLibrary library_;
    std::unique_ptr<ISoundModule> module_;
};
