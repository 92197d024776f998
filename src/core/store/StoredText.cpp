/*
 * Builds the fixed-width date and time texts digit by digit in small stack buffers, and reads
 * numbers back from text. The day writer is shared by the date and the date-time form; dates
 * outside the plain year range go through Qt's formatter instead. The lenient readers build on one
 * another and end in a value whatever the text, while the strict one refuses what does not fit.
 */
#include "store/StoredText.h"

#include <cmath>
#include <limits>

namespace {
// Writes `value` as `width` decimal digits ending just before `end`.
void PutDigits(char16_t* end, int value, int width) {
    // Fills from the right, so short values get leading zeros: 7 in width 2 gives "07". Digits
    // beyond the width are lost, and the value must not be negative.
    for (int i = 0; i < width; ++i) {
        *--end = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// The years that fit four digits without a sign, which is all PutDigits can write.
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
    // The buffer has no terminating zero, so the length must be passed.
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
    // StoredDay takes its own fallback for such a year; only the time is added here.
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

QString TrimOrdinarySpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

double LenientNumber(const QString& text) {
    // The leading numeric part: blanks, a sign, digits, a decimal point, digits, an exponent.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so ".5" is a number while "-" or "." alone gives
    // 0.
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
        // The exponent is taken only when a digit follows it: "12e+x" stops after 12, while
        // "12e+2x" reads 1200.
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

qint16 LenientInt16(const QString& text) {
    const double value = LenientNumber(text);
    const double rounded = std::nearbyint(value); // the default rounding mode: half to even
    // The range is checked before the cast, because converting a double that does not fit the
    // integer type is undefined.
    if (rounded >= std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (rounded <= std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(rounded);
}

std::optional<qint16> StrictInt16(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);
    // Checked after rounding: "32767.4" becomes 32767 and passes, "32767.5" becomes 32768 and is
    // refused.
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}
