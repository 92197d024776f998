/*
 * Works out which cell each day or reminder takes and what text stands in it. The day page needs
 * only PlaceDay, which calls ReminderText for each reminder it places. The month page runs in
 * steps: MonthDays gives the cells, MonthTexts writes the date and the reminders into them, and
 * AddCalendarLines then puts its words in between. That order matters, because the last step looks
 * for the end of the date line that MonthTexts wrote.
 */
#include "calendar/DayGrid.h"

#include "calendar/ChineseCalendar.h"
#include "store/OfficialDays.h"

#include <QHash>

namespace DayGrid {

QString HourLabel(int row) {
    return QStringLiteral("%1:00").arg(HourOfRow(row), 2, 10, QLatin1Char('0'));
}

namespace {
// The number of characters (code points) of a text.
qsizetype Characters(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair is not counted, so an emoji stored as two units
        // counts as one. A half without its partner still counts as one.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

// The first `count` characters of a text, never half a surrogate pair.
QString FirstCharacters(const QString& text, qsizetype count) {
    qsizetype end = 0;
    // Steps over a whole pair at once, so the cut cannot fall inside it; a text shorter than
    // `count` comes back whole.
    for (qsizetype seen = 0; end < text.size() && seen < count; ++seen)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate())
                   ? 2
                   : 1;
    return text.left(end);
}
} // namespace

QString ReminderText(const cRemind& remind) {
    QString text = remind.RemindText;
    if (Characters(text) > kMaxTextLength)
        text = FirstCharacters(text, kMaxTextLength - 3) + QStringLiteral("...");
    return remind.RemindTime.HourMinute() + QLatin1Char(' ') + text;
}

QList<Placed> PlaceDay(const cReminds& reminds) {
    QList<Placed> placed;
    // One counter for each of the 24 hours, telling how many of its rows are filled.
    int taken[kRows / kRowsPerHour] = {};
    for (const cRemindRef& remind : reminds) {
        const QTime time = remind->RemindTime.Time();
        // An invalid time has hour -1, which would index in front of the array.
        if (!time.isValid())
            continue;
        const int hour = time.hour();
        if (taken[hour] == kRowsPerHour)
            continue;
        // The second reminder placed in the hour of 9 gets row 9 * 4 + 1 = 37. The minutes play no
        // part in the row, so list order decides within the hour.
        placed.append({hour * kRowsPerHour + taken[hour], remind, ReminderText(*remind)});
        ++taken[hour];
    }
    return placed;
}

QList<QDate> MonthDays(const QDate& anyDayOfMonth) {
    // At most 6 empty cells precede the 1st, and 6 + 31 = 37 fits into the 42. An invalid day
    // gives a month of 0 days and so leaves each cell invalid.
    QList<QDate> days(qsizetype{kWeeks} * 7);
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    const int start = first.dayOfWeek() % 7; // Qt counts Monday 1 to Sunday 7; the grid starts on Sunday
    for (int day = 0; day < first.daysInMonth(); ++day)
        days[start + day] = first.addDays(day);
    return days;
}

QList<QString> MonthTexts(const QList<QDate>& days, const cReminds& reminds, QList<bool>* hasReminder) {
    QHash<QDate, QStringList> lines;
    // From the last to the first, so a day lists its latest reminder first.
    for (qsizetype i = reminds.Count(); i >= 1; --i) {
        // Item counts from 1, unlike the Qt lists here.
        const cRemindRef remind = reminds.Item(i);
        const QDate day = remind->RemindDate.Date();
        if (day.isValid())
            lines[day].append(remind->RemindText);
    }
    QList<QString> texts(days.size());
    if (hasReminder)
        *hasReminder = QList<bool>(days.size(), false);
    for (qsizetype cell = 0; cell < days.size(); ++cell) {
        const QDate& day = days.at(cell);
        if (!day.isValid())
            continue;
        QString text = day.toString(QStringLiteral("MM月dd日"));
        const auto found = lines.constFind(day);
        if (found != lines.constEnd()) {
            for (const QString& line : *found)
                text += QLatin1Char('\n') + line;
            if (hasReminder)
                (*hasReminder)[cell] = true;
        }
        texts[cell] = text;
    }
    return texts;
}

void AddCalendarLines(const QList<QDate>& days, const QHash<QDate, bool>& official, QList<QString>* texts) {
    int labelsMonth = -1;
    QList<QString> labels;
    for (qsizetype cell = 0; cell < days.size() && cell < texts->size(); ++cell) {
        const QDate& day = days.at(cell);
        if (!day.isValid())
            continue;
        // The labels are fetched again only when the month changes, so the cells of one month need
        // a single call.
        if (day.year() * 12 + day.month() != labelsMonth) {
            labelsMonth = day.year() * 12 + day.month();
            labels = LunarDayLabels(day.year(), day.month());
        }
        const QString mark = OfficialDayMark(official, day);
        const QString lunar = day.day() <= labels.size() ? labels.at(day.day() - 1) : QString();
        if (mark.isEmpty() && lunar.isEmpty())
            continue;
        // One new text rather than an insertion for each word: the month has 42 cells to fill.
        QString& text = (*texts)[cell];
        // The first line break ends the date, and everything from it on is reminders.
        // "02月17日\nTea" with 休 and 春节 becomes "02月17日 休\n春节\nTea"; without reminders the words go
        // at the end.
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        if (lineEnd < 0)
            lineEnd = text.size();
        QString filled;
        // The 2 is for the space before the mark and the line break before the lunar text.
        filled.reserve(text.size() + 2 + mark.size() + lunar.size());
        filled.append(QStringView(text).left(lineEnd));
        if (!mark.isEmpty())
            filled.append(QLatin1Char(' ')).append(mark);
        if (!lunar.isEmpty())
            filled.append(QLatin1Char('\n')).append(lunar);
        filled.append(QStringView(text).mid(lineEnd));
        text = std::move(filled);
    }
}

} // namespace DayGrid
