/*
 * Checks the holidays from the search for their next date up to the popup, and the database steps
 * that create and migrate their table. NextHolidayDate and HolidayMessage are asked with holidays
 * made in memory; the other tests work on a database, where SaveHolidays and LoadHolidays handle
 * the whole list at once. ShowDueHolidays hands its popups to the registered IRemindUi, here
 * PopupLog, and the stored mark of the day keeps it from showing a holiday twice. It also fills
 * the global gReminds, which outlives a single test, so the tests that show popups clear it.
 */
#include "Fakes.h"

#include "calendar/Holidays.h"
#include "reminders/RemindUi.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QtTest>

// Lets a test table carry a whole Holiday as a column value. It has to stand outside the unnamed
// namespace because it specializes a Qt template.
Q_DECLARE_METATYPE(Holiday)

namespace {
// Takes the place of the user interface: nothing is shown, and the text and style of each popup
// are kept in two lists in which the same index means the same popup.
class PopupLog final : public IRemindUi {
public:
    QStringList texts;
    void ShowRemindPopup(PopupStyle style, cRemindRef& remind) override {
        texts.append(remind->RemindText);
        styles.append(style);
    }
    void ShowPowerCountdown(qint16, const QString&) override {}
    QList<PopupStyle> styles;
};

// HolidayID, ShownDate and SolarTerm keep their defaults, so SaveHolidays takes the result as a
// new holiday, and a term has to be set afterwards.
Holiday Day(const QString& name, bool lunar, int month, int day, int days = 3, bool leap = false) {
    Holiday holiday;
    holiday.HolidayName = name;
    holiday.IsLunar = lunar;
    holiday.HolidayMonth = month;
    holiday.HolidayDay = day;
    holiday.RemindDays = days;
    holiday.IsLeapMonth = leap;
    return holiday;
}

QStringList Names(const QList<Holiday>& holidays) {
    QStringList names;
    for (const Holiday& holiday : holidays)
        names.append(holiday.HolidayName);
    return names;
}

// Builds a database as version 1 left it: no holiday table, user_version 1, a few rows of its own.
void MakeVersion1Database(const QString& path, bool holidayViewInTheWay) {
    const QString name = QStringLiteral("v1");
    {
        // The inner block ends the lives of db and query before removeDatabase is called; Qt warns
        // and breaks the connection's queries if it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(
            QStringLiteral("create table pSetup (SetupName text primary key not null, SetupValue text)")));
        // Two quotes inside an SQL text stand for one, so the stored value has a single quote, as
        // the migration test reads it back.
        QVERIFY(query.exec(QStringLiteral("insert into pSetup values ('pw', 'it''s mine')")));
        QVERIFY(query.exec(QStringLiteral(
            "create table tRemind (RemindID text primary key not null, GroupID text, RemindType text, "
            "RemindTime text, RemindDate text, IsShowForm integer, FormType integer, RemindText text, "
            "WorkType integer, WorkText text, SoundFile text, IsTask integer, pcSound text, TypeValue "
            "integer, "
            "RemindAssort text, IsDoRemind integer default 0)")));
        QVERIFY(
            query.exec(QStringLiteral("insert into tRemind (RemindID, RemindType, RemindTime, RemindDate, "
                                      "RemindText) values ('20090101000000001', ' ', '09:00', '2009-01-01', "
                                      "'旧的提醒')")));
        // SQLite does not let a plain view be inserted into, so with this name taken the holidays
        // cannot be stored.
        if (holidayViewInTheWay)
            QVERIFY(query.exec(
                QStringLiteral("create view tHoliday as select SetupName as HolidayName from pSetup")));
        QVERIFY(query.exec(QStringLiteral("pragma user_version = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
} // namespace

class TestHolidays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextDate_data() {
        QTest::addColumn<Holiday>("holiday");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("expected");
        const Holiday newYear = Day(QStringLiteral("元旦"), false, 1, 1);
        QTest::newRow("Gregorian, later this year")
            << Day(QStringLiteral("国庆节"), false, 10, 1) << QDate(2009, 3, 15) << QDate(2009, 10, 1);
        // The starting day itself counts, so a holiday is found on its own day.
        QTest::newRow("Gregorian, on the day") << newYear << QDate(2010, 1, 1) << QDate(2010, 1, 1);
        QTest::newRow("Gregorian, over the year's end")
            << newYear << QDate(2009, 12, 29) << QDate(2010, 1, 1);
        QTest::newRow("29 February, leap year")
            << Day(QStringLiteral("闰日"), false, 2, 29) << QDate(2024, 1, 5) << QDate(2024, 2, 29);
        // In a year without 29 February the holiday is kept on the 28th. From 1 March 2023 that
        // day has passed, so the next row goes on to the real 29th in 2024.
        QTest::newRow("29 February, other year")
            << Day(QStringLiteral("闰日"), false, 2, 29) << QDate(2023, 1, 5) << QDate(2023, 2, 28);
        QTest::newRow("29 February, after the 28th")
            << Day(QStringLiteral("闰日"), false, 2, 29) << QDate(2023, 3, 1) << QDate(2024, 2, 29);
        const Holiday spring = Day(QStringLiteral("春节"), true, 1, 1);
        QTest::newRow("lunar new year 2009") << spring << QDate(2009, 1, 1) << QDate(2009, 1, 26);
        QTest::newRow("lunar new year 2023") << spring << QDate(2023, 1, 1) << QDate(2023, 1, 22);
        QTest::newRow("lunar new year passed") << spring << QDate(2023, 1, 23) << QDate(2024, 2, 10);
        QTest::newRow("mid-autumn 2023")
            << Day(QStringLiteral("中秋节"), true, 8, 15) << QDate(2023, 9, 1) << QDate(2023, 9, 29);
        QTest::newRow("dragon boat 2025")
            << Day(QStringLiteral("端午节"), true, 5, 5) << QDate(2025, 5, 1) << QDate(2025, 5, 31);
        QTest::newRow("leap 2nd month 2023") << Day(QStringLiteral("闰二月初一"), true, 2, 1, 3, true)
                                             << QDate(2023, 3, 1) << QDate(2023, 3, 22);
        QTest::newRow("leap 4th month 2020") << Day(QStringLiteral("闰四月初一"), true, 4, 1, 3, true)
                                             << QDate(2020, 5, 1) << QDate(2020, 5, 23);
        // 2024 has no leap 2nd month, so the first day of its ordinary 2nd month, 10 March, is
        // used. GregorianOf gives no valid date for such a leap month, so the search cannot rely
        // on that call alone.
        QTest::newRow("leap month the year lacks: the ordinary one")
            << Day(QStringLiteral("闰二月初一"), true, 2, 1, 3, true) << QDate(2024, 1, 1)
            << QDate(2024, 3, 10);
        // 2023 has two 2nd months, begun on 20 February and 22 March; without the leap flag the
        // first is meant.
        QTest::newRow("ordinary month in a leap year")
            << Day(QStringLiteral("二月初一"), true, 2, 1) << QDate(2023, 1, 1) << QDate(2023, 2, 20);
        // The 1st month of 2023 runs from 22 January to 19 February, 29 days, so a 30th falls on
        // its last day. The same rule lets 除夕, stored as the 30th of month 12, fall on a 29th.
        QTest::newRow("lunar day 30 in a month of 29")
            << Day(QStringLiteral("正月三十"), true, 1, 30) << QDate(2023, 1, 1) << QDate(2023, 2, 19);
        QTest::newRow("lunar day 30 in a month of 30")
            << Day(QStringLiteral("腊月三十"), true, 12, 30) << QDate(2024, 1, 1) << QDate(2024, 2, 9);
        QTest::newRow("lunar new year 2027, a day before ICU's")
            << spring << QDate(2026, 3, 1) << QDate(2027, 2, 6);
        const Holiday eve = Day(QStringLiteral("除夕"), true, 12, 30);
        QTest::newRow("除夕 on a 29th") << eve << QDate(2026, 1, 1) << QDate(2026, 2, 16);
        QTest::newRow("除夕 on a 30th") << eve << QDate(2024, 1, 1) << QDate(2024, 2, 9);
        QTest::newRow("除夕 before ICU's new year 2027") << eve << QDate(2026, 3, 1) << QDate(2027, 2, 5);
        // With SolarTerm set the date comes from the term, not from month and day: the stored 5
        // April still gives 4 April in 2008.
        Holiday qingming = Day(QStringLiteral("清明节"), false, 4, 5);
        qingming.SolarTerm = kQingmingTerm;
        QTest::newRow("清明节 on 5 April") << qingming << QDate(2026, 1, 1) << QDate(2026, 4, 5);
        QTest::newRow("清明节 on 4 April") << qingming << QDate(2008, 1, 1) << QDate(2008, 4, 4);
        QTest::newRow("清明节 passed") << qingming << QDate(2024, 4, 5) << QDate(2025, 4, 4);
        // Early January belongs to the lunar year before: 14 January 2023 lies in the lunar year
        // 2022, which ends on 21 January. A search that began with lunar year 2023 would miss it.
        QTest::newRow("lunar year begun the year before")
            << Day(QStringLiteral("小年"), true, 12, 23) << QDate(2023, 1, 10) << QDate(2023, 1, 14);
    }
    void nextDate() {
        QFETCH(Holiday, holiday);
        QFETCH(QDate, from);
        QFETCH(QDate, expected);
        QCOMPARE(NextHolidayDate(holiday, from), expected);
    }

    void message_data() {
        QTest::addColumn<Holiday>("holiday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        const Holiday newYear = Day(QStringLiteral("元旦"), false, 1, 1);
        // An empty text means that there is nothing to show. With three days of warning, 1 January
        // is announced from 29 December on, and 28 December is one day too early.
        QTest::newRow("four days ahead: not yet") << newYear << QDate(2009, 12, 28) << QString();
        QTest::newRow("three days ahead over the year's end")
            << newYear << QDate(2009, 12, 29) << QStringLiteral("距离元旦还有3天");
        QTest::newRow("one day ahead") << newYear << QDate(2009, 12, 31) << QStringLiteral("距离元旦还有1天");
        QTest::newRow("on the day") << newYear << QDate(2010, 1, 1) << QStringLiteral("今天是元旦");
        QTest::newRow("the day after") << newYear << QDate(2010, 1, 2) << QString();
        // With no days of warning the holiday is announced on its own day alone.
        QTest::newRow("no warning, the day before")
            << Day(QStringLiteral("生日"), false, 6, 1, 0) << QDate(2009, 5, 31) << QString();
        QTest::newRow("no warning, on the day") << Day(QStringLiteral("生日"), false, 6, 1, 0)
                                                << QDate(2009, 6, 1) << QStringLiteral("今天是生日");
        QTest::newRow("lunar, two days ahead") << Day(QStringLiteral("春节"), true, 1, 1)
                                               << QDate(2023, 1, 20) << QStringLiteral("距离春节还有2天");
        QTest::newRow("23 days ahead") << Day(QStringLiteral("国庆节"), false, 10, 1, 23) << QDate(2009, 9, 8)
                                       << QStringLiteral("距离国庆节还有23天");
    }
    void message() {
        QFETCH(Holiday, holiday);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        QCOMPARE(HolidayMessage(holiday, today), expected);
    }

    void newDatabaseStartsWithTheUsualHolidays() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const std::optional<QList<Holiday>> holidays = LoadHolidays();
        QVERIFY(holidays);
        // The order matters as well as the names: other tests pick these holidays by index, 劳动节 at
        // 3 and 除夕 at 7.
        QCOMPARE(Names(*holidays),
                 (QStringList{"元旦", "春节", "清明节", "劳动节", "端午节", "中秋节", "国庆节", "除夕"}));
        QStringList dates;
        for (const Holiday& holiday : *holidays) {
            dates.append(HolidayDateText(holiday));
            QCOMPARE(holiday.RemindDays, 3);
            QVERIFY(!holiday.ShownDate.isValid());
        }
        // A holiday tied to a term shows the term's name in place of a month and day.
        QCOMPARE(dates, (QStringList{"公历 1月1日", "农历 1月1日", "节气 清明", "公历 5月1日", "农历 5月5日",
                                     "农历 8月15日", "公历 10月1日", "农历 12月30日"}));
    }

    void saveAddsChangesAndDeletes() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QList<Holiday> holidays = *LoadHolidays();
        holidays.removeAt(3); // 劳动节
        holidays[0].HolidayName = QStringLiteral("新年");
        holidays[0].RemindDays = 7;
        const QString longName(1000, QChar(u'节'));
        holidays.append(Day(QStringLiteral("妈妈's \"生日\" ''"), true, 4, 1, 0, true));
        holidays.append(Day(longName, false, 2, 29, 23));
        QString error;
        // The list is the whole new state: a holiday that is gone from it is deleted, one with a
        // known id is changed and one without an id is added. 8 - 1 + 2 makes the 9 counted below.
        QVERIFY2(SaveHolidays(holidays, &error), qPrintable(error));
        const QList<Holiday> stored = *LoadHolidays();
        QCOMPARE(stored.size(), 9);
        QVERIFY(!Names(stored).contains(QStringLiteral("劳动节")));
        QCOMPARE(stored.first().HolidayName, QStringLiteral("新年"));
        QCOMPARE(stored.first().RemindDays, 7);
        QCOMPARE(stored.first().HolidayID, holidays.first().HolidayID);
        QVERIFY(Names(stored).contains(QStringLiteral("妈妈's \"生日\" ''")));
        QVERIFY(Names(stored).contains(longName));
        for (const Holiday& holiday : stored) {
            QVERIFY(!holiday.HolidayID.isEmpty());
            if (holiday.HolidayName.startsWith(QStringLiteral("妈妈"))) {
                QVERIFY(holiday.IsLunar);
                QVERIFY(holiday.IsLeapMonth);
                QCOMPARE(holiday.HolidayMonth, 4);
                QCOMPARE(holiday.RemindDays, 0);
            }
        }
    }

    void badHolidayIsRefusedAndNothingChanges_data() {
        QTest::addColumn<Holiday>("holiday");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << Day(QString(), false, 1, 1) << QStringLiteral("请输入节日名称！");
        QTest::newRow("blank name") << Day(QStringLiteral("  "), false, 1, 1)
                                    << QStringLiteral("请输入节日名称！");
        QTest::newRow("31 April") << Day(QStringLiteral("x"), false, 4, 31)
                                  << QStringLiteral("4月没有31日！");
        QTest::newRow("lunar 31") << Day(QStringLiteral("x"), true, 4, 31) << QStringLiteral("4月没有31日！");
        QTest::newRow("month 13") << Day(QStringLiteral("x"), false, 13, 1)
                                  << QStringLiteral("节日的月份应在1到12之间！");
        QTest::newRow("24 days") << Day(QStringLiteral("x"), false, 1, 1, 24)
                                 << QStringLiteral("提前提醒的天数应在0到23之间！");
    }
    void badHolidayIsRefusedAndNothingChanges() {
        QFETCH(Holiday, holiday);
        QFETCH(QString, message);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QList<Holiday> before = *LoadHolidays();
        // The list holds the bad holiday alone, so a save that got part of the way could also have
        // deleted the usual ones, and the comparison at the end would show it.
        QList<Holiday> holidays;
        holidays.append(holiday);
        QString error;
        QVERIFY(!SaveHolidays(holidays, &error));
        QCOMPARE(error, message);
        QCOMPARE(*LoadHolidays(), before);
    }

    void popupOnceADayAcrossARestart() {
        TestServices services;
        PopupLog popups;
        // popups is declared before the guard, so it is destroyed after it and the registered
        // interface stays alive for the whole test.
        ServiceGuard<IRemindUi> uiGuard(&popups);
        services.clock.now = QDateTime(QDate(2009, 12, 29), QTime(8, 0));
        QVERIFY(services.OpenDatabase());

        QCOMPARE(ShowDueHolidays(QDate(2009, 12, 29)), QStringList{"距离元旦还有3天"});
        QCOMPARE(popups.texts, QStringList{"距离元旦还有3天"});
        QCOMPARE(popups.styles, QList<PopupStyle>{PopupStyle::Plain});
        // The first call stored the day as shown, so a second one on the same day returns nothing.
        QCOMPARE(ShowDueHolidays(QDate(2009, 12, 29)), QStringList());

        // A restart: a new connection and a new watch find the day already shown.
        CloseDatabase();
        QVERIFY(services.OpenDatabase());
        // The new watch has seen no tick yet, so only the database can tell it that the holiday
        // was shown.
        HolidayWatch watch;
        watch.Tick(services.clock.now);
        QCOMPARE(popups.texts.size(), 1);

        // The first tick after midnight shows the next day's.
        watch.Tick(QDateTime(QDate(2009, 12, 29), QTime(23, 59, 58)));
        QCOMPARE(popups.texts.size(), 1);
        // The watch goes by the date of the tick, not by elapsed time: three seconds after the
        // last one a new day has begun, and 1 January is two days away.
        watch.Tick(QDateTime(QDate(2009, 12, 30), QTime(0, 0, 1)));
        QCOMPARE(popups.texts, (QStringList{"距离元旦还有3天", "距离元旦还有2天"}));
        watch.Tick(QDateTime(QDate(2009, 12, 30), QTime(0, 0, 4)));
        QCOMPARE(popups.texts.size(), 2);
        // Showing a holiday puts a reminder into gReminds, which would still be there for the next
        // test.
        ClearTodayReminds();
    }

    void snoozedHolidayComesBackWithTodaysReminders() {
        TestServices services;
        PopupLog popups;
        ServiceGuard<IRemindUi> uiGuard(&popups);
        services.clock.now = QDateTime(QDate(2010, 1, 1), QTime(9, 15));
        QVERIFY(services.OpenDatabase());
        ClearTodayReminds();
        QCOMPARE(ShowDueHolidays(QDate(2010, 1, 1)), QStringList{"今天是元旦"});
        QCOMPARE(gReminds.Count(), 1);
        // Item counts from 1. The reminder kept for the popup bears the time of the test's clock,
        // 09:15.
        const cRemindRef held = gReminds.Item(1);
        QCOMPARE(held->RemindText, QStringLiteral("今天是元旦"));
        // QCOMPARE wants the same type on both sides, hence the cast.
        QCOMPARE(held->IsNowShow, qint16(-1));
        QCOMPARE(held->RemindTime.HourMinute(), QStringLiteral("09:15"));
        ClearTodayReminds();
    }

    void defaultEveAndQingmingFallOnTheirDays() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QList<Holiday> holidays = *LoadHolidays();
        QCOMPARE(HolidayDateText(holidays[2]), QStringLiteral("节气 清明"));
        QCOMPARE(NextHolidayDate(holidays[2], QDate(2026, 1, 1)), QDate(2026, 4, 5));
        QCOMPARE(NextHolidayDate(holidays[7], QDate(2026, 1, 1)), QDate(2026, 2, 16));
        // The term survives a save and a load.
        QVERIFY(SaveHolidays(holidays));
        QCOMPARE(LoadHolidays()->at(2).SolarTerm, kQingmingTerm);
        QCOMPARE(LoadHolidays()->at(7).SolarTerm, -1);
    }

