#include "store/StoredText.h"

namespace {
// Writes `value` as `width` decimal digits ending just before `end`.
void PutDigits(char16_t* end, int value, int width) {
    for (int i = 0; i < width; ++i) {
        *--end = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

bool PlainYear(const QDate& day) {
    return day.isValid() && day.year() >= 0 && day.year() <= 9999;
}

// "yyyy-MM-dd" into the ten characters at `out`.
void PutDay(char16_t* out, const QDate& day) {
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    PutDigits(out + 4, year, 4);
    out[4] = u'-';
    PutDigits(out + 7, month, 2);
    out[7] = u'-';
    PutDigits(out + 10, dayOfMonth, 2);
}
} // namespace

QString StoredDay(const QDate& day) {
    if (!PlainYear(day))
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    char16_t text[10];
    PutDay(text, day);
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

QString StoredMinute(const QTime& time) {
    if (!time.isValid())
        return QString();
    char16_t text[5];
    PutDigits(text + 2, time.hour(), 2);
    text[2] = u':';
    PutDigits(text + 5, time.minute(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 5);
}

QString StoredDayTime(const QDate& day, const QTime& time) {
    if (!day.isValid() || !time.isValid())
        return QString();
    if (!PlainYear(day))
        return StoredDay(day) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    char16_t text[19];
    PutDay(text, day);
    text[10] = u' ';
    PutDigits(text + 13, time.hour(), 2);
    text[13] = u':';
    PutDigits(text + 16, time.minute(), 2);
    text[16] = u':';
    PutDigits(text + 19, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}
