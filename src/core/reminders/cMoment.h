#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <compare>
#include <optional>

// A reminder's date-time value. It holds a time of day without a day (a stored RemindTime), a day without a
// time (a stored RemindDate) or both (a snoozed RemindTime), always to the minute: seconds are dropped.
//
// Values compare to the minute on one time line: a time of day without a day lies on the zero day
// 1899-12-30 (where the original date numbers start), and a day without a time lies at its midnight.
class cMoment {
public:
    cMoment() = default;

    static cMoment TimeOfDay(const QTime& time);
    static cMoment Day(const QDate& day);
    static cMoment At(const QDate& day, const QTime& time);
    // The wall-clock day and time of the value, in its own time zone.
    static cMoment At(const QDateTime& moment);

    // Reads the stored forms "HH:mm", "HH:mm:ss", "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss]" (or with a "T").
    // None for anything else, the empty text included.
    static std::optional<cMoment> FromText(QStringView text);

    bool IsNull() const { return !day_.isValid() && !time_.isValid(); }
    bool HasDay() const { return day_.isValid(); }
    bool HasTime() const { return time_.isValid(); }

    // The day, or an invalid date when the value holds only a time of day.
    QDate Date() const { return day_; }
    // The time of day; midnight for a value that holds only a day, invalid for the null value.
    QTime Time() const;

    // "HH:mm" of the time of day: what the scheduler compares.
    QString HourMinute() const { return Time().toString(QStringLiteral("HH:mm")); }
    // The stored form: "HH:mm", "yyyy-MM-dd" or "yyyy-MM-dd HH:mm"; empty for the null value.
    QString ToString() const;

    friend bool operator==(const cMoment& a, const cMoment& b) { return a.Minutes() == b.Minutes(); }
    friend std::strong_ordering operator<=>(const cMoment& a, const cMoment& b) {
        return a.Minutes() <=> b.Minutes();
    }

private:
    // Minutes since the start of the Julian day count; the null value sorts before everything.
    qint64 Minutes() const;

    QDate day_;
    QTime time_;
};
