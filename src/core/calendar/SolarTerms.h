#pragma once

#include <QDate>
#include <QString>

// The 24 solar terms (节气), worked out from the sun's apparent longitude: the truncated VSOP87 series of
// Meeus' "Astronomical Algorithms" (ch. 25 and 32), with nutation, aberration and the difference between
// dynamical and universal time, and the day counted in Beijing time (UTC+8).
//
// A term's index counts from 小寒 (0), the first of a Gregorian year, to 冬至 (23); term i falls where the
// sun's longitude is 285 + 15 * i degrees.

inline constexpr int kSolarTermCount = 24;
inline constexpr int kFirstSolarTermYear = 1900;
inline constexpr int kLastSolarTermYear = 2100;

// "小寒" to "冬至"; the empty text for an index out of range.
QString SolarTermName(int index);

// The moment of the term as a Julian day in Beijing time (the day begins at .5); 0 for a year outside
// 1900 to 2100 or an index out of range.
double SolarTermMoment(int year, int index);

// The day of the term in Beijing time; invalid for a year outside 1900 to 2100 or an index out of range.
QDate SolarTermDate(int year, int index);

// The index of the term that falls on the day, or -1 when none does or the year is outside 1900 to 2100.
int SolarTermOn(const QDate& day);
