#pragma once

#include <QDateTime>
#include <QString>

// The main window's calendar steps. A month step keeps the day of the month, or takes the last day of the
// target month when that day does not exist there (31 March back one month is 28 or 29 February).
enum class DateStep { MonthBack, WeekBack, DayBack, DayForward, WeekForward, MonthForward };
QDateTime StepDate(const QDateTime& date, DateStep step);

// The help panel's opening text: the welcome, the advice to visit the settings, and the list keys.
QString MainHelpText();
// The help text while the to-do list has the focus.
QString ToDoHelpText();

// The to-do list always shows at least this many rows.
inline constexpr int kToDoMinimumRows = 9;
// Rows 1 to 3 red, 4 to 6 blue, the rest black.
enum class ToDoColour { Red, Blue, Black };
ToDoColour ToDoRowColour(int row); // row from 1

// data/Attain.jpg: the photo of the main window's panel, whatever its picture format.
QString PhotoFilePath();
// Image/Title.jpg: the help panel's picture.
QString HelpPicturePath();
