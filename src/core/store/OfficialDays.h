#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The State Council's holiday arrangements (放假安排): the official days off (休) and the weekend days
// worked in their place (调休上班, 班), kept in tOfficialDay. The years published so far come with the
// program (resources/holidays, from the chinese-days data set); a later year is imported from a file in the
// JSON form such data sets use, or entered day by day.

struct OfficialDay {
    QDate day;
    bool offDay = true; // true: an official day off (休); false: a make-up workday (班)
    QString name;       // the holiday it belongs to ("春节"); may be empty for a day entered by hand
    friend bool operator==(const OfficialDay&, const OfficialDay&) = default;
};

// The official days of a span, by day: true for a day off, false for a make-up workday.
using OfficialDayMap = QHash<QDate, bool>;

// Reads a holiday data file in either JSON form these data sets use:
//  - {"holidays": {"2026-02-15": "Spring Festival,春节,4", ...}, "workdays": {"2026-02-14": ...}}
//    (chinese-days; the name is the second of the comma-separated parts, else the whole text);
//  - {"year": 2026, "days": [{"name": "春节", "date": "2026-02-15", "isOffDay": true}, ...]} (holiday-cn).
// None with the reason for a text that is not JSON, not one of these forms, has a day that does not exist,
// names a day twice, or holds no day at all.
std::optional<QList<OfficialDay>> ParseOfficialDays(const QByteArray& json, QString* error = nullptr);

// The arrangements that come with the program.
QList<OfficialDay> BuiltinOfficialDays();

// Writes the days inside the caller's transaction (the schema's migration), replacing stored days of the
// same date unless `keepStored`. False with the reason on a database error.
bool InsertOfficialDays(const QList<OfficialDay>& days, QString* error = nullptr, bool keepStored = false);

// Takes the arrangements of a file in one transaction: each of its days is added, or replaces the stored
// one of that date; other stored days stay (a file of one year may name a make-up day of the next). The
// years it names, in order; none with the reason (and nothing changed) when the file cannot be read, fails
// ParseOfficialDays, or the database refuses.
std::optional<QList<int>> ImportOfficialDays(const QString& path, QString* error = nullptr);

// Enters or replaces one day by hand. False with the reason on an invalid day or a database error.
bool SetOfficialDay(const OfficialDay& day, QString* error = nullptr);
// Removes one day. False on a database error.
bool RemoveOfficialDay(const QDate& day, QString* error = nullptr);

// The stored days from `first` to `last`, both included. None with the reason on a database error.
std::optional<OfficialDayMap> LoadOfficialDays(const QDate& first, const QDate& last,
                                               QString* error = nullptr);

// Every stored day of a year, in order. None with the reason on a database error.
std::optional<QList<OfficialDay>> LoadOfficialYear(int year, QString* error = nullptr);

// The years that have at least one stored day, in order. None with the reason on a database error.
std::optional<QList<int>> OfficialYears(QString* error = nullptr);

// "休" for an official day off, "班" for a make-up workday, else the empty text.
QString OfficialDayMark(const OfficialDayMap& days, const QDate& day);

// A workday: Monday to Friday unless it is an official day off, or a make-up workday on a weekend.
bool IsWorkday(const OfficialDayMap& days, const QDate& day);

// The first `count` workdays on or after `start`, by the stored arrangements (a year without any is plain
// Monday to Friday). Empty with the reason on a database error or an invalid start.
QList<QDate> WorkdaysFrom(const QDate& start, int count, QString* error = nullptr);
