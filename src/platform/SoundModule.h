#pragma once

#include "services/SoundService.h"

#include <QString>

// The sound stack (libsndfile with its codecs, PulseAudio) lives in a module of its own, loaded when the
// first sound plays, so that a start that plays nothing maps none of it. The module gives this.
class ISoundModule {
public:
    virtual ~ISoundModule() = default;
    virtual ISoundPlayer& Player() = 0;
    virtual ISpeaker& Speaker() = 0;
};

// The module's one entry point, by this name, unmangled: a new module object, owned by the caller.
using SoundModuleEntry = ISoundModule* (*)();
inline constexpr char kSoundModuleEntry[] = "QuillonNewSoundModule";
// The module's file name.
inline const QString kSoundModuleFile = QStringLiteral("quillon-sound.so");
