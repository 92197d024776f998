#pragma once

#include "services/Service.h"

#include <QMutex>
#include <QString>

#include <memory>

class QSettings;

// The per-user settings of application "Quillon", section "Setup".
class IUserSettings {
public:
    virtual ~IUserSettings() = default;
    virtual QString Value(const QString& key, const QString& defaultValue) const = 0;
    virtual bool SetValue(const QString& key, const QString& value) = 0;
};

// QSettings("Quillon", "Quillon"), group "Setup": $XDG_CONFIG_HOME/Quillon/Quillon.conf. The file is read
// once, at the first value asked (start-up asks for dozens, and each new QSettings looked at the file again);
// a value set is written through at once.
class QtUserSettings final : public IUserSettings {
public:
    QtUserSettings();
    ~QtUserSettings() override;
    QString Value(const QString& key, const QString& defaultValue) const override;
    bool SetValue(const QString& key, const QString& value) override;

private:
    QSettings& Settings() const;

    mutable QMutex mutex_;
    mutable std::unique_ptr<QSettings> settings_;
};
