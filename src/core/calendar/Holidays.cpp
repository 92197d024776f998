/*
 * Keeps the list of holidays in tHoliday and announces those that are near. HolidayWatch::Tick
 * starts a check when the date changes; ShowDueHolidays then loads the rows, asks HolidayMessage
 * for each one's text and shows a popup where there is one. The message rests on NextHolidayDate,
 * which tries neighbouring years through HolidayDateIn for solar terms, Gregorian and lunar dates
 * alike. ShownDate in the row remembers the day of the last popup, also across restarts.
 * SaveHolidays takes the complete list and makes the table match it in one transaction.
 */
#include "calendar/Holidays.h"

#include "calendar/ChineseCalendar.h"
#include "calendar/SolarTerms.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindUi.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"
#include "services/Clock.h"
#include "services/ErrorOut.h"
#include "store/Database.h"

#include <QSet>

#include <memory>

namespace {
// The lunar date in the lunar year: a 30th in a month of 29 days falls on the 29th, a leap month the year
// lacks on the ordinary month of that number.
QDate LunarDateIn(const Holiday& holiday, int lunarYear) {
    // LeapMonthOf gives 0 for a year without a leap month, which equals no month, so the ordinary
    // month is used then. A holiday in 闰六月 falls in the leap month in 2025 and in the ordinary 六月
    // in 2026.
    const bool leap = holiday.IsLeapMonth && LeapMonthOf(lunarYear) == holiday.HolidayMonth;
    const int length = LunarMonthDays(lunarYear, holiday.HolidayMonth, leap);
    // The ordinary months exist in each lunar year of the table, so a length of 0 means that the
    // year lies outside it.
    if (length == 0)
        return QDate();
    return GregorianOf(LunarDate{lunarYear, holiday.HolidayMonth, qMin(holiday.HolidayDay, length), leap});
}

QDate GregorianDateIn(const Holiday& holiday, int year) {
    const QDate first(year, holiday.HolidayMonth, 1);
    if (!first.isValid())
        return QDate();
    // The day is capped at the month's length: for 29 February in 2025 it is the 1st plus 28 - 1
    // days, the 28th.
    return first.addDays(qMin(holiday.HolidayDay, first.daysInMonth()) - 1);
}

Holiday FromRecord(const QSqlRecord& row) {
    Holiday holiday;
    holiday.HolidayID = NullToText(row.value(QStringLiteral("HolidayID")));
    holiday.HolidayName = NullToText(row.value(QStringLiteral("HolidayName")));
    holiday.IsLunar = row.value(QStringLiteral("IsLunar")).toInt() != 0;
    holiday.HolidayMonth = row.value(QStringLiteral("HolidayMonth")).toInt();
    holiday.HolidayDay = row.value(QStringLiteral("HolidayDay")).toInt();
    holiday.IsLeapMonth = row.value(QStringLiteral("IsLeapMonth")).toInt() != 0;
    const QVariant term = row.value(QStringLiteral("SolarTerm"));
    // A null must become -1 here, as toInt would turn it into 0, which is itself a solar term.
    holiday.SolarTerm = term.isNull() ? -1 : term.toInt();
    holiday.RemindDays = row.value(QStringLiteral("RemindDays")).toInt();
    // An empty or unreadable text gives an invalid date, which equals no day, so the holiday
    // counts as not yet shown.
    holiday.ShownDate = QDate::fromString(NullToText(row.value(QStringLiteral("ShownDate"))), Qt::ISODate);
    return holiday;
}

void ShowPopup(const QString& message, const QDate& today) {
    // Without a registered reminder window no reminder is made, and today's list stays as it is.
    if (!Service<IRemindUi>::IsSet())
        return;
    auto remind = std::make_shared<cRemind>();
    remind->RemindType = QString(QChar(RemindKind::Once));
    remind->IsShowForm = 1;
    remind->FormType = qint16(PopupStyle::Plain);
    remind->RemindText = message;
    remind->RemindDate = cMoment::Day(today);
    remind->RemindTime = cMoment::TimeOfDay(Now().time());
    remind->IsNowShow = -1;
    // Kept with today's reminders, so that "过几分钟后再提醒我" brings it back like any other.
    AddUnstoredRemind(remind);
    Service<IRemindUi>::Get().ShowRemindPopup(PopupStyle::Plain, remind);
}
} // namespace

// Writes "no solar term" as a typed null, the counterpart of FromRecord reading null as -1.
QVariant SolarTermValue(const Holiday& holiday) {
    return holiday.SolarTerm >= 0 ? QVariant(holiday.SolarTerm) : QVariant(QMetaType(QMetaType::Int));
}

