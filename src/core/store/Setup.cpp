/*
 * Reads and writes named settings in two places: rows of the table pSetup through clsSetup, and
 * per-user values through the IUserSettings service. GetSetup and SetSetup make a clsSetup for the
 * one call; the user-setting functions hand straight over to the service, and the numeric one then
 * reads the text leniently.
 */
#include "store/Setup.h"

#include "services/MessageBox.h"
#include "services/UserSettings.h"
#include "store/Database.h"
#include "store/StoredText.h"

QString clsSetup::GetSetupValue(const QString& name) const {
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select SetupValue from pSetup where SetupName = ?"), {name});
    // A caller cannot tell a failed query or a missing row from a stored empty text.
    if (!set || set->IsEmpty())
        return QString();
    return NullToText(set->rows.first().value(QStringLiteral("SetupValue")));
}

bool clsSetup::SetSetupValue(const QString& name, const QString& value) {
    QSqlError error;
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select SetupName from pSetup where SetupName = ?"), {name}, &error);
    // Stays -1 when the lookup fails, so neither statement runs and the select's own error is
    // shown.
    int affected = -1;
    if (set) {
        affected = set->IsEmpty()
                       ? Execute(QStringLiteral("insert into pSetup (SetupName, SetupValue) values (?, ?)"),
                                 {name, value}, &error)
                       : Execute(QStringLiteral("update pSetup set SetupValue = ? where SetupName = ?"),
                                 {value, name}, &error);
    }
    if (affected < 0) {
        MsgBox(ErrorMessage(error, QStringLiteral("procedure GetSetupValue of Class Module clsSetup")));
        return false;
    }
    return true;
}

QString GetSetup(const QString& name) {
    return clsSetup().GetSetupValue(name);
}

bool SetSetup(const QString& name, const QString& value) {
    return clsSetup().SetSetupValue(name, value);
}

QString GetUserSetting(const QString& key, const QString& defaultValue) {
    return Service<IUserSettings>::Get().Value(key, defaultValue);
}

// Stored text without a leading number gives 0, not the default, which stands in only inside the
// service.
qint16 GetUserSettingNumber(const QString& key, const QString& defaultValue) {
    return LenientInt16(GetUserSetting(key, defaultValue));
}

bool SetUserSetting(const QString& key, const QString& value) {
    return Service<IUserSettings>::Get().SetValue(key, value);
}
