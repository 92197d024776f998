#include "services/UserSettings.h"

#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Setup/");
} // namespace

QtUserSettings::QtUserSettings() = default;
QtUserSettings::~QtUserSettings() = default;

QSettings& QtUserSettings::Settings() const {
    if (!settings_)
        settings_ = std::make_unique<QSettings>(QStringLiteral("Quillon"), QStringLiteral("Quillon"));
    return *settings_;
}

QString QtUserSettings::Value(const QString& key, const QString& defaultValue) const {
    const QMutexLocker lock(&mutex_);
    return Settings().value(kSection + key, defaultValue).toString();
}

bool QtUserSettings::SetValue(const QString& key, const QString& value) {
    const QMutexLocker lock(&mutex_);
    QSettings& settings = Settings();
    settings.setValue(kSection + key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // QSettings keeps an error for good: the next value asked for or set starts from the file again.
    settings_.reset();
    return false;
}
