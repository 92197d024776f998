/*
 * Holds a day and a time of day, either of which may be missing, and converts them to and from
 * text and to a count of minutes. The factories and FromText set the parts; afterwards the
 * validity of each part alone tells Time, ToString and Minutes which form they have.
 */
#include "reminders/cMoment.h"

#include <QRegularExpression>

#include <limits>

namespace {
// Where a value without a day lies: the zero of the original date numbers.
const QDate kZeroDay(1899, 12, 30);

// Drops seconds, so 08:30:59 becomes 08:30 and moments in the same minute compare equal. An
// invalid time stays invalid, which keeps "no time" apart from midnight.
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

// Takes the wall-clock date and time as they stand; the time zone is not kept.
cMoment cMoment::At(const QDateTime& moment) {
    return moment.isValid() ? At(moment.date(), moment.time()) : cMoment();
}

std::optional<cMoment> cMoment::FromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QString& format : {QStringLiteral("HH:mm"), QStringLiteral("HH:mm:ss")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return TimeOfDay(time);
    }
    const QDate day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return Day(day);
    // Day and time are read apart, so a wall-clock time that a time-zone change skips is still held.
    const qsizetype split = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    // The separator must follow some text: "2024-03-05 08:30" splits at index 10.
    if (split > 0) {
        const QDate datePart = QDate::fromString(t.left(split), QStringLiteral("yyyy-MM-dd"));
        const QString timeText = t.mid(split + 1).trimmed();
        for (const QString& format : {QStringLiteral("HH:mm"), QStringLiteral("HH:mm:ss")}) {
            const QTime time = QTime::fromString(timeText, format);
            if (datePart.isValid() && time.isValid())
                return At(datePart, time);
        }
    }
    return std::nullopt;
}

// A day without a time reads as midnight; only a moment without either part gives an invalid time.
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

// A number to order moments by. A null moment comes before all others, and a time alone counts
// from kZeroDay: 01:30 gives 2415019 * 1440 + 90 = 3477627450. That exceeds 32 bits, so the result
// must stay qint64.
qint64 cMoment::Minutes() const {
    if (IsNull())
        return std::numeric_limits<qint64>::min();
    const QDate day = day_.isValid() ? day_ : kZeroDay;
    const QTime time = Time();
    return day.toJulianDay() * 1440 + time.hour() * 60 + time.minute();
}
