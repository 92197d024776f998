#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The text forms dates and times are stored and compared in. Written by hand because lists and series
// make one per row, and QDate::toString reads its format anew each time; the same text as
// toString("yyyy-MM-dd") and friends, years outside 0..9999 included.

// "yyyy-MM-dd".
QString StoredDay(const QDate& day);
// "HH:mm"; empty for an invalid time.
QString StoredMinute(const QTime& time);
// "yyyy-MM-dd HH:mm:ss"; empty when either part is invalid.
QString StoredDayTime(const QDate& day, const QTime& time);
