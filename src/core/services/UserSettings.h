#pragma once

#include "services/Service.h"

#include <QString>

// The per-user settings of application "Quillon", section "Setup".
class IUserSettings {
public:
    virtual ~IUserSettings() = default;
    virtual QString Value(const QString& key, const QString& defaultValue) const = 0;
    virtual bool SetValue(const QString& key, const QString& value) = 0;
};

// QSettings("Quillon", "Quillon"), group "Setup": $XDG_CONFIG_HOME/Quillon/Quillon.conf.
class QtUserSettings final : public IUserSettings {
public:
    QString Value(const QString& key, const QString& defaultValue) const override;
    bool SetValue(const QString& key, const QString& value) override;
};
