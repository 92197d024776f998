#include "reminders/cMoment.h"

#include <limits>

namespace {
// Where a value without a day lies: the zero of the original date numbers.
const QDate kZeroDay(1899, 12, 30);

QTime ToMinute(const QTime& time) {
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime();
}
} // namespace

cMoment cMoment::TimeOfDay(const QTime& time) {
    cMoment m;
    m.time_ = ToMinute(time);
    return m;
}

cMoment cMoment::Day(const QDate& day) {
    cMoment m;
    m.day_ = day;
    return m;
}

cMoment cMoment::At(const QDate& day, const QTime& time) {
    cMoment m;
    m.day_ = day;
    m.time_ = ToMinute(time);
    return m;
}

cMoment cMoment::At(const QDateTime& moment) {
    return moment.isValid() ? At(moment.date(), moment.time()) : cMoment();
}

namespace {
// Reads a run of 1 to maxDigits ASCII digits at `pos`; -1 when there is none.
int ReadNumber(QStringView t, qsizetype& pos, int minDigits, int maxDigits) {
    int value = 0;
    int digits = 0;
    while (pos < t.size() && digits < maxDigits && t[pos] >= QLatin1Char('0') && t[pos] <= QLatin1Char('9')) {
        value = value * 10 + (t[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits ? value : -1;
}

bool Expect(QStringView t, qsizetype& pos, QChar c) {
    if (pos < t.size() && t[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// "yyyy-M-d" with one or two digits for month and day.
std::optional<QDate> ReadDate(QStringView t, qsizetype& pos) {
    const int y = ReadNumber(t, pos, 4, 4);
    if (y < 0 || !Expect(t, pos, QLatin1Char('-')))
        return std::nullopt;
    const int m = ReadNumber(t, pos, 1, 2);
    if (m < 0 || !Expect(t, pos, QLatin1Char('-')))
        return std::nullopt;
    const int d = ReadNumber(t, pos, 1, 2);
    if (d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// "H:mm" or "H:mm:ss" with one or two digits for the hour.
std::optional<QTime> ReadTime(QStringView t, qsizetype& pos) {
    const int h = ReadNumber(t, pos, 1, 2);
    if (h < 0 || !Expect(t, pos, QLatin1Char(':')))
        return std::nullopt;
    const int m = ReadNumber(t, pos, 2, 2);
    if (m < 0)
        return std::nullopt;
    int sec = 0;
    if (Expect(t, pos, QLatin1Char(':'))) {
        sec = ReadNumber(t, pos, 2, 2);
        if (sec < 0)
            return std::nullopt;
    }
    if (!QTime::isValid(h, m, sec))
        return std::nullopt;
    return QTime(h, m);
}
} // namespace

// Written by hand rather than with QDate::fromString: every row a query returns passes through here.
// Day and time are read apart, so a wall-clock time that a time-zone change skips is still held.
std::optional<cMoment> cMoment::FromText(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype pos = 0;
    if (t.size() >= 8 && t[4] == QLatin1Char('-')) {
        const std::optional<QDate> day = ReadDate(t, pos);
        if (!day)
            return std::nullopt;
        if (pos == t.size())
            return Day(*day);
        if (!Expect(t, pos, QLatin1Char(' ')) && !Expect(t, pos, QLatin1Char('T')))
            return std::nullopt;
        const std::optional<QTime> time = ReadTime(t, pos);
        if (!time || pos != t.size())
            return std::nullopt;
        return At(*day, *time);
    }
    const std::optional<QTime> time = ReadTime(t, pos);
    if (!time || pos != t.size())
        return std::nullopt;
    return TimeOfDay(*time);
}

QTime cMoment::Time() const {
    if (time_.isValid())
        return time_;
    return day_.isValid() ? QTime(0, 0) : QTime();
}

QString cMoment::ToString() const {
    if (day_.isValid() && time_.isValid())
        return day_.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               time_.toString(QStringLiteral("HH:mm"));
    if (day_.isValid())
        return day_.toString(QStringLiteral("yyyy-MM-dd"));
    if (time_.isValid())
        return time_.toString(QStringLiteral("HH:mm"));
    return QString();
}

qint64 cMoment::Minutes() const {
    if (IsNull())
        return std::numeric_limits<qint64>::min();
    const QDate day = day_.isValid() ? day_ : kZeroDay;
    const QTime time = Time();
    return day.toJulianDay() * 1440 + qint64{time.hour()} * 60 + time.minute();
}
