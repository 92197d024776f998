#include "services/UserSettings.h"

#include <QSettings>

namespace {
const QString kSection = QStringLiteral("Setup/");
} // namespace

QString QtUserSettings::Value(const QString& key, const QString& defaultValue) const {
    const QSettings settings(QStringLiteral("Quillon"), QStringLiteral("Quillon"));
    return settings.value(kSection + key, defaultValue).toString();
}

bool QtUserSettings::SetValue(const QString& key, const QString& value) {
    QSettings settings(QStringLiteral("Quillon"), QStringLiteral("Quillon"));
    settings.setValue(kSection + key, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
