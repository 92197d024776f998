/*
 * Exercises the table of official days off and make-up workdays, from the rows in tOfficialDay to
 * the reminder series that depend on them. Days get into the table from the built-in list, from an
 * imported JSON file or one at a time by hand. LoadOfficialDays reads a range back as a map, which
 * OfficialDayMark and IsWorkday then question for a single day, while clsRemind().Add and
 * WorkdaysFrom apply the same days to series. Each test makes its own TestServices and opens a
 * database through it before any query, so no test relies on rows left by another.
 */
#include "Fakes.h"
#include "TestData.h"

#include "reminders/RemindCodes.h"
#include "reminders/clsRemind.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"
#include "store/OfficialDays.h"
#include "store/Schema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
QDate D(int y, int m, int d) {
    return QDate(y, m, d);
}

// Counts the rows with SQL instead of going through LoadOfficialDays, so the table itself is
// measured. The result of Select is used unchecked, so a database has to be open; an empty table
// still gives one row holding 0.
int StoredOfficialDays() {
    return Select(QStringLiteral("select count(*) from tOfficialDay"))->rows.first().value(0).toInt();
}

// Finds the rows through GroupID, which in a series holds the ID that Add returned. A reminder
// saved on its own has no group and would give an empty list here. The dates are stored as ISO
// text, so ordering by the text is ordering by time.
QList<QDate> SeriesDays(const QString& firstID) {
    const std::optional<RecordSet> rows = Select(
        QStringLiteral("select RemindDate from tRemind where GroupID = ? order by RemindDate"), {firstID});
    QList<QDate> days;
    for (const QSqlRecord& row : rows->rows)
        days.append(QDate::fromString(row.value(0).toString(), Qt::ISODate));
    return days;
}

// Returns the ID of the first row, or an empty string with the reason in error when nothing is
// written. The type carries both the kind and the number of repetitions, so a caller varies just
// the type and the start day.
QString AddSeries(const QString& type, const QDate& start, QString* error = nullptr) {
    return clsRemind().Add(type, QTime(8, 30), start, 1, 1, QStringLiteral("晨会"), 0, QString(), QString(),
                           0, QStringLiteral("0"), 0, QString(), error);
}
} // namespace

