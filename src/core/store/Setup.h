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

// The text without the ordinary spaces at both ends; tabs and other white space stay part of it.
QString TrimSpaces(const QString& text);
// The value of a text's leading number: blanks, a sign, digits, a fraction, an exponent ("12abc" -> 12,
// "abc" -> 0, " -3.6" -> -3.6).
double LeadingNumber(const QString& text);
// The leading number rounded half to even and limited to the 16-bit range (" -3.6" -> -4).
qint16 TextToInt16(const QString& text);

// Per-user settings of application "Quillon", section "Setup".
QString GetUserSetting(const QString& key, const QString& defaultValue);
qint16 GetUserSettingNumber(const QString& key, const QString& defaultValue);
bool SetUserSetting(const QString& key, const QString& value);
