/*
 * Finds when the sun's apparent longitude reaches each multiple of 15 degrees in a year, and gives
 * those moments as Julian days, dates and names. A lookup first checks year and index, then asks
 * for the year's row of 24 moments, which is filled as a whole on first use and kept in static
 * storage. Each moment is solved by repeated correction: the longitude is computed for a trial
 * time, and the remaining angle is turned into days and added. The solving runs in dynamical time;
 * only the result is converted to universal and then Beijing time. Dates come from the same stored
 * moments, so the two answers agree.
 */
#include "calendar/SolarTerms.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <span>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kArcSecond = kDegree / 3600.0;
// The Julian day of noon on 1 January 2000, the zero point of the time arguments below.
constexpr double kJ2000 = 2451545.0;
// Beijing's offset from universal time in days, so it adds directly to a Julian day.
constexpr double kBeijing = 8.0 / 24.0;

// One term of a VSOP87 series: A cos(B + C tau), A in 1e-8 radians, tau in Julian millennia from J2000.
struct Term {
    double a;
    double b;
    double c;
};

// The Earth's heliocentric longitude and latitude, Meeus table 32.A; the terms below a few 1e-8 radians
// are left out, as Meeus leaves them, since they move a term's moment by well under a minute.
constexpr Term kL0[] = {
    {175347046, 0, 0},
    {3341656, 4.6692568, 6283.0758500},
    {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},
    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},
    {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},
    {1199, 1.1096, 1577.3435},
    {990, 5.233, 5884.927},
    {902, 2.045, 26.298},
    {857, 3.508, 398.149},
    {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},
    {492, 4.205, 775.523},
    {357, 2.920, 0.067},
    {317, 5.849, 11790.629},
    {284, 1.899, 796.298},
    {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},
    {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},
    {202, 2.458, 6069.777},
    {156, 0.833, 213.299},
    {132, 3.411, 2942.463},
    {126, 1.083, 20.775},
    {115, 0.645, 0.980},
    {103, 0.636, 4694.003},
    {102, 0.976, 15720.839},
    {102, 4.267, 7.114},
    {99, 6.21, 2146.17},
    {98, 0.68, 155.42},
    {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},
    {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},
    {74, 4.68, 801.82},
    {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},
    {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},
    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},
    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// The table's number is the power of tau that multiplies it. The first entry here, with no phase
// or frequency, gives about 6283.32 radians a millennium, roughly one turn a year.
constexpr Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.075850},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};
constexpr Term kB0[] = {
    {280, 3.199, 84334.662}, {102, 5.422, 5507.553}, {80, 3.88, 5223.69},
    {44, 3.70, 2352.87},     {32, 4.00, 1577.34},
};
constexpr Term kB1[] = {{9, 3.90, 5507.55}, {6, 1.73, 5223.69}};
// The distance only scales the aberration (20.5" at 1 AU), so its leading terms suffice.
constexpr Term kR0[] = {
    {100013989, 0, 0},          {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849},          {1576, 2.8469, 7860.4194},
};
constexpr Term kR1[] = {{103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}};

// Sums one table in its own units of 1e-8; the scaling is left to Polynomial. tau is negative
// before 2000, which the cosine takes as it is.
double Series(std::span<const Term> terms, double tau) {
    double sum = 0;
    for (const Term& term : terms)
        sum += term.a * std::cos(term.b + term.c * tau);
    return sum;
}

// The position in the list is the exponent: the first sum is multiplied by 1, the second by tau,
// the third by tau squared. The tables must therefore be passed in ascending order, without gaps.
double Polynomial(std::initializer_list<double> sums, double tau) {
    double result = 0;
    double power = 1;
    for (const double sum : sums) {
        result += sum * power;
        power *= tau;
    }
    return result * 1e-8;
}

// The sun's apparent geocentric longitude in radians at the Julian ephemeris day.
double ApparentLongitude(double jde) {
    // tau counts Julian millennia for the series, t Julian centuries for the correction formulas;
    // mixing them up would be wrong by a factor of ten.
    const double tau = (jde - kJ2000) / 365250.0;
    const double t = tau * 10.0;
    const double l = Polynomial({Series(kL0, tau), Series(kL1, tau), Series(kL2, tau), Series(kL3, tau),
                                 Series(kL4, tau), Series(kL5, tau)},
                                tau);
    // The latitude enters only the small frame correction below. The amplitudes in kB0 add up to
    // 538e-8 radians, about 1.1 arcseconds.
    const double b = Polynomial({Series(kB0, tau), Series(kB1, tau)}, tau);
    const double r = Polynomial({Series(kR0, tau), Series(kR1, tau)}, tau);
    // Geocentric, then from VSOP87's dynamical ecliptic to FK5 (Meeus 32.3).
    double sun = l + kPi;
    // Formed from the longitude before it is corrected; t is in centuries and the bracket in
    // degrees.
    const double shifted = sun - (1.397 * t + 0.00031 * t * t) * kDegree;
    sun +=
        -0.09033 * kArcSecond + 0.03916 * kArcSecond * (std::cos(shifted) + std::sin(shifted)) * std::tan(-b);
    // Nutation in longitude, the main terms of Meeus ch. 22 (good to 0.5").
    const double omega = (125.04452 - 1934.136261 * t) * kDegree;
    // These mean longitudes grow by many turns over the centuries; only their sines are used, so
    // they need no reduction.
    const double sunMean = (280.4665 + 36000.7698 * t) * kDegree;
    const double moonMean = (218.3165 + 481267.8813 * t) * kDegree;
    const double nutation = -17.20 * std::sin(omega) - 1.32 * std::sin(2 * sunMean) -
                            0.23 * std::sin(2 * moonMean) + 0.21 * std::sin(2 * omega);
    // The nutation sum is in arcseconds, while the longitude is in radians.
    sun += nutation * kArcSecond;
    // Annual aberration.
    sun -= 20.4898 / r * kArcSecond;
    // Not reduced to a single turn, and negative for early years, so a caller must compare it
    // modulo 2 pi.
    return sun;
}