// The years have separate parts: 2026 is in the built-in data, 2030 comes in by import and 2031 by
// hand. 2030 and 2031 must stay out of the built-in data, or the checks for plain weekends and
// empty months would no longer hold.
class TestOfficialDays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every day of the data that comes with the program is in a new database, 2026's 春节 among them.
    void newDatabaseHoldsTheArrangementsThatComeWithTheProgram() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QList<OfficialDay> builtin = BuiltinOfficialDays();
        // A lower bound leaves room for the list to grow; the next line ties the exact number to
        // the table.
        QVERIFY(builtin.size() > 700);
        QCOMPARE(StoredOfficialDays(), int(builtin.size()));
        const QList<int> years = *OfficialYears();
        QCOMPARE(years.constFirst(), 2004);
        QCOMPARE(years.constLast(), 2026);
        // First year, last year and count together show there is no gap: 2026 - 2004 + 1 = 23.
        QCOMPARE(years.size(), 23);

        const QList<OfficialDay> year = *LoadOfficialYear(2026);
        // The flag in the middle is true for a day off and false for a weekend day that is worked.
        const OfficialDay newYear{D(2026, 1, 1), true, QStringLiteral("元旦")};
        QCOMPARE(year.constFirst(), newYear);
        // Both ends belong to the range: the 28th, the last day asked for, is one of the 11
        // entries.
        const std::optional<OfficialDayMap> february = LoadOfficialDays(D(2026, 2, 1), D(2026, 2, 28));
        QVERIFY(february);
        QCOMPARE(february->size(), 11); // 15 to 23 off, the Saturdays 14 and 28 worked
        for (QDate day = D(2026, 2, 15); day <= D(2026, 2, 23); day = day.addDays(1))
            QCOMPARE(OfficialDayMark(*february, day), QStringLiteral("休"));
        QCOMPARE(OfficialDayMark(*february, D(2026, 2, 14)), QStringLiteral("班"));
        QCOMPARE(OfficialDayMark(*february, D(2026, 2, 28)), QStringLiteral("班"));
        // A day without an entry has an empty mark, which is how an ordinary day differs from both
        // 休 and 班.
        QCOMPARE(OfficialDayMark(*february, D(2026, 2, 13)), QString());
        // An entry outranks the weekday: Saturday 14 is worked and Monday 16 is off. Friday 13 and
        // Saturday 7 have no entry, so the weekday decides.
        QVERIFY(IsWorkday(*february, D(2026, 2, 14)));
        QVERIFY(!IsWorkday(*february, D(2026, 2, 16)));
        QVERIFY(IsWorkday(*february, D(2026, 2, 13)));
        QVERIFY(!IsWorkday(*february, D(2026, 2, 7))); // an ordinary Saturday
    }

    // A database of version 4 is given the arrangements; a day someone entered by hand stays as it was.
    void migrationFromVersion4AddsTheArrangementsAndKeepsDaysEnteredByHand() {
        TestServices services;
        // The file is made by hand before OpenDatabase runs, and SQLite does not create missing
        // folders.
        QVERIFY(QDir().mkpath(DataFolder()));
        const QString name = QStringLiteral("v4");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(DatabasePath());
            QVERIFY(db.open());
            // The old file gets just these two tables. A later migration step that touches another
            // table would need that table created here too.
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral(
                "create table pSetup (SetupName text primary key not null, SetupValue text)")));
            QVERIFY(
                query.exec(QStringLiteral("create table tOfficialDay (OfficialDay text primary key not null, "
                                          "IsOffDay integer not null, DayName text)")));
            // The built-in data has this Saturday as worked, so entering it as off creates a
            // conflict that shows which side wins.
            QVERIFY(query.exec(QStringLiteral("insert into tOfficialDay values ('2026-02-14', 1, '我的')")));
            QVERIFY(query.exec(QStringLiteral("pragma user_version = 4")));
            db.close();
        }
        // Qt wants every QSqlDatabase and QSqlQuery of a connection gone before the connection is
        // removed, which is why both live in the block above.
        QSqlDatabase::removeDatabase(name);
        QVERIFY(services.OpenDatabase());
        // This is the schema version after all steps have run, so it has to move with each new
        // step.
        QCOMPARE(Select(QStringLiteral("pragma user_version"))->rows.first().value(0).toInt(), 6);
        // The table started with one row. The total equals the built-in count because that row
        // takes the place of the built-in entry for the same date instead of adding to it.
        QCOMPARE(StoredOfficialDays(), int(BuiltinOfficialDays().size()));
        QCOMPARE(OfficialDayMark(*LoadOfficialDays(D(2026, 2, 14), D(2026, 2, 14)), D(2026, 2, 14)),
                 QStringLiteral("休"));
    }

    // 春节 2026: off from Sunday 15 to Monday 23 February, Saturdays 14 and 28 worked.
    void workdaySeriesGoesOverTheHolidayWeekAndOnTheMakeUpSaturdays() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString type = MakeRemindType(QChar(RemindKind::Workday), 10);
        QCOMPARE(type, QStringLiteral("G010"));
        QCOMPARE(RemindKindCaption(QChar(RemindKind::Workday)), QStringLiteral("工作日执行"));
        const QString first = AddSeries(type, D(2026, 2, 12));
        QVERIFY(!first.isEmpty());
        // Ten workdays are counted, not ten calendar days: three up to Saturday 14, five from 24
        // to 28 February, then Sunday 1 March is passed over and 2 and 3 March complete the
        // series.
        const QList<QDate> expected = {D(2026, 2, 12), D(2026, 2, 13), D(2026, 2, 14), D(2026, 2, 24),
                                       D(2026, 2, 25), D(2026, 2, 26), D(2026, 2, 27), D(2026, 2, 28),
                                       D(2026, 3, 2),  D(2026, 3, 3)};
        QCOMPARE(SeriesDays(first), expected);
        QCOMPARE(WorkdaysFrom(D(2026, 2, 12), 10), expected);
        // A start on a day off begins at the next workday, and the series keeps its first row's identity.
        const QString fromHoliday = AddSeries(QStringLiteral("G002"), D(2026, 2, 15));
        QCOMPARE(SeriesDays(fromHoliday), (QList<QDate>{D(2026, 2, 24), D(2026, 2, 25)}));
        // The returned ID is the RemindID of a real row as well as the group's ID, and that row
        // keeps the type it was added with, although its day moved from the 15th to the 24th.
        QCOMPARE(Select(QStringLiteral("select RemindType from tRemind where RemindID = ?"), {fromHoliday})
                     ->rows.first()
                     .value(0)
                     .toString(),
                 QStringLiteral("G002"));
    }

    // "跳过法定节假日": the series' days that are official days off are left out, the others stay where they
    // were; ordinary weekends stay in a daily series.
    void dailyAndWeeklySeriesSkipTheOfficialDaysOff() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(MakeRemindType(QChar(RemindKind::Daily), 12, true), QStringLiteral("D012H"));
        QVERIFY(SkipsHolidays(QStringLiteral("D012H")));
        QVERIFY(!SkipsHolidays(QStringLiteral("D012")));
        // The skip flag has no effect on a monthly type: no H is appended.
        QCOMPARE(MakeRemindType(QChar(RemindKind::Monthly), 12, true), QStringLiteral("M012"));
        // Twelve daily dates run from 12 to 23 February. The nine from the 15th on are dropped and
        // not made up later, so three remain, unlike a workday series, which goes on until its
        // count is full.
        const QString daily = AddSeries(QStringLiteral("D012H"), D(2026, 2, 12));
        QCOMPARE(SeriesDays(daily), (QList<QDate>{D(2026, 2, 12), D(2026, 2, 13), D(2026, 2, 14)}));
        // The four Mondays are 9, 16 and 23 February and 2 March; the middle two are days off.
        const QString weekly = AddSeries(QStringLiteral("W004H"), D(2026, 2, 9));
        QCOMPARE(SeriesDays(weekly), (QList<QDate>{D(2026, 2, 9), D(2026, 3, 2)}));
        // Without the mark nothing is skipped.
        QCOMPARE(SeriesDays(AddSeries(QStringLiteral("W004"), D(2026, 2, 9))).size(), 4);
        // A series whose every day is a day off writes nothing and says why.
        QString error;
        // 16, 17 and 18 February are all off, so no row is left to return an ID for.
        QVERIFY(AddSeries(QStringLiteral("D003H"), D(2026, 2, 16), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("法定节假日")));
    }

    // A year the program does not have is taken from a file, and the workday rule follows it at once.
    void importedYearIsUsedByTheWorkdayRule() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Before the import 2030 has no entries, so the weekday decides: Friday 1 February, then
        // Monday 4 and Tuesday 5.
        QCOMPARE(WorkdaysFrom(D(2030, 2, 1), 3), (QList<QDate>{D(2030, 2, 1), D(2030, 2, 4), D(2030, 2, 5)}));
        QString error;
        const std::optional<QList<int>> years =
            ImportOfficialDays(TestDataPath(QStringLiteral("holidays/Invented2030.json")), &error);
        QVERIFY2(years, qPrintable(error));
        QCOMPARE(*years, QList<int>{2030});
        QCOMPARE(OfficialYears()->constLast(), 2030);
        // The imported file makes Saturday 2 February a workday and leaves none from the 3rd to
        // the 10th, so the third workday is Monday 11.
        QCOMPARE(WorkdaysFrom(D(2030, 2, 1), 3),
                 (QList<QDate>{D(2030, 2, 1), D(2030, 2, 2), D(2030, 2, 11)}));
        // The same file again changes nothing.
        const int stored = StoredOfficialDays();
        QVERIFY(ImportOfficialDays(TestDataPath(QStringLiteral("holidays/Invented2030.json"))));
        QCOMPARE(StoredOfficialDays(), stored);
        // The form chinese-days publishes reads the same.
        const QByteArray maps = R"({"holidays": {"2030-10-01": "National Day,国庆节,3"},
                                   "workdays": {"2030-09-29": "National Day,国庆节,3"}})";
        // The name is the middle one of the three comma-separated parts, and the object a date
        // stands in decides the flag. The result is in date order, so the workday of 29 September
        // comes before the holiday of 1 October.
        const std::optional<QList<OfficialDay>> parsed = ParseOfficialDays(maps);
        QVERIFY(parsed);
        QCOMPARE(*parsed, (QList<OfficialDay>{{D(2030, 9, 29), false, QStringLiteral("国庆节")},
                                              {D(2030, 10, 1), true, QStringLiteral("国庆节")}}));
    }

    // A day entered by hand, then taken away again.
    void dayEnteredByHandMarksTheGrid() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetOfficialDay({D(2031, 1, 4), false, QStringLiteral("元旦")}));
        QCOMPARE(OfficialDayMark(*LoadOfficialDays(D(2031, 1, 1), D(2031, 1, 31)), D(2031, 1, 4)),
                 QStringLiteral("班"));
        // Setting a date that already has an entry replaces it, turning the mark from 班 to 休.
        QVERIFY(SetOfficialDay({D(2031, 1, 4), true, QStringLiteral("元旦")}));
        QCOMPARE(OfficialDayMark(*LoadOfficialDays(D(2031, 1, 1), D(2031, 1, 31)), D(2031, 1, 4)),
                 QStringLiteral("休"));
        QVERIFY(RemoveOfficialDay(D(2031, 1, 4)));
        // An open database with no entries in the range gives an empty map, not an empty optional.
        QVERIFY(LoadOfficialDays(D(2031, 1, 1), D(2031, 1, 31))->isEmpty());
        QString error;
        QVERIFY(!SetOfficialDay({QDate(), true, QString()}, &error));
        QVERIFY(!error.isEmpty());
    }

    // The grid and the workday rule read the stored days again and again, so they are kept between reads:
    // never what a transaction wrote and then rolled back, nor the days of a database no longer open.
    void readsFollowWhatIsCommittedInTheDatabaseOpenNow() {
        // Loads anew at each call, so every check below goes through whatever is kept between
        // reads.
        const auto january = [] { return LoadOfficialDays(D(2031, 1, 1), D(2031, 1, 31)); };
        {
            TestServices services;
            QVERIFY(services.OpenDatabase());
            QVERIFY(SetOfficialDay({D(2031, 1, 4), false, QStringLiteral("元旦")}));
            QCOMPARE(january()->size(), 1);
            {
                // Nothing commits this transaction, so its end at the closing brace undoes the
                // 5th. Until then reads on the same connection see both days.
                Transaction transaction;
                QVERIFY(transaction.IsOpen());
                QVERIFY(SetOfficialDay({D(2031, 1, 5), true, QStringLiteral("元旦")}));
                QCOMPARE(january()->size(), 2);
            }
            QCOMPARE(january()->size(), 1);
            QCOMPARE(OfficialDayMark(*january(), D(2031, 1, 4)), QStringLiteral("班"));
        }
        // The first TestServices has ended with its block, so this one opens a different database,
        // where the 4th was never entered.
        TestServices other;
        QVERIFY(other.OpenDatabase());
        QVERIFY(january()->isEmpty());
        CloseDatabase();
        QString error;
        // A closed database gives no value at all, which callers can tell from the empty map
        // above.
        QVERIFY(!january());
        QVERIFY(!LoadOfficialDays(D(2031, 1, 1), D(2031, 1, 31), &error));
        QCOMPARE(error, QStringLiteral("数据库没有打开。"));
    }

    // QTest runs the slot of the same name once for each row. The reason is a fragment of the
    // expected message, not the whole of it, and char literals streamed into a QString column are
    // converted by QTest.
    void badFileIsRefusedWithItsReasonAndNothingChanges_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << "NotJson.json"
                                  << "不是 JSON 文件";
        QTest::newRow("cut off") << "TruncatedJson.json"
                                 << "不是 JSON 文件";
        QTest::newRow("an array outside") << "TopLevelArray.json"
                                          << "最外层应是对象";
        QTest::newRow("neither form") << "NoDaysNorHolidays.json"
                                      << "既没有“days”";
        QTest::newRow("no day") << "EmptyDays.json"
                                << "没有任何放假或调休的日期";
        QTest::newRow("30 February") << "February30.json"
                                     << "日期“2030-02-30”不存在";
        QTest::newRow("month 13") << "Month13.json"
                                  << "日期“2030-13-01”不存在";
        QTest::newRow("off and worked") << "SameDayOffAndWorked.json"
                                        << "“2030-02-02”出现了不止一次";
        QTest::newRow("isOffDay as text") << "IsOffDayAsText.json"
                                          << "真假值“isOffDay”";
        QTest::newRow("slashed date") << "SlashedDate.json"
                                      << "“2030/01/01”不是“年-月-日”形式的日期";
        QTest::newRow("a day of another year") << "DayOfAnotherYear.json"
                                               << "不在文件所说的 2030 年前后";
        QTest::newRow("missing file") << "NoSuchFile.json"
                                      << "无法读取";
    }
    void badFileIsRefusedWithItsReasonAndNothingChanges() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const int before = StoredOfficialDays();
        QString error;
        QVERIFY(!ImportOfficialDays(TestDataPath(QStringLiteral("holidays/") + file), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The message has to name the file as well as the reason.
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(StoredOfficialDays(), before);
        // No day of 2030 may remain, even where valid entries stand before the bad one.
        QVERIFY(!OfficialYears()->contains(2030));
    }
};

// Runs on QCoreApplication, without a GUI. The moc file is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOfficialDays)
#include "test_officialdays.moc"
