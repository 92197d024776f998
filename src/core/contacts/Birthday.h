#pragma once

#include <QDate>
#include <QString>

#include <optional>

// A birthday as typed: "yyyy-M-d", "yyyy/M/d", "yyyy.M.d" or "yyyy年M月d日", month and day with one or two
// digits, spaces at both ends ignored. None for anything else: a day that does not exist, another order of
// the parts, or a text with a time of day (a birthday is a day).
std::optional<QDate> ParseBirthday(const QString& text);
