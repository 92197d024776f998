#pragma once

#include <QString>

// Named settings in the table pSetup. Keeps no state; make one for each use.
class clsSetup {
public:
    // The stored value, or the empty text when there is no such row or anything fails.
    QString GetSetupValue(const QString& name) const;
    // Adds the row when missing, else updates it. On an error shows a message and returns false.
    bool SetSetupValue(const QString& name, const QString& value);
};

QString GetSetup(const QString& name);
bool SetSetup(const QString& name, const QString& value);

// Per-user settings of application "Quillon", section "Setup".
QString GetUserSetting(const QString& key, const QString& defaultValue);
qint16 GetUserSettingNumber(const QString& key, const QString& defaultValue);
bool SetUserSetting(const QString& key, const QString& value);
