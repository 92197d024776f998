/*
 * Turns typed text into a calendar day: the trimmed text is tried against a numeric pattern, then
 * a Chinese one, and QDate decides whether the captured day exists.
 */
#include "contacts/Birthday.h"

#include <QRegularExpression>

std::optional<QDate> ParseBirthday(const QString& text) {
    // The backreference \2 demands the same separator twice: "2001-2-3" matches, "2001-2/3" does
    // not.
    static const QRegularExpression separated(
        QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})$"));
    static const QRegularExpression chinese(QStringLiteral("^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日$"));
    const QString trimmed = text.trimmed();
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch match = separated.match(trimmed); match.hasMatch()) {
        year = match.captured(1).toInt();
        month = match.captured(3).toInt();
        day = match.captured(4).toInt();
    } else if (const QRegularExpressionMatch match2 = chinese.match(trimmed); match2.hasMatch()) {
        year = match2.captured(1).toInt();
        month = match2.captured(2).toInt();
        day = match2.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // The patterns check digits only: "2023-2-30" matches and is refused here.
    if (!date.isValid())
        return std::nullopt;
    return date;
}
