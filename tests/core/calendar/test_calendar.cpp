/*
 * Checks calendar export and import against a database: rows go in through the reminder and task
 * stores, are written out as iCalendar text, and come back through the parser or are read by a
 * Python script. Helpers in the unnamed namespace add rows, run the two directions and turn tables
 * into text, and the cases compare that text before and after. All of them work on whichever
 * database is open, so a case opens one through TestServices before it calls a helper. Other cases
 * import calendars from the test data and check the rows, the summary line and, for input that is
 * refused, that the tables stay as they were.
 */
#include "Fakes.h"
#include "TestData.h"

#include "calendar/CalendarExport.h"
#include "calendar/CalendarImport.h"
#include "calendar/CalendarRows.h"
#include "reminders/clsRemind.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "tasks/TaskManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One stored reminder row, its identifiers left out: what must survive a trip through a file.
QStringList RemindRows() {
    // Each row becomes one string joined by '|', so comparing two lists with QCOMPARE points at
    // the first row that differs.
    QStringList rows;
    // GroupID is reduced to whether it is set, because an imported series may get a new one;
    // SeriesAreWhole checks the real values. A null TypeValue is turned into the word 'null', or
    // it would look the same as an empty text. The sort goes by stored content, so the order of
    // insertion does not matter.
    const std::optional<RecordSet> set = Select(QStringLiteral(
        "select UID, case when GroupID is null or GroupID = '' then '' else 'series' end, RemindType, "
        "RemindTime, RemindDate, IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, "
        "pcSound, ifnull(TypeValue, 'null'), RemindAssort, IsDoRemind from tRemind "
        "order by UID, RemindDate, RemindTime, RemindText"));
    for (const QSqlRecord& r : set->rows) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values.append(NullToText(r.value(i)));
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

// The task counterpart of RemindRows. UID is both compared and used as the sort key, so a task
// must keep its UID through the file for the lists to match.
QStringList TaskRows() {
    QStringList rows;
    const std::optional<RecordSet> set = Select(
        QStringLiteral("select UID, TaskType, TaskTime, TaskValue, TaskName, TaskContent, TaskPrament, "
                       "DoState from tTask order by UID"));
    for (const QSqlRecord& r : set->rows) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values.append(NullToText(r.value(i)));
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

// Every row of a series shares its GroupID, and the GroupID is one of the series' own rows.
bool SeriesAreWhole() {
    // Gives one result row for each UID that has grouped rows: how many different GroupIDs it has,
    // and how many of its rows carry a GroupID that is the RemindID of a row with the same UID.
    // For rows a, b and c that all have GroupID a, this is 1 and 3.
    const std::optional<RecordSet> set = Select(
        QStringLiteral("select count(distinct GroupID), sum(GroupID in (select RemindID from tRemind t where "
                       "t.UID = r.UID)) from tRemind r where GroupID <> '' group by UID"));
    for (const QSqlRecord& r : set->rows) {
        // More than one GroupID means the series was split, and a count of 0 means the GroupID
        // points at no row of the series. Without grouped rows the loop does not run and the
        // answer is true.
        if (r.value(0).toInt() != 1 || r.value(1).toInt() < 1)
            return false;
    }
    return true;
}

// Empties the same three tables that Dump reads, so rows found after a later import can only come
// from the file. Deleting from an empty table affects 0 rows and is no failure, hence the
// comparison with >= 0.
void Clear() {
    QVERIFY(Execute(QStringLiteral("delete from tRemind")) >= 0);
    QVERIFY(Execute(QStringLiteral("delete from tTask")) >= 0);
    QVERIFY(Execute(QStringLiteral("delete from tCalendarItem")) >= 0);
}

// Zone and moment are fixed here instead of taken from the machine, so the text that the cases
// search for does not change between runs. If the rows cannot be read the result is empty, which
// the parser then has to deal with.
QByteArray ExportNow() {
    const std::optional<CalendarRows> rows = ReadCalendarRows(nullptr);
    return rows ? WriteCalendar(*rows, QStringLiteral("Asia/Shanghai"),
                                QDateTime(QDate(2024, 1, 1), QTime(8, 0)))
                : QByteArray();
}

// Takes the import in its two steps, parsing and then applying. A parse failure returns before
// ApplyCalendarImport is reached, so nothing is written, and the reason is in error if the caller
// passed one.
std::optional<ImportSummary> ImportBytes(const QByteArray& bytes, bool keepActions,
                                         QString* error = nullptr) {
    const std::optional<CalendarImport> calendar = ParseCalendar(bytes, QStringLiteral("test.ics"), error);
    if (!calendar)
        return std::nullopt;
    return ApplyCalendarImport(*calendar, keepActions, error);
}

// The defaults describe a plain reminder, so a case spells out only what it is about. The day
// comes before the time here, while clsRemind::Add takes the time first. For a series the cases
// use the returned string both as the RemindID of its first row and as the GroupID of all its
// rows.
QString Add(const QString& type, const QDate& day, const QTime& time = QTime(9, 0),
            const QString& text = QStringLiteral("提醒"), qint16 formType = 1, qint16 workType = 0,
            const QString& workText = QStringLiteral("File:"), const QString& sound = QString(),
            const QString& pcSound = QStringLiteral("0"), qint16 isShowForm = 1,
            const QString& assort = QStringLiteral("工作")) {
    return clsRemind().Add(type, time, day, isShowForm, formType, text, workType, workText, sound, 0, pcSound,
                           0, assort);
}

// The content holds a line break, a comma and a semicolon, which iCalendar text has to escape, so
// each task that makes the trip also checks escaping. An invalid time is allowed and stands for a
// task without one.
cTask Task(qint16 type, const QDateTime& time, const QString& name) {
    cTask task;
    task.TaskType = type;
    task.TaskTime = time;
    task.TaskValue = 2;
    task.TaskName = name;
    task.TaskContent = QStringLiteral("第一行\n第二行, with; marks");
    task.TaskPrament = QStringLiteral("健康");
    return task;
}

// Date and time stay as the text in the table, such as "2024-01-09" and "16:45", so comparisons
// also cover the stored format.
struct Row {
    QString date, time, text, type;
};

// The argument is a LIKE pattern: "Team meeting" finds only rows with that whole text, while "Team
// meeting%" also finds "Team meeting (moved)". The rows come sorted by date and time, which the
// expected lists in the cases rely on.
QList<Row> RowsByText(const QString& like) {
    QList<Row> rows;
    const std::optional<RecordSet> set = Select(
        QStringLiteral(
            "select RemindDate, RemindTime, RemindText, RemindType from tRemind where RemindText like ? "
            "order by RemindDate, RemindTime"),
        {like});
    for (const QSqlRecord& r : set->rows)
        rows.append(
            {NullToText(r.value(0)), NullToText(r.value(1)), NullToText(r.value(2)), NullToText(r.value(3))});
    return rows;
}

// Keeps the order of the rows, so lists from RowsByText read as a timeline, with entries like
// "2024-01-09 16:45".
QStringList Moments(const QList<Row>& rows) {
    QStringList moments;
    for (const Row& r : rows)
        moments.append(r.date + QLatin1Char(' ') + r.time);
    return moments;
}

// A dump of everything the import may touch.
QByteArray Dump() {
    // Unlike RemindRows this takes every column, identifiers included. Rows that were deleted and
    // inserted again with the same content but new identifiers would therefore show up as a
    // change.
    QByteArray dump;
    for (const QString& table :
         {QStringLiteral("tRemind"), QStringLiteral("tTask"), QStringLiteral("tCalendarItem")}) {
        // A fixed order is needed because the callers compare two dumps byte for byte.
        const std::optional<RecordSet> set =
            Select(QStringLiteral("select * from %1 order by rowid").arg(table));
        for (const QSqlRecord& r : set->rows) {
            for (int i = 0; i < r.count(); ++i)
                dump += NullToText(r.value(i)).toUtf8() + '|';
            dump += '\n';
        }
    }
    return dump;
}
} // namespace

// Qt Test runs each private slot as a case, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Each case creates its own TestServices and opens the database
// through it.
class TestCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Every expectation below is in China's time, which has no clock changes.
        qputenv("TZ", "Asia/Shanghai");
        // The C library may still hold the zone it read earlier, so it is told to read TZ again
        // before any case works with local time.
        tzset();
    }

    // Each case builds rows through the stores, exports them, empties the tables and imports the file.
    void roundTripGivesTheSameRows_data() {
        // The column holds the position of a name in the array below, and that number selects the
        // case in the switch of roundTripGivesTheSameRows. The array and the case numbers must
        // stay in step: a name inserted in the middle would label every later case wrongly, so new
        // ones go at the end of both.
        QTest::addColumn<int>("which");
        const char* names[] = {"once",
                               "daily 30",
                               "weekly 10",
                               "monthly from the 31st",
                               "yearly from 29 February",
                               "at every start",
                               "picture style",
                               "drawn style",
                               "no pop-up",
                               "sound file",
                               "speaker tone",
                               "screen saver action",
                               "open a web page",
                               "shut down",
                               "blank type",
                               "row changed alone",
                               "row moved alone",
                               "row deleted",
                               "first row deleted",
                               "kind changed whole",
                               "done marks",
                               "text with marks",
                               "year task",
                               "month task",
                               "week task done",
                               "task without time",
                               "open a file",
                               "restart",
                               "quit the program",
                               "monthly from the 15th"};
        for (int i = 0; i < int(std::size(names)); ++i)
            QTest::newRow(names[i]) << i;
    }
    // The switch builds the rows for one case; the common part after it takes a snapshot, exports,
    // empties the tables, imports and compares with the snapshot. A new case therefore only has to
    // create rows.
    void roundTripGivesTheSameRows() {
        QFETCH(int, which);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // A Wednesday at the end of a month in a leap year: monthly series from here meet shorter
        // months, and daily ones cross into February.
        const QDate day(2024, 1, 31);
        clsRemind store;
        // The first argument of Add is the stored type: a letter for the step and a three-digit
        // count, so D030 is thirty days, W010 ten weeks, M012 twelve months and Y010 ten years. A
        // space in place of the letter marks a single reminder.
        switch (which) {
        case 0:
            Add(QStringLiteral(" 001"), day);
            break;
        case 1:
            // Thirty days from 10 March run to 8 April, so the series crosses a month end.
            Add(QStringLiteral("D030"), QDate(2024, 3, 10), QTime(7, 45));
            break;
        case 2:
            Add(QStringLiteral("W010"), day);
            break;
        case 3:
            // Months without a 31st take their last day, so the February row is on 2024-02-29. The
            // import has to bring back these shortened dates and not drop the months.
            Add(QStringLiteral("M012"), day);
            break;
        case 4:
            // Of the ten years from 2024 to 2033 only 2024, 2028 and 2032 have a 29 February; in
            // the others the date has to fall back.
            Add(QStringLiteral("Y010"), QDate(2024, 2, 29));
            break;
        case 5:
            Add(QStringLiteral("A001"), day, QTime(0, 0));
            break;
        case 6:
            Add(QStringLiteral(" 001"), day, QTime(9, 0), QStringLiteral("图"), 2);
            break;
        case 7:
            Add(QStringLiteral("D003"), day, QTime(9, 0), QStringLiteral("画"), 3);
            break;
        case 8:
            // The last argument sets IsShowForm to 0; the ones before it repeat the defaults only
            // because C++ cannot skip them.
            Add(QStringLiteral(" 001"), day, QTime(9, 0), QStringLiteral("静"), 1, 0, QStringLiteral("File:"),
                QString(), QStringLiteral("0"), 0);
            break;
        case 9:
            // The sound path has non-ASCII letters, a space and a comma, so it shows whether a
            // path survives the quoting and encoding of the file.
            Add(QStringLiteral("W003"), day, QTime(9, 0), QStringLiteral("声"), 1, 0, QStringLiteral("File:"),
                QStringLiteral("/home/user/音乐/a b,c.wav"));
            break;
        case 10:
            Add(QStringLiteral(" 001"), day, QTime(9, 0), QStringLiteral("响"), 1, 0, QStringLiteral("File:"),
                QString(), QStringLiteral("1"));
            break;
        case 11:
            Add(QStringLiteral(" 001"), day, QTime(9, 0), QStringLiteral("屏保"), 1, 1);
            break;
        case 12:
            // WorkType 2 opens something, and the prefix in WorkText tells what: "Http:" for a
            // page here, "File:" for a file in a later case. The address contains '=', ';' and
            // ',', characters that also have a meaning in iCalendar lines.
            Add(QStringLiteral("M002"), day, QTime(9, 0), QStringLiteral("网页"), 1, 2,
                QStringLiteral("Http:https://example.com/a?b=1;c=2,3"));
            break;
        case 13:
            Add(QStringLiteral(" 001"), day, QTime(23, 59), QStringLiteral("关机"), 1, 5);
            break;
        case 14:
            // The type is an empty string instead of " 001", and it must come back empty and not
            // as the usual form for a single reminder.
            Add(QString(), day);
            break;
        case 15: {
            // D005 from 31 January covers 31 January and 1 to 4 February, so the row looked up by
            // date is the third one.
            const QString first = Add(QStringLiteral("D005"), day);
            const std::optional<RecordSet> third =
                Select(QStringLiteral(
                           "select RemindID from tRemind where GroupID = ? and RemindDate = '2024-02-02'"),
                       {first});
            // The false at the end limits the update to this one row, though the group is passed
            // along. The date stays and the time, form type, text and category change, so the file
            // must describe one occurrence apart from its series.
            QVERIFY(store.Update(third->rows.first().value(0).toString(), QStringLiteral("D005"),
                                 QTime(18, 30), QDate(2024, 2, 2), 1, 3, QStringLiteral("改过的一次"), 0,
                                 QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0,
                                 QStringLiteral("家庭"), first, false));
            break;
        }
        case 16: {
            // W004 falls on 31 January and 7, 14 and 21 February; the second row is picked.
            const QString first = Add(QStringLiteral("W004"), day);
            const std::optional<RecordSet> second =
                Select(QStringLiteral(
                           "select RemindID from tRemind where GroupID = ? and RemindDate = '2024-02-07'"),
                       {first});
            // Only the date differs from the rest of the series, 9 instead of 7 February. The file
            // has to say which occurrence was moved as well as where it went.
            QVERIFY(store.Update(second->rows.first().value(0).toString(), QStringLiteral("W004"),
                                 QTime(9, 0), QDate(2024, 2, 9), 1, 1, QStringLiteral("提醒"), 0,
                                 QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0,
                                 QStringLiteral("工作"), first, false));
            break;
        }
        case 17: {
            const QString first = Add(QStringLiteral("D005"), day);
            // The result must be exactly 1, or the case would go on with a complete series and no
            // longer test a gap. The dates left are 31 January and 1, 3 and 4 February.
            QVERIFY(
                Execute(QStringLiteral("delete from tRemind where GroupID = ? and RemindDate = '2024-02-02'"),
                        {first}) == 1);
            break;
        }
        case 18: {
            // Takes away the row whose RemindID is the GroupID of the series. The rows that remain
            // must still come back as one series, and SeriesAreWhole at the end requires a GroupID
            // that names an existing row.
            const QString first = Add(QStringLiteral("M006"), day);
            QVERIFY(store.Del(first));
            // With the second row gone too, the series starts two months after its original first
            // date.
            QVERIFY(store.Del(
                Select(QStringLiteral("select RemindID from tRemind where RemindDate = '2024-02-29'"))
                    ->rows.first()
                    .value(0)
                    .toString()));
            break;
        }
        case 19: {
            const QString first = Add(QStringLiteral("D004"), day);
            // The true at the end applies the change to the whole series, in contrast to the two
            // single-row updates above: a daily series of four becomes a weekly one of two.
            QVERIFY(store.Update(first, QStringLiteral("W002"), QTime(9, 0), day, 1, 1,
                                 QStringLiteral("提醒"), 0, QStringLiteral("File:"), QString(), 0,
                                 QStringLiteral("0"), 0, QStringLiteral("工作"), first, true));
            break;
        }
        case 20: {
            // Rows of one series get different IsDoRemind values, 1 on the first and -1 on 2
            // February, so one mark for the whole event would not be enough. The single reminder
            // added afterwards covers a mark outside a series.
            const QString first = Add(QStringLiteral("D004"), day);
            QVERIFY(store.SetIsDoRemind(first, 1));
            QVERIFY(Execute(QStringLiteral(
                        "update tRemind set IsDoRemind = -1 where RemindDate = '2024-02-02'")) == 1);
            Add(QStringLiteral(" 001"), day, QTime(10, 0), QStringLiteral("已办"));
            QVERIFY(Execute(QStringLiteral("update tRemind set IsDoRemind = 1 where RemindText = '已办'")) ==
                    1);
            break;
        }
        case 21:
            // The text contains the characters that iCalendar escapes (comma, semicolon, backslash
            // and line break) together with a colon and quotes. The category has a comma as well,
            // which would split it in two if written unescaped, because CATEGORIES is a
            // comma-separated list.
            Add(QStringLiteral(" 001"), day, QTime(9, 0), QStringLiteral("a,b;c:d\\e\n第二行 \"引号\" it's"),
                1, 0, QStringLiteral("File:"), QString(), QStringLiteral("0"), 1,
                QStringLiteral("工作,家庭"));
            break;
        case 22:
            // The task's time lies in the middle of its year. iCalendar gets the whole period, so
            // the exact moment has to be carried by other means for the row to come back the same.
            QVERIFY(
                !cTaskManager()
                     .Add(Task(kYearTask, QDateTime(QDate(2024, 6, 15), QTime(10, 30)), QStringLiteral("年")))
                     .isEmpty());
            break;
        case 23:
            QVERIFY(
                !cTaskManager()
                     .Add(Task(kMonthTask, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), QStringLiteral("月")))
                     .isEmpty());
            break;
        case 24: {
            // One minute before midnight on a Saturday, close to the edge of a week, so an error
            // in working out the week would show.
            const QString id = cTaskManager().Add(
                Task(kWeekTask, QDateTime(QDate(2024, 3, 16), QTime(23, 59)), QStringLiteral("周")));
            // Marks the task as done, so DoState has to survive the file too.
            QVERIFY(cTaskManager().ChangeState(id, 1));
            break;
        }
        case 25:
            // A default-made QDateTime is invalid, which gives a week task with no time to derive
            // a period from.
            QVERIFY(!cTaskManager().Add(Task(kWeekTask, QDateTime(), QStringLiteral("无时"))).isEmpty());
            break;
        case 26:
            // The "File:" form of WorkType 2, with a path that has a space and non-ASCII letters.
            Add(QStringLiteral("W002"), day, QTime(8, 0), QStringLiteral("周报"), 1, 2,
                QStringLiteral("File:/home/user/文档/周报 模板.odt"));
            break;
        case 27:
            Add(QStringLiteral(" 001"), day, QTime(12, 0), QStringLiteral("重启"), 1, 4);
            break;
        case 28:
            Add(QStringLiteral("D002"), day, QTime(18, 0), QStringLiteral("退出"), 1, 3);
            break;
        case 29:
            // Every month has a 15th, so no date needs shortening; the twenty-four rows run from
            // January 2024 to December 2025.
            Add(QStringLiteral("M024"), QDate(2024, 1, 15), QTime(10, 0), QStringLiteral("月中"));
            break;
        }
        // Both snapshots are taken before Clear, and so is the export, because afterwards the rows
        // exist only in the file.
        const QStringList reminds = RemindRows();
        const QStringList tasks = TaskRows();
        // Guards against a case that stored nothing: two empty lists would compare equal and the
        // case would pass without testing anything.
        QVERIFY(!reminds.isEmpty() || !tasks.isEmpty());
        const QByteArray file = ExportNow();
        Clear();

        QString error;
        // Actions are kept here. Without that the import sets WorkType to 0, and the cases with an
        // action could not get their rows back.
        const std::optional<ImportSummary> summary = ImportBytes(file, true, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->skipped, 0);
        QCOMPARE(RemindRows(), reminds);
        QCOMPARE(TaskRows(), tasks);
        // RemindRows only sees whether a GroupID is set, so the links inside each series are
        // checked separately.
        QVERIFY(SeriesAreWhole());
    }

    // Looks at the text of the export itself, since a round trip through our own import would not
    // notice a rule that other programs read differently.
    void monthlySeriesFromThe31stSaysSkipBackward() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        Add(QStringLiteral("M012"), QDate(2024, 1, 31));
        Add(QStringLiteral("Y005"), QDate(2024, 2, 29));
        Add(QStringLiteral("M012"), QDate(2024, 1, 28), QTime(9, 0), QStringLiteral("28"));
        const QString file = QString::fromUtf8(ExportNow());
        // A plain monthly rule from the 31st skips months without one. SKIP=BACKWARD makes a
        // reader use the last day instead, which is what the stored rows hold, and it may only be
        // used together with RSCALE. A count of exactly 1 shows that the series from the 28th did
        // not get it.
        QCOMPARE(file.count(QStringLiteral("RRULE:RSCALE=GREGORIAN;FREQ=MONTHLY;COUNT=12;SKIP=BACKWARD")), 1);
        QCOMPARE(file.count(QStringLiteral("RRULE:RSCALE=GREGORIAN;FREQ=YEARLY;COUNT=5;SKIP=BACKWARD")), 1);
        // The 28th exists in every month: no need to ask readers for RFC 7529.
        QCOMPARE(file.count(QStringLiteral("RRULE:FREQ=MONTHLY;COUNT=12\r\n")), 1);
        QVERIFY(file.contains(QStringLiteral("DTSTART;TZID=Asia/Shanghai:20240131T090000")));
        QVERIFY(file.contains(QStringLiteral("BEGIN:VTIMEZONE\r\nTZID:Asia/Shanghai\r\n")));
        // The word belongs to the prefix that libical puts on its built-in zone names. The zone
        // has to go out under its plain name, the one the DTSTART line refers to.
        QVERIFY(!file.contains(QStringLiteral("freeassociation")));
        // The alarm goes off at the start of the event, with no lead time.
        QVERIFY(file.contains(QStringLiteral("TRIGGER:PT0S")));
    }

    // The days a workday series or one that skips the days off takes from the official arrangements are
    // written out, marked as ours, and come back as they were.
    void seriesOnOfficialDaysAreWrittenOutAndMarked() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The G series counts ten workdays from Thursday 12 February, passing over days off and
        // including the working Saturdays. The H at the end of D012H means twelve calendar days,
        // 12 to 23 February, less the days off among them: nine are off, so three rows are stored.
        Add(QStringLiteral("G010"), QDate(2026, 2, 12), QTime(8, 30), QStringLiteral("晨会"));
        Add(QStringLiteral("D012H"), QDate(2026, 2, 12), QTime(21, 0), QStringLiteral("跑步"));
        const QList<Row> workdays = RowsByText(QStringLiteral("晨会"));
        const QList<Row> daily = RowsByText(QStringLiteral("跑步"));
        QCOMPARE(workdays.size(), 10);
        QCOMPARE(daily.size(), 3);
        const QString file = QString::fromUtf8(ExportNow());
        // The marks carry what the dates alone cannot. From the dates the series would look like a
        // free list or a daily rule with exceptions, and the import could not restore the types
        // G010 and D012H.
        QCOMPARE(file.count(QStringLiteral("X-QUILLON-OFFICIAL-DAYS:WORKDAYS\r\n")), 1);
        QCOMPARE(file.count(QStringLiteral("X-QUILLON-OFFICIAL-DAYS:SKIP-HOLIDAYS\r\n")), 1);
        // The make-up Saturdays are among the workday series' dates, the 春节 week is not.
        QVERIFY(file.contains(QStringLiteral("RDATE;TZID=Asia/Shanghai:20260214T083000")));
        QVERIFY(file.contains(QStringLiteral("RDATE;TZID=Asia/Shanghai:20260228T083000")));
        QVERIFY(!file.contains(QStringLiteral("20260216T083000")));
        // The daily series keeps its rule and leaves out the nine days off.
        QCOMPARE(file.count(QStringLiteral("RRULE:FREQ=DAILY;COUNT=12\r\n")), 1);
        // COUNT includes the occurrences that are excluded later, so the rule keeps 12 and nine
        // EXDATE lines bring it down to the three stored rows.
        QCOMPARE(file.count(QStringLiteral("EXDATE;TZID=Asia/Shanghai:")), 9);
        QVERIFY(file.contains(QStringLiteral("EXDATE;TZID=Asia/Shanghai:20260215T210000")));

        Clear();
        QString error;
        QVERIFY2(ImportBytes(file.toUtf8(), true, &error), qPrintable(error));
        // Checks the dates as well as the type below, since either could be right while the other
        // is wrong.
        QCOMPARE(Moments(RowsByText(QStringLiteral("晨会"))), Moments(workdays));
        QCOMPARE(RowsByText(QStringLiteral("晨会")).constFirst().type, QStringLiteral("G010"));
        QCOMPARE(Moments(RowsByText(QStringLiteral("跑步"))), Moments(daily));
        QCOMPARE(RowsByText(QStringLiteral("跑步")).constFirst().type, QStringLiteral("D012H"));
    }

    // python3-icalendar reads our file and finds the same events, rules and dates as the database holds.
    void anotherImplementationReadsTheExport() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        Add(QStringLiteral("D030"), QDate(2024, 3, 10), QTime(7, 45), QStringLiteral("每天"));
        const QString weekly =
            Add(QStringLiteral("W010"), QDate(2024, 1, 2), QTime(20, 0), QStringLiteral("每周"));
        // The weekly series falls on 2, 9 and 16 January and so on, so this removes the third of
        // ten rows and leaves a gap that the export must express.
        QVERIFY(Execute(QStringLiteral("delete from tRemind where GroupID = ? and RemindDate = '2024-01-16'"),
                        {weekly}) == 1);
        Add(QStringLiteral("M012"), QDate(2024, 1, 31), QTime(9, 0), QStringLiteral("月底"));
        // The sound file is there for the second alarm: the case later expects AUDIO next to
        // DISPLAY for this reminder.
        Add(QStringLiteral(" 001"), QDate(2024, 5, 1), QTime(12, 0), QStringLiteral("一次"), 1, 0,
            QStringLiteral("File:"), QStringLiteral("/tmp/ring.wav"));
        QVERIFY(
            !cTaskManager()
                 .Add(Task(kMonthTask, QDateTime(QDate(2024, 2, 10), QTime(9, 0)), QStringLiteral("月任务")))
                 .isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.ics"));
        QString error;
        QVERIFY2(ExportCalendarFile(path, &error), qPrintable(error));
        QProcess python;
        // The reader script gets the exported file as its argument, prints one JSON array to
        // standard output and reports trouble through its exit code. Its error output becomes the
        // failure message.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLON_ICS_READER), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonArray items = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // Four reminders and one task: each series counts as one item, however many rows it has.
        QCOMPARE(items.size(), 5);

        // Items are looked up by their summary, so the texts in this case must differ from each
        // other; a repeated one would overwrite the earlier item.
        QHash<QString, QJsonObject> bySummary;
        for (const QJsonValue& item : items)
            bySummary.insert(item.toObject().value(QStringLiteral("summary")).toString(), item.toObject());
        // Builds the expected moments from the database with a 'T' between date and time, the form
        // in which the script prints them.
        const auto days = [](const QString& text) {
            QStringList list;
            for (const Row& r : RowsByText(text))
                list.append(r.date + QLatin1Char('T') + r.time);
            return list;
        };
        // A value that is missing or not an array gives an empty list, so an absent property fails
        // the comparison and does not crash it.
        const auto strings = [](const QJsonValue& value) {
            QStringList list;
            for (const QJsonValue& v : value.toArray())
                list.append(v.toString());
            return list;
        };

        const QJsonObject daily = bySummary.value(QStringLiteral("每天"));
        QCOMPARE(daily.value(QStringLiteral("tzid")).toString(), QStringLiteral("Asia/Shanghai"));
        QCOMPARE(daily.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-03-10T07:45"));
        QCOMPARE(strings(daily.value(QStringLiteral("rrule")).toObject().value(QStringLiteral("FREQ"))),
                 QStringList{"DAILY"});
        QCOMPARE(strings(daily.value(QStringLiteral("rrule")).toObject().value(QStringLiteral("COUNT"))),
                 QStringList{"30"});
        QCOMPARE(strings(daily.value(QStringLiteral("occurrences"))), days(QStringLiteral("每天")));
        QCOMPARE(strings(daily.value(QStringLiteral("alarms"))), QStringList{"DISPLAY"});

        // The deleted row is an EXDATE: the rule less the excluded dates gives exactly the stored rows.
        const QJsonObject week = bySummary.value(QStringLiteral("每周"));
        QCOMPARE(strings(week.value(QStringLiteral("exdate"))), QStringList{"2024-01-16T20:00"});
        // The script expands the rule without applying the exclusions, so the excluded moment is
        // still in the list. Taking it out leaves nine of the ten occurrences, which must be the
        // stored rows.
        QStringList occurrences = strings(week.value(QStringLiteral("occurrences")));
        occurrences.removeAll(QStringLiteral("2024-01-16T20:00"));
        QCOMPARE(occurrences, days(QStringLiteral("每周")));
        QCOMPARE(occurrences.size(), 9);

        const QJsonObject monthEnd = bySummary.value(QStringLiteral("月底"));
        const QJsonObject rule = monthEnd.value(QStringLiteral("rrule")).toObject();
        QCOMPARE(strings(rule.value(QStringLiteral("RSCALE"))), QStringList{"GREGORIAN"});
        QCOMPARE(strings(rule.value(QStringLiteral("SKIP"))), QStringList{"BACKWARD"});
        QCOMPARE(strings(rule.value(QStringLiteral("COUNT"))), QStringList{"12"});
        QCOMPARE(monthEnd.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-01-31T09:00"));

        // A single reminder must not carry a rule at all, not even one with a count of 1.
        const QJsonObject once = bySummary.value(QStringLiteral("一次"));
        QVERIFY(!once.contains(QStringLiteral("rrule")));
        QCOMPARE(once.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-05-01T12:00"));
        QCOMPARE(strings(once.value(QStringLiteral("alarms"))), (QStringList{"DISPLAY", "AUDIO"}));

        const QJsonObject task = bySummary.value(QStringLiteral("月任务"));
        QCOMPARE(task.value(QStringLiteral("kind")).toString(), QStringLiteral("VTODO"));
        // The task was given 10 February at 09:00, but a month task goes out as its whole month.
        // The due date is the first day after the period, hence 1 March.
        QCOMPARE(task.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-02-01"));
        QCOMPARE(task.value(QStringLiteral("due")).toString(), QStringLiteral("2024-03-01"));
    }

    // Holidays go out as yearly all-day events: a Gregorian one by FREQ=YEARLY, a lunar one by RSCALE=CHINESE
    // (a 30th falls back to the 29th), a solar-term one by its dates. Asked for, a lunar one's dates are
    // written out instead, the published ones (春节 2027 on 6 February). python3-icalendar reads them all;
    // our own import leaves them out, since they are holidays here already.
    void holidaysGoOutAsYearlyEvents_data() {
        // Zero asks for lunar rules; any other value is the number of years for which lunar dates
        // are written out.
        QTest::addColumn<int>("writtenYears");
        QTest::newRow("RSCALE=CHINESE") << 0;
        QTest::newRow("dates for four years") << 4;
    }
    void holidaysGoOutAsYearlyEvents() {
        QFETCH(int, writtenYears);
        TestServices services;
        // The clock is fixed in January 2024 because the export starts from the current year; the
        // expected dates below all begin with 2024.
        services.clock.now = QDateTime(QDate(2024, 1, 9), QTime(8, 0));
        QVERIFY(services.OpenDatabase());
        // The two added holidays cover dates that do not exist in every year: a day in a leap
        // lunar month and 29 February.
        Holiday leap;
        leap.HolidayName = QStringLiteral("闰四月初五");
        leap.IsLunar = true;
        leap.HolidayMonth = 4;
        leap.HolidayDay = 5;
        leap.IsLeapMonth = true;
        Holiday leapDay;
        leapDay.HolidayName = QStringLiteral("闰日");
        leapDay.HolidayMonth = 2;
        leapDay.HolidayDay = 29;
        leapDay.RemindDays = 0;
        std::optional<QList<Holiday>> holidays = LoadHolidays();
        QVERIFY(holidays);
        // They are appended to the loaded list, so the ones already there are exported and checked
        // too. Together they make the ten that are expected below.
        holidays->append({leap, leapDay});
        QString error;
        QVERIFY2(SaveHolidays(*holidays, &error), qPrintable(error));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("holidays.ics"));
        const std::optional<ExportResult> result =
            ExportCalendarFile(path, &error, HolidayExport{true, writtenYears});
        QVERIFY2(result, qPrintable(error));
        QCOMPARE(result->holidays, 10);
        const QString file = QString::fromUtf8(FileBytes(path));
        // 1 January exists in every year, so the rule is the plain one, and the line end in the
        // pattern makes sure nothing follows it. 29 February needs the SKIP part to appear in
        // common years.
        QVERIFY(file.contains(QStringLiteral("DTSTART;VALUE=DATE:20240101\r\nRRULE:FREQ=YEARLY\r\n")));
        QVERIFY(file.contains(QStringLiteral(
            "DTSTART;VALUE=DATE:20240229\r\nRRULE:RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=BACKWARD\r\n")));
        QVERIFY(file.contains(QStringLiteral("TRIGGER:-P3D")));
        QCOMPARE(file.count(QStringLiteral("X-QUILLON-HOLIDAY:")), 10);

        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLON_ICS_READER), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        QHash<QString, QJsonObject> byName;
        for (const QJsonValue& item : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            byName.insert(item.toObject().value(QStringLiteral("summary")).toString(), item.toObject());
        // The table is keyed by name, so ten entries also prove that no two events share a
        // summary.
        QCOMPARE(byName.size(), 10);
        const auto strings = [](const QJsonValue& value) {
            QStringList list;
            for (const QJsonValue& v : value.toArray())
                list.append(v.toString());
            return list;
        };
        // Every date another program finds is the holiday's own date in our calendar.
        const auto found = [&](const QString& name) {
            const QJsonObject event = byName.value(name);
            return QStringList{event.value(QStringLiteral("dtstart")).toString()} +
                   strings(event.value(QStringLiteral("rdate")));
        };
        // Computes the same dates with HolidayDateIn, one for each year from 2024 on; four years
        // give 2024 to 2027. The name must be in the list, because the search result is used
        // without a check.
        const auto ours = [&](const QString& name, int years) {
            const auto holiday = std::find_if(holidays->cbegin(), holidays->cend(),
                                              [&](const Holiday& h) { return h.HolidayName == name; });
            QStringList dates;
            for (int year = 2024; year < 2024 + years; ++year)
                dates.append(HolidayDateIn(*holiday, year).toString(Qt::ISODate));
            return dates;
        };
        // A solar term has no fixed day in either calendar, so its dates are written out in both
        // modes: ten years if no number was asked for, otherwise as many as asked.
        QCOMPARE(found(QStringLiteral("清明节")),
                 ours(QStringLiteral("清明节"), writtenYears > 0 ? writtenYears : 10));
        const QJsonObject guoqing = byName.value(QStringLiteral("国庆节"));
        QCOMPARE(strings(guoqing.value(QStringLiteral("occurrences"))).mid(0, 2),
                 (QStringList{"2024-10-01T00:00", "2025-10-01T00:00"}));
        QCOMPARE(strings(guoqing.value(QStringLiteral("alarms"))), QStringList{"DISPLAY"});
        for (const char* lunar : {"春节", "中秋节", "端午节", "除夕", "闰四月初五"}) {
            const QString name = QString::fromUtf8(lunar);
            // python3-icalendar 4 does not read a leap month in BYMONTH ("4L", RFC 7529): checked in the
            // text.
            if (writtenYears == 0 && name == QStringLiteral("闰四月初五"))
                continue;
            const QJsonObject event = byName.value(name);
            const QJsonObject rule = event.value(QStringLiteral("rrule")).toObject();
            if (writtenYears == 0) {
                // With a rule only the first date is in the file, so it is compared with the
                // holiday of 2024 alone; the later years are left to the reader's Chinese
                // calendar.
                QCOMPARE(found(name), ours(name, 1));
                QCOMPARE(strings(rule.value(QStringLiteral("RSCALE"))), QStringList{"CHINESE"});
                QCOMPARE(strings(rule.value(QStringLiteral("FREQ"))), QStringList{"YEARLY"});
            } else {
                // Written dates replace the rule completely. If both were present, a reader that
                // knows RSCALE would show days twice wherever the two disagree.
                QVERIFY(rule.isEmpty());
                QCOMPARE(found(name), ours(name, writtenYears));
            }
        }
        if (writtenYears == 0) {
            // Every eighth month has a 15th, so there is no SKIP here. The twelfth month may end
            // on the 29th, and the L in 4L marks a leap month that most years lack, so the two
            // rules below carry it.
            QVERIFY(file.contains(
                QStringLiteral("RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8\r\n")));
            QVERIFY(file.contains(QStringLiteral(
                "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=12;SKIP=BACKWARD\r\n")));
            QVERIFY(file.contains(QStringLiteral(
                "RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=5;BYMONTH=4L;SKIP=BACKWARD\r\n")));
        } else {
            QVERIFY(!file.contains(QStringLiteral("RSCALE=CHINESE")));
            QVERIFY(found(QStringLiteral("春节")).contains(QStringLiteral("2027-02-06")));
        }

        // All ten events are skipped with a reason that names them as holidays, and no reminder
        // row is created.
        const std::optional<ImportSummary> summary = ImportBytes(FileBytes(path), false, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->reminders, 0);
        QCOMPARE(summary->skipped, 10);
        QVERIFY(summary->reasons.first().contains(QStringLiteral("是 Quillon 的节日")));
        QCOMPARE(RemindRows(), QStringList());
    }

    // What the first interop check leaves out: a yearly series from 29 February, an occurrence changed on
    // its own (RECURRENCE-ID), a reminder at every start, a year task done and a week task.
    void anotherImplementationReadsOverridesAndTasks() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Four yearly occurrences from 29 February 2024 take in three common years, 2025 to 2027.
        Add(QStringLiteral("Y004"), QDate(2024, 2, 29), QTime(8, 0), QStringLiteral("闰年"));
        const QString daily =
            Add(QStringLiteral("D003"), QDate(2024, 1, 2), QTime(9, 0), QStringLiteral("晨练"));
        // Changes one day of the series: the time goes from 09:00 to 10:30 and the text gets a
        // suffix. The new text also lets the script's output tell the changed day from its series.
        QVERIFY(clsRemind().Update(
            Select(QStringLiteral(
                       "select RemindID from tRemind where GroupID = ? and RemindDate = '2024-01-03'"),
                   {daily})
                ->rows.first()
                .value(0)
                .toString(),
            QStringLiteral("D003"), QTime(10, 30), QDate(2024, 1, 3), 1, 1, QStringLiteral("晨练（改）"), 0,
            QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QStringLiteral("工作"), daily,
            false));
        Add(QStringLiteral("A001"), QDate(2024, 1, 2), QTime(0, 0), QStringLiteral("开机"));
        const QString year = cTaskManager().Add(
            Task(kYearTask, QDateTime(QDate(2024, 6, 15), QTime(10, 30)), QStringLiteral("年")));
        QVERIFY(cTaskManager().ChangeState(year, 1));
        QVERIFY(!cTaskManager()
                     .Add(Task(kWeekTask, QDateTime(QDate(2024, 3, 13), QTime(9, 0)), QStringLiteral("周")))
                     .isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.ics"));
        QString error;
        QVERIFY2(ExportCalendarFile(path, &error), qPrintable(error));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLON_ICS_READER), path});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonArray items = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // Four reminders, one of them with a changed day that is an event of its own, and two
        // tasks make six items.
        QCOMPARE(items.size(), 6);
        QHash<QString, QJsonObject> bySummary;
        for (const QJsonValue& item : items)
            bySummary.insert(item.toObject().value(QStringLiteral("summary")).toString(), item.toObject());
        const auto strings = [](const QJsonValue& value) {
            QStringList list;
            for (const QJsonValue& v : value.toArray())
                list.append(v.toString());
            return list;
        };

        const QJsonObject leap = bySummary.value(QStringLiteral("闰年"));
        QCOMPARE(leap.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-02-29T08:00"));
        const QJsonObject rule = leap.value(QStringLiteral("rrule")).toObject();
        QCOMPARE(strings(rule.value(QStringLiteral("FREQ"))), QStringList{"YEARLY"});
        QCOMPARE(strings(rule.value(QStringLiteral("COUNT"))), QStringList{"4"});
        QCOMPARE(strings(rule.value(QStringLiteral("SKIP"))), QStringList{"BACKWARD"});

        // The series keeps its rule; the changed day is an override of the same UID with its own start.
        const QJsonObject series = bySummary.value(QStringLiteral("晨练"));
        const QJsonObject changed = bySummary.value(QStringLiteral("晨练（改）"));
        QCOMPARE(changed.value(QStringLiteral("uid")), series.value(QStringLiteral("uid")));
        // RECURRENCE-ID names the occurrence by the time the rule gives it, 09:00, while DTSTART
        // has the new time. With the new time in both, a reader would find no occurrence to
        // replace.
        QCOMPARE(changed.value(QStringLiteral("recurrence_id")).toString(),
                 QStringLiteral("2024-01-03T09:00"));
        QCOMPARE(changed.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-01-03T10:30"));
        // The rule still yields all three days at 09:00; a reader replaces the second by matching
        // UID and RECURRENCE-ID.
        QCOMPARE(strings(series.value(QStringLiteral("occurrences"))),
                 (QStringList{"2024-01-02T09:00", "2024-01-03T09:00", "2024-01-04T09:00"}));

        QVERIFY(bySummary.contains(QStringLiteral("开机")));
        const QJsonObject yearTask = bySummary.value(QStringLiteral("年"));
        QCOMPARE(yearTask.value(QStringLiteral("status")).toString(), QStringLiteral("COMPLETED"));
        // As with the month task, the period goes out whole, and the due date is the first day of
        // the next year.
        QCOMPARE(yearTask.value(QStringLiteral("dtstart")).toString(), QStringLiteral("2024-01-01"));
        QCOMPARE(yearTask.value(QStringLiteral("due")).toString(), QStringLiteral("2025-01-01"));
        const QJsonObject weekTask = bySummary.value(QStringLiteral("周"));
        QCOMPARE(weekTask.value(QStringLiteral("status")).toString(), QStringLiteral("NEEDS-ACTION"));
        const QDate weekStart =
            QDate::fromString(weekTask.value(QStringLiteral("dtstart")).toString(), Qt::ISODate);
        // Only the length of the week and the fact that it contains 13 March are checked, so the
        // case does not depend on which weekday a week starts with.
        QCOMPARE(weekStart.daysTo(
                     QDate::fromString(weekTask.value(QStringLiteral("due")).toString(), Qt::ISODate)),
                 7);
        QVERIFY(weekStart <= QDate(2024, 3, 13) && weekStart.addDays(7) > QDate(2024, 3, 13));
    }

    void importsADesktopCalendar() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QString error;
        // Goes through ImportCalendarFile, the entry point that takes a path, and without keeping
        // actions.
        const std::optional<ImportSummary> summary =
            ImportCalendarFile(TestDataPath(QStringLiteral("DesktopThunderbird.ics")), false, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->Line(), QStringLiteral("导入提醒 2 个、任务 0 个，跳过 0 个"));
        // Tuesdays at 10:00 in Berlin (UTC+1 in winter) are 17:00 here; the alarm is 15 minutes before. The
        // 23rd is excluded; the 16th was moved to 14:00 and keeps the series' alarm.
        QCOMPARE(Moments(RowsByText(QStringLiteral("Team meeting%"))),
                 (QStringList{"2024-01-09 16:45", "2024-01-16 20:45", "2024-01-30 16:45", "2024-02-06 16:45",
                              "2024-02-13 16:45"}));
        QCOMPARE(RowsByText(QStringLiteral("Team meeting (moved)")).size(), 1);
        // Six Tuesdays lie between 9 January and 13 February, and one of them is excluded: the
        // type says six while five rows are stored.
        QCOMPARE(RowsByText(QStringLiteral("Team meeting")).first().type, QStringLiteral("W006"));
        // An all-day event without an alarm is reminded at 09:00.
        QCOMPARE(Moments(RowsByText(QStringLiteral("Company holiday"))), QStringList{"2024-02-12 09:00"});
        // The event's category ends up in RemindAssort.
        QCOMPARE(NullToText(Select(QStringLiteral(
                                       "select RemindAssort from tRemind where RemindText = 'Team meeting'"))
                                ->rows.first()
                                .value(0)),
                 QStringLiteral("Business"));
        QVERIFY(SeriesAreWhole());
    }

    void importsAWebCalendar() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QString error;
        const std::optional<ImportSummary> summary =
            ImportCalendarFile(TestDataPath(QStringLiteral("WebGoogleCalendar.ics")), false, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->Line(), QStringLiteral("导入提醒 2 个、任务 0 个，跳过 1 个"));
        // An entry that is skipped has to be named in the reasons, so that the user can tell which
        // one is missing.
        QVERIFY(summary->reasons.join(QLatin1Char('\n')).contains(QStringLiteral("Dropped review")));
        // 09:00 in New York is 22:00 here until its clocks change on 10 March, then 21:00; ten minutes
        // before. The 6th is excluded, the 8th moved to 10:00, and UNTIL takes the 13th itself.
        QCOMPARE(Moments(RowsByText(QStringLiteral("Standup%"))),
                 (QStringList{"2024-03-04 21:50", "2024-03-05 21:50", "2024-03-07 21:50", "2024-03-08 22:50",
                              "2024-03-09 21:50", "2024-03-10 20:50", "2024-03-11 20:50", "2024-03-12 20:50",
                              "2024-03-13 20:50"}));
        QCOMPARE(RowsByText(QStringLiteral("Standup")).first().type, QStringLiteral("D009"));
        // The file writes the comma in this title as "\,"; the stored text has to be without the
        // backslash.
        QCOMPARE(Moments(RowsByText(QStringLiteral("Call with Tokyo, Osaka"))),
                 QStringList{"2024-03-15 09:30"});
    }

    void importsAPhoneCalendar() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QString error;
        const std::optional<ImportSummary> summary =
            ImportCalendarFile(TestDataPath(QStringLiteral("PhoneIosCalendar.ics")), false, &error);
        QVERIFY2(summary, qPrintable(error));
        QCOMPARE(summary->Line(), QStringLiteral("导入提醒 2 个、任务 2 个，跳过 0 个"));
        // An endless yearly birthday keeps its first 500 years, and the summary says so.
        const QList<Row> birthday = RowsByText(QStringLiteral("Lin's birthday"));
        // A rule without an end cannot be stored row by row, so the import stops at
        // kMaxSeriesRows. The reason is checked as well, since a silent cut would look like a
        // complete import.
        QCOMPARE(birthday.size(), kMaxSeriesRows);
        QVERIFY(summary->reasons.join(QLatin1Char('\n')).contains(QStringLiteral("只导入了前 500 次")));
        // All day on 12 May with an alarm 15 hours before: 09:00 the day before.
        QCOMPARE(birthday.first().date + QLatin1Char(' ') + birthday.first().time,
                 QStringLiteral("2024-05-11 09:00"));
        // The alarm's lead time applies to every year, so the second row is also on the day before
        // the birthday.
        QCOMPARE(birthday.at(1).date, QStringLiteral("2025-05-11"));
        QCOMPARE(birthday.first().type, QStringLiteral("Y500"));
        // Tokyo is an hour ahead; an absolute alarm is not a relative trigger, so the start is the moment.
        QCOMPARE(Moments(RowsByText(QStringLiteral("Dentist"))), QStringList{"2024-04-05 09:00"});
        QCOMPARE(TaskRows().size(), 2);
        // Sorted by name to make the positions below certain: "Read two books" comes before "Renew
        // passport".
        const std::optional<RecordSet> tasks = Select(
            QStringLiteral("select TaskName, TaskType, TaskTime, TaskValue, DoState, TaskContent from tTask "
                           "order by TaskName"));
        QCOMPARE(NullToText(tasks->rows.at(0).value(0)), QStringLiteral("Read two books"));
        QCOMPARE(tasks->rows.at(0).value(1).toInt(), int(kMonthTask));
        // A task due in a period is stored with midnight at the start of a day as its time; its
        // type, month or week, says how long the period is.
        QCOMPARE(NullToText(tasks->rows.at(0).value(2)), QStringLiteral("2024-03-01 00:00:00"));
        QCOMPARE(tasks->rows.at(0).value(4).toInt(), 1);
        QCOMPARE(NullToText(tasks->rows.at(0).value(5)), QStringLiteral("One novel, one history"));
        QCOMPARE(NullToText(tasks->rows.at(1).value(0)), QStringLiteral("Renew passport"));
        QCOMPARE(tasks->rows.at(1).value(1).toInt(), int(kWeekTask));
        QCOMPARE(NullToText(tasks->rows.at(1).value(2)), QStringLiteral("2024-03-19 00:00:00"));
        QCOMPARE(tasks->rows.at(1).value(3).toInt(), 0);
        QCOMPARE(tasks->rows.at(1).value(4).toInt(), 0);
    }

    void importingTheSameFileTwiceChangesNothing() {
        // Covers the three ways an entry can meet its earlier import: unchanged, raised to a newer
        // SEQUENCE, and coming from our own export.
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString path = TestDataPath(QStringLiteral("WebGoogleCalendar.ics"));
        QVERIFY(ImportCalendarFile(path, false, nullptr));
        const QByteArray before = Dump();
        const std::optional<ImportSummary> again = ImportCalendarFile(path, false, nullptr);
        QVERIFY(again);
        // Nothing is imported, and the three skipped are the two events that were already taken
        // plus the one the first import had left out.
        QCOMPARE(again->Line(), QStringLiteral("导入提醒 0 个、任务 0 个，跳过 3 个"));
        QCOMPARE(Dump(), before);

        // A newer SEQUENCE replaces the entry: its rows, not new ones beside them.
        QByteArray newer = FileBytes(path);
        // The edits match the exact bytes, line ends included. If the test data changed and a
        // pattern was no longer found, the file would be unchanged and the count of 1 below would
        // fail.
        newer.replace("SUMMARY:Call with Tokyo\\, Osaka", "SUMMARY:Call with Kyoto");
        newer.replace(
            "UID:7h2j4k6m8n0p@google.com\r\nCREATED:20240301T115000Z\r\nLAST-MODIFIED:20240301T115000Z\r\n"
            "SEQUENCE:0",
            "UID:7h2j4k6m8n0p@google.com\r\nCREATED:20240301T115000Z\r\nLAST-MODIFIED:20240301T115000Z\r\n"
            "SEQUENCE:1");
        const std::optional<ImportSummary> updated = ImportBytes(newer, false);
        QVERIFY(updated);
        // Only the event with the raised SEQUENCE is taken, and the other one is still skipped.
        QCOMPARE(updated->reminders, 1);
        // The wider pattern would also find the old title, so one match shows that the row was
        // replaced.
        QCOMPARE(RowsByText(QStringLiteral("Call with%")).size(), 1);
        QCOMPARE(RowsByText(QStringLiteral("Call with Kyoto")).size(), 1);

        // Our own file of the same rows changes nothing either.
        const QByteArray own = ExportNow();
        const QByteArray ours = Dump();
        const std::optional<ImportSummary> ownAgain = ImportBytes(own, false);
        QVERIFY(ownAgain);
        QCOMPARE(ownAgain->reminders, 0);
        QCOMPARE(Dump(), ours);
    }

    void actionsComeOnlyWhenKept_data() {
        QTest::addColumn<bool>("keep");
        QTest::newRow("without --keep-actions") << false;
        QTest::newRow("kept") << true;
    }
    // Runs the same file with and without the flag. The parsed calendar can list its actions
    // before anything is applied, so a user can be asked between the two steps.
    void actionsComeOnlyWhenKept() {
        QFETCH(bool, keep);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        Add(QStringLiteral(" 001"), QDate(2024, 1, 31), QTime(9, 0), QStringLiteral("关机吧"), 1, 5);
        Add(QStringLiteral(" 001"), QDate(2024, 1, 31), QTime(9, 0), QStringLiteral("打开"), 1, 2,
            QStringLiteral("File:/home/user/run.sh"));
        Add(QStringLiteral(" 001"), QDate(2024, 1, 31), QTime(9, 0), QStringLiteral("平常"));
        const QByteArray file = ExportNow();
        Clear();
        const std::optional<CalendarImport> calendar = ParseCalendar(file, QStringLiteral("a.ics"), nullptr);
        QVERIFY(calendar);
        QStringList actions = calendar->Actions();
        // Sorted because the comparison is about which actions are listed and not about their
        // order.
        actions.sort();
        QCOMPARE(actions, (QStringList{"“关机吧”：关机", "“打开”：打开文件 /home/user/run.sh"}));
        QVERIFY(ApplyCalendarImport(*calendar, keep, nullptr));
        const auto action = [](const char* text) {
            const std::optional<RecordSet> set =
                Select(QStringLiteral("select WorkType, WorkText from tRemind where RemindText = ?"),
                       {QString::fromUtf8(text)});
            return NullToText(set->rows.first().value(0)) + QLatin1Char(' ') +
                   NullToText(set->rows.first().value(1));
        };
        // Dropping an action sets WorkType to 0 and empties WorkText, so no trace of the path
        // stays behind; the reminder itself is still imported.
        QCOMPARE(action("打开"), keep ? QStringLiteral("2 File:/home/user/run.sh") : QStringLiteral("0 "));
        QCOMPARE(action("关机吧"), keep ? QStringLiteral("5 File:") : QStringLiteral("0 "));
        // A reminder without an action keeps its "File:" text in both runs, which shows that only
        // real actions are cleared.
        QCOMPARE(action("平常"), QStringLiteral("0 File:"));
    }

    void badInputIsRefusedAndChangesNothing_data() {
        // The file name decides how the test below builds its input, so a renamed row needs the
        // same change there. The second column is a part of the message that tells this refusal
        // from the others.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("not a calendar") << "NotACalendar.txt"
                                        << "不是 iCalendar 日历";
        QTest::newRow("truncated") << "TruncatedCalendar.ics"
                                   << "文件不完整";
        QTest::newRow("100 MB") << "Huge.ics"
                                << "大于 32 MB";
        QTest::newRow("event without DTSTART") << "NoDtstart.ics"
                                               << "事件“Lost its start”没有开始时间（DTSTART）";
        QTest::newRow("invalid RRULE") << "InvalidRrule.ics"
                                       << "第 8 行：RRULE 的值“FREQ=FORTNIGHTLY;COUNT=three”无效";
        QTest::newRow("unknown TZID") << "UnknownTzid.ics"
                                      << "第 7 行：未知的时区（TZID）“Mars/Olympus_Mons”";
        QTest::newRow("another encoding") << "Gbk.ics"
                                          << "不是 UTF-8 编码";
        QTest::newRow("binary junk") << "Junk.ics"
                                     << "不是 UTF-8 编码";
        QTest::newRow("empty") << "Empty.ics"
                               << "文件是空的";
        QTest::newRow("directory") << "Folder.ics"
                                   << "是一个文件夹";
        QTest::newRow("fifo") << "Pipe.ics"
                              << "不是普通文件";
        QTest::newRow("unreadable") << "Locked.ics"
                                    << "无法打开它";
        QTest::newRow("missing") << "Missing.ics"
                                 << "无法打开它";
    }
    void badInputIsRefusedAndChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, says);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Gives the tables some content, so that an import which wrongly cleared them would be
        // noticed.
        Add(QStringLiteral("D003"), QDate(2024, 1, 1));
        const QByteArray before = Dump();

        QTemporaryDir dir;
        QString path = dir.filePath(name);
        const auto write = [&path](const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Names not listed in this chain are read from the test data, while "Missing.ics" is left
        // uncreated on purpose. The junk bytes are passed with their length because they contain
        // zeros, which would end a C string. Opening a FIFO that has no writer normally blocks, so
        // that case also shows that the import does not wait on it.
        if (name == QLatin1String("NotACalendar.txt"))
            write("Dear diary,\nno calendar here.\n");
        else if (name == QLatin1String("Huge.ics")) {
            // Starts like a proper calendar, so the content gives no reason to refuse it and only
            // the size does.
            write("BEGIN:VCALENDAR\r\n");
            // Extending a file with truncate fills it with zero bytes and on common file systems
            // takes up no real space, so 100 MB cost next to nothing.
            QVERIFY(::truncate(QFile::encodeName(path).constData(), 100 * 1024 * 1024) == 0);
        } else if (name == QLatin1String("Gbk.ics"))
            write(
                "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20240101T090000Z\r\nSUMMARY:\xBB\xE1\xD2\xE9\r\n"
                "END:VEVENT\r\nEND:VCALENDAR\r\n");
        else if (name == QLatin1String("Junk.ics"))
            write(QByteArray("\x7f"
                             "ELF\x02\x01\x01\x00\x00\x00\xff\xfe",
                             12)
                      .repeated(100));
        else if (name == QLatin1String("Empty.ics"))
            write("");
        else if (name == QLatin1String("Folder.ics"))
            QVERIFY(QDir().mkdir(path));
        else if (name == QLatin1String("Pipe.ics"))
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else if (name == QLatin1String("Locked.ics")) {
            // Starts from a calendar that imports without trouble, so the missing permissions are
            // the only possible cause of the refusal.
            write(FileBytes(TestDataPath(QStringLiteral("WebGoogleCalendar.ics"))));
            QVERIFY(QFile::setPermissions(path, QFile::Permissions()));
        } else if (name != QLatin1String("Missing.ics"))
            path = TestDataPath(name);

        QString error;
        std::optional<ImportSummary> summary;
        {
            // The block ends the life of this object right after the import, before the checks and
            // the dump below.
            FileModesApply modes;
            summary = ImportCalendarFile(path, true, &error);
        }
        QVERIFY(!summary);
        // Whatever went wrong, the message must name the path, give the particular reason, end by
        // saying that nothing was imported, and fit on one line.
        QVERIFY2(error.contains(QStringLiteral("“%1”").arg(path)), qPrintable(error));
        QVERIFY2(error.contains(says), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("没有导入任何内容。")), qPrintable(error));
        QVERIFY(!error.contains(QLatin1Char('\n')));
        QCOMPARE(Dump(), before);
    }

    // A file whose last event fails leaves nothing of the events before it.
    void aFailureLateInTheFileImportsNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QByteArray before = Dump();
        QString error;
        // The first event in this file is valid and the missing DTSTART comes later, so it would
        // be left behind if events were stored as they are read.
        QVERIFY(!ImportCalendarFile(TestDataPath(QStringLiteral("NoDtstart.ics")), false, &error));
        QCOMPARE(Dump(), before);
        // The dump already proves this; looking for the event by its text makes a failure easier
        // to understand.
        QVERIFY(RowsByText(QStringLiteral("Has a start")).isEmpty());
    }

    void version2DatabaseGetsUids() {
        TestServices services;
        // The old database must be in place before OpenDatabase runs, because opening is what
        // upgrades it to the current schema.
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(BuildDatabase(DatabasePath(), QStringLiteral("Version2Database.sql")));
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Select(QStringLiteral("pragma user_version"))->rows.first().value(0).toInt(),
                 kSchemaVersion);
        const std::optional<RecordSet> reminds =
            Select(QStringLiteral("select RemindText, UID from tRemind order by RemindID"));
        QCOMPARE(reminds->RecordCount(), 6);
        QStringList uids;
        for (const QSqlRecord& r : reminds->rows) {
            // 36 characters is the length of a UUID written with hyphens and without braces.
            QCOMPARE(r.value(1).toString().size(), 36);
            uids.append(r.value(1).toString());
        }
        // The three rows of the series share one; every other reminder has its own.
        QCOMPARE(uids.at(0), uids.at(1));
        QCOMPARE(uids.at(0), uids.at(2));
        // Six reminders give four UIDs: one for the three rows of the series and one for each of
        // the other three.
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 4);
        const std::optional<RecordSet> tasks = Select(QStringLiteral("select distinct UID from tTask"));
        QCOMPARE(tasks->RecordCount(), 2);
        QVERIFY(!tasks->rows.first().value(0).toString().isEmpty());
        // And the series exports as one event.
        const QString file = QString::fromUtf8(ExportNow());
        // The events match the UIDs and not the rows: four for six reminders, and one VTODO for
        // each task.
        QCOMPARE(file.count(QStringLiteral("BEGIN:VEVENT")), 4);
        QCOMPARE(file.count(QStringLiteral("BEGIN:VTODO")), 2);
        QVERIFY(file.contains(QStringLiteral("UID:") + uids.at(0)));
    }

    void newRowsGetUids() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The series of three shares one UID, and the two single reminders get one each although
        // their content is identical, which makes three. A UID derived from the content would give
        // two.
        Add(QStringLiteral("D003"), QDate(2024, 1, 1));
        Add(QStringLiteral(" 001"), QDate(2024, 1, 1));
        Add(QStringLiteral(" 001"), QDate(2024, 1, 1));
        QVERIFY(!cTaskManager()
                     .Add(Task(kWeekTask, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QStringLiteral("t")))
                     .isEmpty());
        QCOMPARE(Select(QStringLiteral("select count(distinct UID) from tRemind where UID <> ''"))
                     ->rows.first()
                     .value(0)
                     .toInt(),
                 3);
        // Blank and null UIDs are both left out by the condition, so a count of 1 means that the
        // new task really received one.
        QCOMPARE(Select(QStringLiteral("select count(*) from tTask where UID <> ''"))
                     ->rows.first()
                     .value(0)
                     .toInt(),
                 1);
    }
};

// The guiless form creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCalendar)
#include "test_calendar.moc"