QString HolidayDateText(const Holiday& holiday) {
    // A solar term takes precedence over month and day, here as in HolidayDateIn.
    if (holiday.SolarTerm >= 0)
        return QStringLiteral("节气 ") + SolarTermName(holiday.SolarTerm);
    return (holiday.IsLunar ? QStringLiteral("农历 ") : QStringLiteral("公历 ")) +
           (holiday.IsLunar && holiday.IsLeapMonth ? QStringLiteral("闰") : QString()) +
           QStringLiteral("%1月%2日").arg(holiday.HolidayMonth).arg(holiday.HolidayDay);
}

// Returns the first problem found, or the empty text when the holiday can be stored. The month is
// checked before the day because the length of the month is looked up with it. A holiday on a
// solar term needs a month and day in range as well.
QString CheckHoliday(const Holiday& holiday) {
    if (holiday.HolidayName.trimmed().isEmpty())
        return QStringLiteral("请输入节日名称！");
    if (holiday.HolidayMonth < 1 || holiday.HolidayMonth > 12)
        return QStringLiteral("节日的月份应在1到12之间！");
    // February counts 29 days here: a holiday on 29 February is kept and falls on the 28th in other years.
    const int longest = holiday.IsLunar ? 30 : QDate(2000, holiday.HolidayMonth, 1).daysInMonth();
    if (holiday.HolidayDay < 1 || holiday.HolidayDay > longest)
        return QStringLiteral("%1月没有%2日！").arg(holiday.HolidayMonth).arg(holiday.HolidayDay);
    if (holiday.SolarTerm < -1 || holiday.SolarTerm >= kSolarTermCount)
        return QStringLiteral("没有这个节气！");
    if (holiday.RemindDays < 0 || holiday.RemindDays > kMaxRemindDays)
        return QStringLiteral("提前提醒的天数应在0到%1之间！").arg(kMaxRemindDays);
    return QString();
}

QDate HolidayDateIn(const Holiday& holiday, int year) {
    // Rows come from the table without passing CheckHoliday, so the ranges are checked again. 31
    // is enough for a Gregorian month, since GregorianDateIn caps the day.
    if (holiday.HolidayMonth < 1 || holiday.HolidayMonth > 12 || holiday.HolidayDay < 1 ||
        holiday.HolidayDay > (holiday.IsLunar ? 30 : 31))
        return QDate();
    if (holiday.SolarTerm >= 0)
        return SolarTermDate(year, holiday.SolarTerm);
    if (!holiday.IsLunar)
        return GregorianDateIn(holiday, year);
    // The lunar year is named by the Gregorian year its new year falls in.
    return LunarDateIn(holiday, year);
}

QDate NextHolidayDate(const Holiday& holiday, const QDate& from) {
    // A lunar year that began the year before can still have its last months ahead in January.
    for (int year = from.year() - 1; year <= from.year() + 1; ++year) {
        const QDate date = HolidayDateIn(holiday, year);
        if (date.isValid() && date >= from)
            return date;
    }
    return QDate();
}

QString HolidayMessage(const Holiday& holiday, const QDate& today) {
    const QDate next = NextHolidayDate(holiday, today);
    if (!next.isValid())
        return QString();
    const qint64 days = today.daysTo(next);
    if (days == 0)
        return QStringLiteral("今天是") + holiday.HolidayName;
    // With RemindDays 3, a holiday 3 days ahead gives a message and one 4 days ahead gives none.
    // With 0 only the day itself does.
    if (days <= holiday.RemindDays)
        return QStringLiteral("距离%1还有%2天").arg(holiday.HolidayName).arg(days);
    return QString();
}

std::optional<QList<Holiday>> LoadHolidays(QString* error) {
    QSqlError sqlError;
    const std::optional<RecordSet> set = Select(
        QStringLiteral("select * from tHoliday order by HolidayMonth, HolidayDay, IsLunar, HolidayName"), {},
        &sqlError);
    if (!set) {
        SetError(error, ErrorText(sqlError));
        return std::nullopt;
    }
    QList<Holiday> holidays;
    for (const QSqlRecord& row : set->rows)
        holidays.append(FromRecord(row));
    return holidays;
}

