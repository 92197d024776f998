/*
 * Forwards sounds and tones to a player that lives in a separately loaded library. Playing and
 * beeping go through Module, which loads on first use; the two stop calls only ask whether it is
 * loaded. The mutex covers loading and the check, not the playing itself.
 */
#include "LazySoundPlayer.h"

#include "PlatformLog.h"
#include "ProgramModule.h"
#include "services/ErrorOut.h"

#include <QDir>

LazySoundPlayer::LazySoundPlayer(QString folder) : folder_(std::move(folder)) {}

LazySoundPlayer::~LazySoundPlayer() {
    // The module's player ends its worker before the module goes; the library itself is never unloaded.
    module_.reset();
}

bool LazySoundPlayer::Load(QString* error) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // One attempt per object: after a failure, later calls skip to the stored error_ instead of
    // searching and logging again.
    if (!tried_) {
        tried_ = true;
        const QString path = ProgramModulePath(folder_, kSoundModuleFile);
        library_.setFileName(path);
        auto entry = reinterpret_cast<SoundModuleEntry>(library_.resolve(kSoundModuleEntry));
        if (entry == nullptr) {
            error_ = QStringLiteral("The sound module %1 could not be loaded: %2")
                         .arg(QDir::toNativeSeparators(path), library_.errorString());
        } else {
            // The entry function hands over ownership of the object it makes; null counts as a
            // failure.
            module_.reset(entry());
            if (!module_)
                error_ = QStringLiteral("The sound module %1 made no player").arg(path);
        }
        if (!error_.isEmpty())
            qCWarning(lcPlatform).noquote() << error_ << "- reminders show without sound";
    }
    if (!module_) {
        SetError(error, error_);
        return false;
    }
    return true;
}

bool LazySoundPlayer::Loaded() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return module_ != nullptr;
}

// The pointer is used after the lock is released. That relies on module_ being set just once, in
// Load, and reset only in the destructor.
ISoundModule* LazySoundPlayer::Module() {
    return Load() ? module_.get() : nullptr;
}

void LazySoundPlayer::PlaySoundFile(const QString& path) {
    if (ISoundModule* module = Module())
        module->Player().PlaySoundFile(path);
}

void LazySoundPlayer::StopSoundFile(const QString& path) {
    // Nothing has played before the module is there.
    if (Loaded())
        module_->Player().StopSoundFile(path);
}

void LazySoundPlayer::StopSound() {
    if (Loaded())
        module_->Player().StopSound();
}

void LazySoundPlayer::Beep(int frequencyHz, int durationMs) {
    if (ISoundModule* module = Module())
        module->Speaker().Beep(frequencyHz, durationMs);
}
