// The sound module's entry point: the real player and speaker, made when the program first needs them.
#include "LinuxSpeaker.h"
#include "PulseSoundPlayer.h"
#include "SoundModule.h"

namespace {
class PulseSoundModule final : public ISoundModule {
public:
    ISoundPlayer& Player() override { return player_; }
    ISpeaker& Speaker() override { return speaker_; }

private:
    PulseSoundPlayer player_;
    LinuxSpeaker speaker_{player_}; // after the player, so it goes first
};
} // namespace

extern "C" Q_DECL_EXPORT ISoundModule* QuillonNewSoundModule() {
    return new PulseSoundModule;
}