bool SaveHolidays(const QList<Holiday>& holidays, QString* error) {
    // The whole list is checked before the database is touched, so one bad holiday refuses them
    // all.
    for (const Holiday& holiday : holidays) {
        const QString problem = CheckHoliday(holiday);
        if (!problem.isEmpty()) {
            SetError(error, problem);
            return false;
        }
    }
    const std::optional<QList<Holiday>> stored = LoadHolidays(error);
    if (!stored)
        return false;
    QSqlError sqlError;
    // Reads sqlError when it is called, so each failing step only has to fill that variable first.
    auto fail = [&] {
        SetError(error, ErrorText(sqlError));
        return false;
    };
    Transaction transaction;
    if (!transaction.IsOpen()) {
        sqlError = gConn().lastError();
        return fail();
    }
    // The identifiers the caller still has. A stored row that is not among them is deleted below,
    // so a partial list would remove the rest. New holidays have no identifier yet and are left
    // out.
    QSet<QString> kept;
    for (const Holiday& holiday : holidays) {
        if (!holiday.HolidayID.isEmpty())
            kept.insert(holiday.HolidayID);
    }
    for (const Holiday& old : *stored) {
        // Only a negative result is an error; 0 means that the row was already gone.
        if (!kept.contains(old.HolidayID) &&
            Execute(QStringLiteral("delete from tHoliday where HolidayID = ?"), {old.HolidayID}, &sqlError) <
                0)
            return fail();
    }
    for (const Holiday& holiday : holidays) {
        // In the order of the columns in both statements: the update adds the identifier at the
        // end, the insert puts it in front. ShownDate is not among them, so a holiday edited after
        // its popup keeps today's mark.
        const QVariantList values = {
            holiday.HolidayName,         holiday.IsLunar ? 1 : 0, holiday.HolidayMonth,   holiday.HolidayDay,
            holiday.IsLeapMonth ? 1 : 0, holiday.RemindDays,      SolarTermValue(holiday)};
        int affected = 0;
        if (!holiday.HolidayID.isEmpty()) {
            affected = Execute(
                QStringLiteral(
                    "update tHoliday set HolidayName = ?, IsLunar = ?, HolidayMonth = ?, "
                    "HolidayDay = ?, IsLeapMonth = ?, RemindDays = ?, SolarTerm = ? where HolidayID = ?"),
                values + QVariantList{holiday.HolidayID}, &sqlError);
        }
        // A holiday whose row went away meanwhile is added again rather than lost.
        if (holiday.HolidayID.isEmpty() || affected == 0) {
            // Read inside the transaction: no other Quillon can store a holiday between this and the insert.
            QString id = holiday.HolidayID;
            if (id.isEmpty()) {
                QString idError;
                const QStringList ids =
                    GetNewRowIDs(QStringLiteral("tHoliday"), QStringLiteral("HolidayID"), 1, &idError);
                // This error is already a text, so it is passed on directly and not through fail,
                // which would read sqlError.
                if (ids.isEmpty()) {
                    SetError(error, idError);
                    return false;
                }
                id = ids.constFirst();
            }
            affected =
                Execute(QStringLiteral("insert into tHoliday (HolidayID, HolidayName, IsLunar, HolidayMonth, "
                                       "HolidayDay, IsLeapMonth, RemindDays, SolarTerm) values "
                                       "(?, ?, ?, ?, ?, ?, ?, ?)"),
                        QVariantList{id} + values, &sqlError);
        }
        if (affected < 0)
            return fail();
    }
    if (!transaction.Commit()) {
        sqlError = gConn().lastError();
        return fail();
    }
    return true;
}

QStringList ShowDueHolidays(const QDate& today) {
    QStringList shown;
    const std::optional<QList<Holiday>> holidays = LoadHolidays();
    if (!holidays)
        return shown;
    for (const Holiday& holiday : *holidays) {
        // The mark holds for one day only: with RemindDays 3 the holiday comes up on each of the
        // three days before and on the day itself.
        if (holiday.ShownDate == today)
            continue;
        const QString message = HolidayMessage(holiday, today);
        if (message.isEmpty())
            continue;
        // Should the row not take the mark, the watch still asks only once a day in this run.
        Execute(QStringLiteral("update tHoliday set ShownDate = ? where HolidayID = ?"),
                {today.toString(Qt::ISODate), holiday.HolidayID});
        ShowPopup(message, today);
        shown.append(message);
    }
    return shown;
}

void HolidayWatch::Tick(const QDateTime& now) {
    // Any other date counts as new, also an earlier one after the clock was set back.
    if (now.date() == checked_)
        return;
    // Set before the popups, so that a further Tick on the same day returns at once.
    checked_ = now.date();
    ShowDueHolidays(checked_);
}
