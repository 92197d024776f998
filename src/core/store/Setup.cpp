#include "store/Setup.h"

#include "services/MessageBox.h"
#include "services/UserSettings.h"
#include "store/Database.h"

#include <cmath>
#include <limits>

QString clsSetup::GetSetupValue(const QString& name) const {
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select SetupValue from pSetup where SetupName = ?"), {name});
    if (!set || set->IsEmpty())
        return QString();
    return NullToText(set->rows.first().value(QStringLiteral("SetupValue")));
}

bool clsSetup::SetSetupValue(const QString& name, const QString& value) {
    QSqlError error;
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select SetupName from pSetup where SetupName = ?"), {name}, &error);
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

QString TrimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

double LeadingNumber(const QString& text) {
    // The leading numeric part: blanks, a sign, digits, a decimal point, digits, an exponent.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        if (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok && !std::isnan(value) ? value : 0;
}

qint16 TextToInt16(const QString& text) {
    const double value = LeadingNumber(text);
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    if (rounded >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (rounded <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(rounded);
}

QString GetUserSetting(const QString& key, const QString& defaultValue) {
    return Service<IUserSettings>::Get().Value(key, defaultValue);
}

qint16 GetUserSettingNumber(const QString& key, const QString& defaultValue) {
    return TextToInt16(GetUserSetting(key, defaultValue));
}

bool SetUserSetting(const QString& key, const QString& value) {
    return Service<IUserSettings>::Get().SetValue(key, value);
}