// Dynamical time minus universal time in seconds, the polynomials of Espenak and Meeus for 1900 to 2150.
double DeltaT(double year) {
    // The branches are tested in ascending order, and each polynomial counts from its own base
    // year, so a limit cannot be moved without its formula. For 1950.0 the third one gives its
    // constant, 29.07 seconds.
    if (year < 1920) {
        const double t = year - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (year < 1941) {
        const double t = year - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (year < 1961) {
        const double t = year - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (year < 1986) {
        const double t = year - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (year < 2005) {
        const double t = year - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
               0.00002373599 * std::pow(t, 5);
    }
    if (year < 2050) {
        const double t = year - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    // For 2100, u is 2.8 and the result is -20 + 250.88 - 28.14, about 202.7 seconds.
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u - 0.5628 * (2150 - year);
}

// The Julian day of 0h on 1 January of the year (Gregorian).
double JulianDayOfNewYear(int year) {
    // QDate's day number belongs to noon, so half a day is taken off to reach midnight: 2451545
    // becomes 2451544.5 for 2000.
    return double(QDate(year, 1, 1).toJulianDay()) - 0.5;
}

double ComputeMoment(int year, int index) {
    // Index 0 gives 285 degrees, index 5 gives 360 and so 0, index 23 gives 630 and so 270.
    const double target = std::fmod(285.0 + 15.0 * index, 360.0) * kDegree;
    // The sun moves about 360/365.2422 degrees a day; 小寒 comes near 5 January.
    double jde = JulianDayOfNewYear(year) + 5.0 + index * 365.2422 / 24.0;
    for (int step = 0; step < 20; ++step) {
        // The remainder picks the shorter way round, between -pi and pi. With the target at 0 and
        // the sun at 359 degrees the gap is +1 degree, not -359, so the search stays in the right
        // year.
        const double gap = std::remainder(target - ApparentLongitude(jde), 2 * kPi);
        // Converts the angle at the sun's mean speed: 1 degree is about 1.015 days. The true speed
        // differs by only a few percent, so each pass shrinks the error greatly.
        const double move = gap / (2 * kPi) * 365.2422;
        jde += move;
        // A move under 1e-6 days is less than a tenth of a second; it has already been applied
        // when the loop ends.
        if (std::abs(move) < 1e-6)
            break;
    }
    const double yearFraction = year + (jde - JulianDayOfNewYear(year)) / 365.2425;
    // DeltaT is in seconds, hence the division by 86400. Both shifts matter for a term close to
    // midnight, where they can decide its date.
    return jde - DeltaT(yearFraction) / 86400.0 + kBeijing;
}

// Each year's 24 moments, worked out once.
const std::array<double, kSolarTermCount>& Moments(int year) {
    static std::array<std::array<double, kSolarTermCount>, kLastSolarTermYear - kFirstSolarTermYear + 1>
        cache{};
    static std::array<std::once_flag, kLastSolarTermYear - kFirstSolarTermYear + 1> done;
    // No bounds check here: callers must have confirmed the year first. 1900 is slot 0 and 2100 is
    // slot 200.
    const int slot = year - kFirstSolarTermYear;
    // One flag per year, so different years can be filled independently. A thread asking for a
    // year that another is filling waits until all 24 values are there.
    std::call_once(done[slot], [&] {
        for (int index = 0; index < kSolarTermCount; ++index)
            cache[slot][index] = ComputeMoment(year, index);
    });
    return cache[slot];
}

bool InRange(int year, int index) {
    return year >= kFirstSolarTermYear && year <= kLastSolarTermYear && index >= 0 && index < kSolarTermCount;
}
} // namespace

QString SolarTermName(int index) {
    static const QStringList names = {
        QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
        QStringLiteral("惊蛰"), QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"),
        QStringLiteral("立夏"), QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"),
        QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"),
        QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
        QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至"),
    };
    return index >= 0 && index < kSolarTermCount ? names[index] : QString();
}

double SolarTermMoment(int year, int index) {
    return InRange(year, index) ? Moments(year)[index] : 0.0;
}

QDate SolarTermDate(int year, int index) {
    if (!InRange(year, index))
        return QDate();
    // Adding half a day moves the day boundary from .5 to a whole number: 2451544.5, midnight, and
    // 2451545.4 both give day 2451545.
    return QDate::fromJulianDay(qint64(std::floor(Moments(year)[index] + 0.5)));
}

// Tests only the two indices that belong to the day's month: February gives 2 and 3, December 22
// and 23, so the index stays in range for a valid date. The first query for a year computes all
// its terms.
int SolarTermOn(const QDate& day) {
    if (!day.isValid() || day.year() < kFirstSolarTermYear || day.year() > kLastSolarTermYear)
        return -1;
    // Two terms a month: the first between the 3rd and the 9th, the second between the 17th and the 24th.
    for (const int index : {(day.month() - 1) * 2, (day.month() - 1) * 2 + 1}) {
        if (SolarTermDate(day.year(), index) == day)
            return index;
    }
    return -1;
}
