#pragma once

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

// The days a reminder's rows are written for, by the official arrangements where its type asks for them.

// The days of a daily or weekly series of `count` steps from `start` that are not official days off (the
// series' days that fall on one are skipped, not moved). Empty with the reason on a database error.
QList<QDate> SeriesDaysSkippingHolidays(QChar kind, const QDate& start, int count, QString* error = nullptr);

// The days of the rows a reminder of that type starting on `start` is written as: one day for a once or
// start-up reminder; the workdays of a "工作日执行" series; the series' days without the official days off
// when the type skips them; else SeriesDay for each step. Empty with the reason on a database error.
QList<QDate> RemindSeriesDays(const QString& remindType, const QDate& start, QString* error = nullptr);
