#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The text forms dates and times are stored and compared in. Written by hand because lists and series
// make one per row, and QDate::toString reads its format anew each time; the same text as
// toString("yyyy-MM-dd") and friends, years outside 0..9999 included.

// "yyyy-MM-dd".
QString StoredDay(const QDate& day);
// "HH:mm"; empty for an invalid time.
QString StoredMinute(const QTime& time);
// "yyyy-MM-dd HH:mm:ss"; empty when either part is invalid.
QString StoredDayTime(const QDate& day, const QTime& time);

// Numbers and words read from stored or typed text, each by its own rule.

// The text without the ordinary spaces at both ends; tabs and other white space stay part of it.
QString TrimOrdinarySpaces(const QString& text);
// Lenient: the value of the text's leading number, read as far as it goes: blanks, a sign, digits, a
// fraction, an exponent ("12abc" -> 12, "abc" -> 0, " -3.6" -> -3.6).
double LenientNumber(const QString& text);
// Lenient: that number rounded half to even and held to the 16-bit range (" -3.6" -> -4, "99999" -> 32767).
qint16 LenientInt16(const QString& text);
// Strict: the whole text, white space aside, is a number, whole or with a fraction rounded half to even,
// within the 16-bit range; none for anything else ("12abc", "", "40000").
std::optional<qint16> StrictInt16(const QString& text);