    // A database of version 3 keeps its holidays, gains the SolarTerm column, 除夕 and 清明节, but not a
    // second 清明节 where the user had one of that name.
    void migrationFromVersion3AddsEveAndQingming() {
        TestServices services;
        // SQLite creates a missing file but not a missing folder, and the connection below opens
        // the file before OpenDatabase has run.
        QVERIFY(QDir().mkpath(DataFolder()));
        const QString name = QStringLiteral("v3");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(DatabasePath());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral(
                "create table tHoliday (HolidayID text primary key not null, HolidayName text not null, "
                "IsLunar integer not null, HolidayMonth integer not null, HolidayDay integer not null, "
                "IsLeapMonth integer not null default 0, RemindDays integer not null, ShownDate text)")));
            // Values are given in column order: the 5 and the 1 before null are the days of
            // warning.
            QVERIFY(
                query.exec(QStringLiteral("insert into tHoliday values ('1', '春节', 1, 1, 1, 0, 5, null), "
                                          "('2', '清明节', 0, 4, 4, 0, 1, null)")));
            QVERIFY(query.exec(QStringLiteral("pragma user_version = 3")));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        QVERIFY(services.OpenDatabase());
        const QList<Holiday> holidays = *LoadHolidays();
        QCOMPARE(Names(holidays),
                 (QStringList{QStringLiteral("春节"), QStringLiteral("清明节"), QStringLiteral("除夕")}));
        QCOMPARE(holidays[0].RemindDays, 5);
        // The user's own 清明节 keeps its fixed date; having that name does not tie it to the term.
        QCOMPARE(holidays[1].SolarTerm, -1);
        QCOMPARE(HolidayDateText(holidays[1]), QStringLiteral("公历 4月4日"));
        QCOMPARE(Select(QStringLiteral("pragma user_version"))->rows.first().value(0).toInt(),
                 kSchemaVersion);
    }

    void migrationFromVersion1KeepsEveryRow() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        MakeVersion1Database(DatabasePath(), false);
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Select(QStringLiteral("pragma user_version"))->rows.first().value(0).toInt(),
                 kSchemaVersion);
        QCOMPARE(Names(*LoadHolidays()).size(), 8);
        const std::optional<RecordSet> setup =
            Select(QStringLiteral("select SetupValue from pSetup where SetupName = 'pw'"));
        QCOMPARE(setup->rows.first().value(0).toString(), QStringLiteral("it's mine"));
        const std::optional<RecordSet> reminds = Select(QStringLiteral("select RemindText from tRemind"));
        QCOMPARE(reminds->RecordCount(), 1);
        QCOMPARE(reminds->rows.first().value(0).toString(), QStringLiteral("旧的提醒"));

        // Opened again, nothing is added twice.
        CloseDatabase();
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Names(*LoadHolidays()).size(), 8);
    }

    void failedMigrationLeavesVersion1AsItWas() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        // A view in the holiday table's place: the holidays cannot be written, half-way through.
        MakeVersion1Database(DatabasePath(), true);
        QFile file(DatabasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QString error;
        // Called directly and not through services, so that the error text can be read.
        QVERIFY(!OpenDatabase(&error));
        QVERIFY(error.contains(QLatin1String("dat.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The whole file is compared, so a step done before the failure must be undone too,
        // including a new table or the version number in the file's header.
        QCOMPARE(file.readAll(), before);
    }
};

QTEST_GUILESS_MAIN(TestHolidays)
#include "test_holidays.moc"
