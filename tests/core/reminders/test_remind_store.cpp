/*
 * Runs the reminder store against a real database: adding single reminders and series, reading
 * them back, updating, deleting, and listing a day, week, month or the missed ones. Each test that
 * needs a table opens its own through TestServices and fills it with AddRemind, then checks either
 * the raw columns through RowsOf or the loaded records through clsRemind. The last part works on
 * the global list gReminds, which outlives a test, so those tests clear it. An empty identifier or
 * an optional without a value means failure; an empty list means that nothing matched.
 */
#include "Fakes.h"

#include "app/mdMain.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"

#include <QtTest>

namespace {
// Adds a reminder with plain alert settings; only the type, time, day and text vary.
QString AddRemind(const QString& type, const QDate& day, const QTime& time = QTime(9, 0),
                  const QString& text = QStringLiteral("text"), qint16 typeValue = 0) {
    // After the day come the show-form flag 1, form type 2, the text, work type 0 with its text,
    // the sound file, the task flag 0 and the sound setting. The result is the identifier of the
    // first row written, or empty when nothing was stored.
    return clsRemind().Add(type, time, day, 1, 2, text, 0, QStringLiteral("File:"), QString(), 0,
                           QStringLiteral("1"), typeValue, QStringLiteral("工作"));
}

// Columns as the table holds them, read past the loader, so that a test can check the stored
// spelling of a time or type.
struct Row {
    QString id, group, type, date, time;
};

// A series is found by its group, which is the identifier of its first row. A single reminder has
// no group and is found by its own identifier, so one argument serves both.
QList<Row> RowsOf(const QString& groupOrId) {
    QList<Row> rows;
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select RemindID, GroupID, RemindType, RemindDate, RemindTime from tRemind "
                              "where GroupID = ? or RemindID = ? order by RemindDate, RemindID"),
               {groupOrId, groupOrId});
    // A failed query looks like no rows here. Tests therefore compare with expected days or counts
    // and do not rely on emptiness alone.
    if (!set)
        return rows;
    for (const QSqlRecord& r : set->rows)
        rows.append({NullToText(r.value(0)), NullToText(r.value(1)), NullToText(r.value(2)),
                     NullToText(r.value(3)), NullToText(r.value(4))});
    return rows;
}

QStringList Days(const QList<Row>& rows) {
    QStringList days;
    for (const Row& r : rows)
        days.append(r.date);
    return days;
}

// Returns the reminder texts, not identifiers: the tests give each row a telling text and compare
// lists by it. The order is that of the list.
QStringList Ids(const cReminds& list) {
    QStringList ids;
    for (const cRemindRef& r : list)
        ids.append(r->RemindText);
    return ids;
}

int RowCount() {
    const std::optional<RecordSet> set = Select(QStringLiteral("select count(*) from tRemind"));
    // -1 cannot equal an expected count, so a failed query is not mistaken for an empty table.
    return set ? set->rows.first().value(0).toInt() : -1;
}
} // namespace

class TestRemindStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A type is one character for the kind, followed by the number of rows. The cases cover each
    // kind of step, counts that give no usable number, and the kinds that ignore the number.
    void series_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("storedType");

        // Thirty days counting the start day itself, so the last one is 8 April.
        QStringList thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(QDate(2009, 3, 10).addDays(i).toString(Qt::ISODate));
        QTest::newRow("D030 from 10 March") << "D030" << QDate(2009, 3, 10) << thirty << true << "D030";
        // A count of 0 still stores the start day; a series does not vanish because of its digits.
        QTest::newRow("D000: one row")
            << "D000" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << true << "D000";
        QTest::newRow("D001: one row")
            << "D001" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << true << "D001";
        QTest::newRow("W003") << "W003" << QDate(2009, 3, 10)
                              << QStringList{"2009-03-10", "2009-03-17", "2009-03-24"} << true << "W003";
        // Each day is worked out from the start and not from the row before. Stepping on from 29
        // February would give 29 March, and the 31st would be lost for good.
        QTest::newRow("M003 from 31 January, leap year")
            << "M003" << QDate(2008, 1, 31) << QStringList{"2008-01-31", "2008-02-29", "2008-03-31"} << true
            << "M003";
        QTest::newRow("M005 from 31 January")
            << "M005" << QDate(2009, 1, 31)
            << QStringList{"2009-01-31", "2009-02-28", "2009-03-31", "2009-04-30", "2009-05-31"} << true
            << "M005";
        QTest::newRow("Y003 from 29 February")
            << "Y003" << QDate(2008, 2, 29) << QStringList{"2008-02-29", "2009-02-28", "2010-02-28"} << true
            << "Y003";
        // The same rule for years: the shortened 28 February does not carry over, and 2012 has the
        // 29th again.
        QTest::newRow("Y005 from 29 February: back on the 29th in a leap year")
            << "Y005" << QDate(2008, 2, 29)
            << QStringList{"2008-02-29", "2009-02-28", "2010-02-28", "2011-02-28", "2012-02-29"} << true
            << "Y005";
        // A blank first character means once. There is one row without a group, and the type is
        // stored as given, digits included.
        QTest::newRow("once, whatever its digits")
            << " 030" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << false << " 030";
        QTest::newRow("start-up, whatever its digits")
            << "A005" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << false << "A005";
        // An empty type is replaced by X but still gets a group, unlike the once and start-up
        // kinds.
        QTest::newRow("empty type becomes X")
            << "" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << true << "X";
        QTest::newRow("blank type becomes X")
            << "   " << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << true << "X";
        QTest::newRow("count not a number")
            << "Dxyz" << QDate(2009, 3, 10) << QStringList{"2009-03-10"} << true << "Dxyz";
        // The count is obeyed although the kind has no step, so two rows share the same day.
        QTest::newRow("unknown kind keeps the start day")
            << "Q002" << QDate(2009, 3, 10) << QStringList{"2009-03-10", "2009-03-10"} << true << "Q002";
        QTest::newRow("lower-case kind steps too")
            << "d002" << QDate(2009, 12, 31) << QStringList{"2009-12-31", "2010-01-01"} << true << "d002";
    }
    void series() {
        QFETCH(QString, type);
        QFETCH(QDate, start);
        QFETCH(QStringList, days);
        QFETCH(bool, grouped);
        QFETCH(QString, storedType);
        TestServices services;
        QVERIFY(services.OpenDatabase());

        // The 45 seconds must not reach the table; the loop below expects 14:30.
        const QString first = AddRemind(type, start, QTime(14, 30, 45));
        QCOMPARE(first.size(), 17);
        const QList<Row> rows = RowsOf(first);
        QCOMPARE(Days(rows), days);
        // Counts the whole table, so a row written outside the group would show up here.
        QCOMPARE(RowCount(), days.size());
        QSet<QString> ids;
        for (const Row& r : rows) {
            // Every row of a series, the first included, carries the identifier of the first row
            // as its group.
            QCOMPARE(r.group, grouped ? first : QString());
            QCOMPARE(r.type, storedType);
            QCOMPARE(r.time, QStringLiteral("14:30")); // to the minute
            ids.insert(r.id);
        }
        // The set drops duplicates, so equal sizes prove that all identifiers differ.
        QCOMPARE(ids.size(), rows.size());
        QVERIFY(ids.contains(first));
    }

    void seriesOf500IsWrittenWhole() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString first = AddRemind(QStringLiteral("D500"), QDate(2009, 1, 1));
        QVERIFY(!first.isEmpty());
        QCOMPARE(RowsOf(first).size(), 500);
        // The last day is the start plus 499, as the start day is the first of the 500 rows; here
        // that is 15 May 2010.
        QCOMPARE(RowsOf(first).last().date, QDate(2009, 1, 1).addDays(499).toString(Qt::ISODate));
    }

    // A series is written as a whole or not at all. One unrelated row is stored beforehand, so
    // that a rollback reaching too far would be noticed too.
    void failedSeriesLeavesNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(
            Execute(QStringLiteral("insert into tRemind (RemindID, RemindType, RemindTime, RemindDate, "
                                   "IsShowForm, FormType, WorkType, IsTask, pcSound) "
                                   "values ('20090101080000001', ' 000', '08:00', '2009-01-01', 0, 1, 0, 0, "
                                   "'0')")) == 1);
        // The third row's insert fails (as on a full disk): the series stops part-way.
        QVERIFY(Execute(QStringLiteral(
                    "create temp trigger third_row_fails before insert on tRemind "
                    "when new.RemindDate = '2009-03-17' begin select raise(abort, 'disk full'); "
                    "end")) >= 0);
        // The rows for 15 and 16 March go in before the trigger stops the one for the 17th. Those
        // two must be taken back, and the count of 1 below is the unrelated row.
        QString error;
        const QString first = clsRemind().Add(QStringLiteral("D005"), QTime(9, 0), QDate(2009, 3, 15), 1, 1,
                                              QStringLiteral("x"), 0, QString(), QString(), 0,
                                              QStringLiteral("0"), 0, QString(), &error);
        QVERIFY(first.isEmpty());
        // The database's own message is passed on to the caller unchanged.
        QCOMPARE(error, QStringLiteral("disk full"));
        QCOMPARE(RowCount(), 1);
        QVERIFY(Execute(QStringLiteral("drop trigger third_row_fails")) >= 0);
    }

    // A default QTime or QDate is invalid. Such a reminder is refused before anything is written,
    // and the caller sees an empty identifier.
    void invalidTimeOrDayIsRefused() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15), QTime()).isEmpty());
        QVERIFY(AddRemind(QStringLiteral(" 000"), QDate(), QTime(9, 0)).isEmpty());
        QCOMPARE(RowCount(), 0);
    }

    // Texts that would break a statement put together by hand, or be changed by escaping or by a
    // length limit.
    void textsComeBackUnchanged_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("apostrophe") << "Tom's 'quoted' text";
        QTest::newRow("double quotes") << "say \"hi\"";
        QTest::newRow("percent and underscore") << "100% _done_";
        QTest::newRow("backslashes") << "C:\\path\\to\\file \\' \\\\";
        QTest::newRow("SQL fragment") << "x'); drop table tRemind; --";
        QTest::newRow("Chinese") << "下午三点开会";
        QTest::newRow("10000 characters") << QString(10000, QLatin1Char('q')) + QStringLiteral("'end");
        QTest::newRow("line breaks") << "line one\r\nline two";
    }
    void textsComeBackUnchanged() {
        QFETCH(QString, text);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The same text goes into four columns at once, so each of them is tested with every
        // awkward value.
        const QString id =
            clsRemind().Add(QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 15), 1, 1, text, 2,
                            QStringLiteral("File:") + text, text, 0, QStringLiteral("1"), 0, text);
        QVERIFY(!id.isEmpty());
        const std::optional<cReminds> got = clsRemind().GetByID(id);
        QVERIFY(got.has_value());
        QCOMPARE(got->Count(), 1);
        const cRemindRef r = got->Item(1);
        QCOMPARE(r->RemindText, text);
        QCOMPARE(r->WorkText, QStringLiteral("File:") + text);
        QCOMPARE(r->SoundFile, text);
        QCOMPARE(r->RemindAssort, text);
        // A query over the table still has to work afterwards, which it would not if the SQL
        // fragment had been run.
        QVERIFY(clsRemind().GetTheseRemind(QDate(2009, 3, 15), PeriodKind::Day).has_value());
    }

    void loaderReadsEveryColumn() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Show-form, form type and work type get the different values 1, 3 and 4, so two columns
        // swapped in the loader would be noticed.
        const QString id =
            clsRemind().Add(QStringLiteral("W002"), QTime(7, 5), QDate(2009, 3, 15), 1, 3,
                            QStringLiteral("text"), 4, QStringLiteral("Http:example.org"),
                            QStringLiteral("/m/a.wav"), 0, QStringLiteral("1"), 0, QStringLiteral("家庭"));
        const std::optional<cReminds> got = clsRemind().GetByID(id);
        QVERIFY(got.has_value());
        const cRemindRef r = got->Item(RemindKey(id)); // filed under "K" and the identifier
        QCOMPARE(r->RemindID, id);
        QCOMPARE(r->GroupID, id);
        QCOMPARE(r->RemindType, QStringLiteral("W002"));
        QCOMPARE(r->RemindTime, cMoment::TimeOfDay(QTime(7, 5)));
        // A moment can hold a time, a day or both. The time column must not bring a day with it,
        // nor the date column a time, or comparisons with plain values would fail.
        QVERIFY(!r->RemindTime.HasDay());
        QCOMPARE(r->RemindDate, cMoment::Day(QDate(2009, 3, 15)));
        QVERIFY(!r->RemindDate.HasTime());
        QCOMPARE(r->IsShowForm, qint16(1));
        QCOMPARE(r->FormType, qint16(3));
        QCOMPARE(r->WorkType, qint16(4));
        QCOMPARE(r->WorkText, QStringLiteral("Http:example.org"));
        QCOMPARE(r->SoundFile, QStringLiteral("/m/a.wav"));
        QCOMPARE(r->IsTask, qint16(0));
        // Passed in as text and read back as a number.
        QCOMPARE(r->pcSound, qint16(1));
        QCOMPARE(r->RemindAssort, QStringLiteral("家庭"));
        QCOMPARE(r->IsDoRemind, qint16(0)); // the column's default
        QCOMPARE(r->IsNowShow, qint16(0));
        // An unknown identifier is not an error: there is a list, and it is empty.
        QCOMPARE(clsRemind().GetByID(QStringLiteral("nope"))->Count(), 0);
    }

    void unreadableRowIsSkippedAndNamed_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // A QVariant built from a type alone is null, and binding it stores SQL NULL.
        QTest::newRow("IsShowForm null") << "IsShowForm" << QVariant(QMetaType::fromType<int>());
        QTest::newRow("FormType null") << "FormType" << QVariant(QMetaType::fromType<int>());
        QTest::newRow("IsDoRemind null") << "IsDoRemind" << QVariant(QMetaType::fromType<int>());
        QTest::newRow("IsTask null") << "IsTask" << QVariant(QMetaType::fromType<int>());
        QTest::newRow("WorkType null") << "WorkType" << QVariant(QMetaType::fromType<int>());
        // Empty text is a different case from NULL and is refused as well, not read as 0.
        QTest::newRow("WorkType empty") << "WorkType" << QVariant(QString(""));
        QTest::newRow("pcSound empty") << "pcSound" << QVariant(QString(""));
        QTest::newRow("pcSound not a number") << "pcSound" << QVariant(QString("yes"));
        // The record fields are 16 bits wide with a largest value of 32767. 70000 must not be cut
        // down to some other number; the same goes for 40000 given as text.
        QTest::newRow("FormType too large") << "FormType" << QVariant(70000);
        QTest::newRow("pcSound too large as text") << "pcSound" << QVariant(QString("40000"));
        QTest::newRow("WorkType a sign alone") << "WorkType" << QVariant(QString("-"));
        QTest::newRow("IsTask too many digits") << "IsTask" << QVariant(QString("1234567"));
        // Full-width digits are digits to Unicode but not to the reader, which expects the plain
        // ones.
        QTest::newRow("RemindTime wide digits") << "RemindTime" << QVariant(QString("０９:００"));
        QTest::newRow("RemindDate too long") << "RemindDate" << QVariant(QString("2009-03-15").repeated(4));
        QTest::newRow("RemindTime null") << "RemindTime" << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("RemindTime garbage") << "RemindTime" << QVariant(QString("noon"));
        // It starts with a valid day, so a reader that ignored the rest would accept it.
        QTest::newRow("RemindDate garbage") << "RemindDate" << QVariant(QString("2009-03-15 noon"));
    }
    void unreadableRowIsSkippedAndNamed() {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The bad row is placed between two good ones by its time. The result then shows that
        // reading goes on after it and does not merely stop without an error.
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15), QTime(8, 0), QStringLiteral("good"));
        const QString bad =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15), QTime(9, 0), QStringLiteral("bad"));
        // A column name cannot be bound as a parameter and is put into the text; the value and the
        // identifier are bound.
        QCOMPARE(
            Execute(QStringLiteral("update tRemind set %1 = ? where RemindID = ?").arg(column), {value, bad}),
            1);

        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15), QTime(10, 0), QStringLiteral("also good"));

        QString error;
        QStringList skipped;
        const std::optional<cReminds> day =
            clsRemind().GetTheseRemind(QDate(2009, 3, 15), PeriodKind::Day, &error, &skipped);
        QVERIFY(day.has_value());
        QCOMPARE(Ids(*day), (QStringList{"good", "also good"}));
        // Skipped rows are reported in their own list. The error text stays for queries that fail
        // as a whole.
        QVERIFY(error.isEmpty());
        QCOMPARE(skipped.size(), 1);
        // The message must name both the row and the column, or nobody could find the value to
        // repair.
        QVERIFY2(skipped.first().contains(bad) && skipped.first().contains(column),
                 qPrintable(skipped.first()));

        // Emptied so that the count of 1 below belongs to this call alone.
        skipped.clear();
        const std::optional<cReminds> byId = clsRemind().GetByID(bad, nullptr, &skipped);
        QVERIFY(byId.has_value());
        QCOMPARE(byId->Count(), 0);
        QCOMPARE(skipped.size(), 1);
        // Skipping also works without a list to name them in, and the row stays as it was.
        QCOMPARE(clsRemind().GetTheseRemind(QDate(2009, 3, 15), PeriodKind::Month)->Count(), 2);
        // Reads the column past the loader to show that skipping did not repair, change or delete
        // the row.
        const std::optional<RecordSet> stored =
            Select(QStringLiteral("select %1 from tRemind where RemindID = ?").arg(column), {bad});
        QVERIFY(stored && stored->RecordCount() == 1);
        // NULL is compared on its own, because as text it could not be told from an empty string.
        QCOMPARE(stored->rows.first().value(0).isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(stored->rows.first().value(0).toString(), value.toString());
        // The store reports through its arguments and does not open a message box; that is left to
        // the callers.
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    // Values need not have the exact form that Add writes. Blanks around a number or time, leading
    // zeros, a sign and a date without zero padding are accepted, up to the 16-bit limit of 32767.
    void numbersInTextFormAreRead() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15));
        QCOMPARE(Execute(QStringLiteral("update tRemind set WorkType = '3', pcSound = ' 0 ', FormType = 2.5, "
                                        "IsShowForm = '007', IsTask = '-2', IsDoRemind = '32767', "
                                        "RemindTime = ' 9:05 ', RemindDate = '2009-3-15' where RemindID = ?"),
                         {id}),
                 1);
        const std::optional<cReminds> got = clsRemind().GetByID(id);
        QVERIFY(got.has_value());
        QCOMPARE(got->Item(1)->WorkType, qint16(3));
        QCOMPARE(got->Item(1)->pcSound, qint16(0));
        QCOMPARE(got->Item(1)->FormType, qint16(2)); // half to even
        QCOMPARE(got->Item(1)->IsShowForm, qint16(7));
        QCOMPARE(got->Item(1)->IsTask, qint16(-2));
        QCOMPARE(got->Item(1)->IsDoRemind, qint16(32767));
        QCOMPARE(got->Item(1)->RemindTime, cMoment::TimeOfDay(QTime(9, 5)));
        QCOMPARE(got->Item(1)->RemindDate, cMoment::Day(QDate(2009, 3, 15)));
    }

    void updateOneRowVersusTheSeries() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString first =
            AddRemind(QStringLiteral("D003"), QDate(2009, 3, 10), QTime(9, 0), QStringLiteral("old"));
        const QList<Row> before = RowsOf(first);
        QCOMPARE(before.size(), 3);
        // Marks the middle row as done, so that the update of the whole series has a state it
        // could wrongly reset.
        QVERIFY(SetIsDoRemindOn(before[1].id));

        // The whole series: every row takes the new values and keeps its own day and IsDoRemind.
        QVERIFY(clsRemind().Update(before[1].id, QStringLiteral("D005"), QTime(10, 15, 30), QDate(2010, 1, 1),
                                   0, 3, QStringLiteral("new"), 1, QStringLiteral("Mail:x@y"),
                                   QStringLiteral("s.wav"), 1, QStringLiteral("0"), 0, QStringLiteral("家庭"),
                                   first, true));
        const QList<Row> series = RowsOf(first);
        // The day passed in, 1 January 2010, is ignored for a whole series; otherwise all three
        // rows would fall on one date. The new type D005 does not add rows either.
        QCOMPARE(Days(series), Days(before));
        for (const Row& r : series) {
            QCOMPARE(r.type, QStringLiteral("D005"));
            QCOMPARE(r.time, QStringLiteral("10:15"));
        }
        const std::optional<cReminds> middle = clsRemind().GetByID(before[1].id);
        QCOMPARE(middle->Item(1)->RemindText, QStringLiteral("new"));
        // Still 1 from before the update, while the text and work text beside it are the new ones.
        QCOMPARE(middle->Item(1)->IsDoRemind, qint16(1));
        QCOMPARE(middle->Item(1)->WorkText, QStringLiteral("Mail:x@y"));

        // One row: only it changes, and it moves to the given day.
        QVERIFY(clsRemind().Update(before[2].id, QString(), QTime(11, 0), QDate(2009, 4, 1), 1, 1,
                                   QStringLiteral("moved"), 0, QString(), QString(), 0, QStringLiteral("1"),
                                   0, QString(), first, false));
        const QList<Row> after = RowsOf(first);
        // The third row moved from 12 March to 1 April. It is still found through the group, so
        // changing one row does not take it out of its series.
        QCOMPARE(Days(after), (QStringList{"2009-03-10", "2009-03-11", "2009-04-01"}));
        QCOMPARE(after[2].type, QStringLiteral("X")); // blank type stored as X
        QCOMPARE(after[2].time, QStringLiteral("11:00"));
        // The first row keeps the text of the series update, which shows that the single update
        // did not spread.
        QCOMPARE(clsRemind().GetByID(before[0].id)->Item(1)->RemindText, QStringLiteral("new"));
        QCOMPARE(clsRemind().GetByID(before[2].id)->Item(1)->RemindText, QStringLiteral("moved"));
    }

    // Once and start-up reminders have an empty group. If the whole-series flag were followed with
    // that, the update would match both rows below, so it must fall back to the identifier.
    void wholeSeriesUpdateWithoutGroupTouchesOneRow() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString a =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 10), QTime(9, 0), QStringLiteral("a"));
        const QString b =
            AddRemind(QStringLiteral("A001"), QDate(2009, 3, 10), QTime(9, 0), QStringLiteral("b"));
        QVERIFY(clsRemind().Update(a, QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 12), 1, 1,
                                   QStringLiteral("a2"), 0, QString(), QString(), 0, QStringLiteral("0"), 0,
                                   QString(), QString(), true));
        QCOMPARE(clsRemind().GetByID(a)->Item(1)->RemindText, QStringLiteral("a2"));
        // This row also has an empty group and would have the text a2 if the group had been used.
        QCOMPARE(clsRemind().GetByID(b)->Item(1)->RemindText, QStringLiteral("b"));
    }

    void deleting() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString first = AddRemind(QStringLiteral("D005"), QDate(2009, 3, 10));
        const QString other = AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 10));
        // No matching row gives false for both kinds of deletion.
        QVERIFY(!clsRemind().Del(QStringLiteral("missing")));
        QVERIFY(!clsRemind().DelGroupID(QStringLiteral("missing")));
        QVERIFY(!clsRemind().DelGroupID(QString())); // would reach every once and start-up reminder
        // Five rows of the series and the single one: the three refused calls removed nothing.
        QCOMPARE(RowCount(), 6);

        // With a day given, rows from that day on go, the day itself included. Of 10 to 14 March,
        // the 10th and 11th remain.
        QVERIFY(clsRemind().DelGroupID(first, QDate(2009, 3, 12)));
        QCOMPARE(Days(RowsOf(first)), (QStringList{"2009-03-10", "2009-03-11"}));
        // Deletes the row whose identifier serves as the group. The other row keeps that group
        // value and can still be found and deleted by it.
        QVERIFY(clsRemind().Del(first));
        QCOMPARE(RowsOf(first).size(), 1);
        QVERIFY(clsRemind().DelGroupID(first));
        QCOMPARE(RowsOf(first).size(), 0);
        // The single reminder on the same day is untouched by the deletion of the group.
        QCOMPARE(RowCount(), 1);
        QVERIFY(clsRemind().Del(other));
        QCOMPARE(RowCount(), 0);
    }

    void setIsDoRemind() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 10));
        // All three states are written in turn, ending with 0, so a state can also be taken back.
        for (const qint16 state : {qint16(1), qint16(-1), qint16(0)}) {
            QVERIFY(clsRemind().SetIsDoRemind(id, state));
            QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, state);
        }
        // Unlike a deletion, this reports success when no row matches; false means that the
        // statement could not run, as after closing the database.
        QVERIFY(clsRemind().SetIsDoRemind(QStringLiteral("missing"), 1)); // the statement ran
        CloseDatabase();
        QVERIFY(!clsRemind().SetIsDoRemind(id, 1));
    }

    // Periods 1, 2 and 3 are day, week and month. Ordinary rows count by their date, start-up rows
    // appear for any date, and until rows appear while their day is not before the day asked. The
    // order is by time of day.
    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("expected");
        // Rows (text = what they are), see the test body.
        QTest::newRow("day") << 1 << QDate(2009, 3, 18)
                             << QStringList{"startup-old", "wed", "until-same", "until-later", "startup-tv1"};
        // 18 March 2009 is a Wednesday, so its week runs from the 15th to the 21st. The rows of
        // the 14th and 22nd lie just outside.
        QTest::newRow("week, Wednesday: Sunday to Saturday")
            << 2 << QDate(2009, 3, 18)
            << QStringList{"startup-old", "sun", "wed", "sat", "until-same", "until-later", "startup-tv1"};
        QTest::newRow("week, asked on the Sunday")
            << 2 << QDate(2009, 3, 15)
            << QStringList{"startup-old",  "sun",        "wed",         "sat",
                           "until-before", "until-same", "until-later", "startup-tv1"};
        // The week is the same, but the day asked is now the 21st. The until row of the 18th has
        // therefore run out, although the 18th lies within the week.
        QTest::newRow("week, asked on the Saturday")
            << 2 << QDate(2009, 3, 21)
            << QStringList{"startup-old", "sun", "wed", "sat", "until-later", "startup-tv1"};
        // The month runs from 1 to 31 March, so the rows of 28 February and 1 April stay out.
        QTest::newRow("month") << 3 << QDate(2009, 3, 18)
                               << QStringList{"startup-old", "mar1",        "sat-before",  "sun",
                                              "wed",         "sat",         "sun-after",   "mar31",
                                              "until-same",  "until-later", "startup-tv1", "nulltv"};
    }
    void periods() {
        QFETCH(int, period);
        QFETCH(QDate, day);
        QFETCH(QStringList, expected);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The times order the result.
        AddRemind(QStringLiteral("A001"), QDate(2001, 1, 1), QTime(6, 0), QStringLiteral("startup-old"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 1), QTime(7, 0), QStringLiteral("mar1"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 2, 28), QTime(7, 1), QStringLiteral("feb28"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 14), QTime(7, 2), QStringLiteral("sat-before"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 15), QTime(8, 0), QStringLiteral("sun"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(9, 0), QStringLiteral("wed"));
        // TypeValue 1 keeps an ordinary row out of every list, so this text appears in none of the
        // expected results.
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(9, 1), QStringLiteral("todo-wed"), 1);
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 21), QTime(10, 0), QStringLiteral("sat"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 22), QTime(10, 1), QStringLiteral("sun-after"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 31), QTime(11, 0), QStringLiteral("mar31"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 4, 1), QTime(11, 1), QStringLiteral("apr1"));
        // Same day and month a year later: a comparison that left out the year would let it in.
        AddRemind(QStringLiteral(" 000"), QDate(2010, 3, 18), QTime(11, 2), QStringLiteral("next-year"));
        // Rows of type exactly "D" last until their day; nothing writes them, so they are put in directly.
        for (const auto& [date, time, text] : {std::tuple{"2009-03-17", "12:00", "until-before"},
                                               std::tuple{"2009-03-18", "12:01", "until-same"},
                                               std::tuple{"2009-04-30", "12:02", "until-later"}}) {
            // The bound values follow the order of the columns: identifier, time, date, text.
            // TypeValue is 1 here, which does not hide an until row as it hides an ordinary one.
            QCOMPARE(Execute(QStringLiteral(
                                 "insert into tRemind (RemindID, GroupID, RemindType, RemindTime, "
                                 "RemindDate, IsShowForm, FormType, RemindText, WorkType, IsTask, "
                                 "pcSound, TypeValue) values (?, '', 'D', ?, ?, 1, 1, ?, 0, 0, '0', 1)"),
                             {GetNewID(), QString::fromLatin1(time), QString::fromLatin1(date),
                              QString::fromLatin1(text)}),
                     1);
        }
        // Until-dated rows are returned for the day asked, so the week asked on the Sunday shows the one of
        // the 17th too.
        AddRemind(QStringLiteral("A001"), QDate(2009, 3, 18), QTime(13, 0), QStringLiteral("startup-tv1"), 1);
        // An empty TypeValue counts as a reminder row.
        const QString nulltv =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 25), QTime(14, 0), QStringLiteral("nulltv"));
        QCOMPARE(Execute(QStringLiteral("update tRemind set TypeValue = null where RemindID = ?"), {nulltv}),
                 1);

        QString error;
        const std::optional<cReminds> got = clsRemind().GetTheseRemind(day, PeriodKind(period), &error);
        QVERIFY2(got.has_value(), qPrintable(error));
        // Compares the order as well as the contents; the times above were chosen to make it
        // unambiguous.
        QCOMPARE(Ids(*got), expected);
    }

    void periodOutOfRangeFails_data() {
        QTest::addColumn<int>("period");
        QTest::newRow("0") << 0;
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }
    // The cast lets a number through that names no period. It must end in an error with a text,
    // and not fall back to one of the real periods.
    void periodOutOfRangeFails() {
        QFETCH(int, period);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18));
        QString error;
        QVERIFY(!clsRemind().GetTheseRemind(QDate(2009, 3, 18), PeriodKind(period), &error).has_value());
        QVERIFY(!error.isEmpty());
    }

    void missedAtTheMinuteBoundary() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The last second of the minute 10:30. A reminder for 10:30 is not missed while its minute
        // is still running, but one for 10:29 is.
        const QDateTime now(QDate(2009, 3, 18), QTime(10, 30, 59));
        QVERIFY(!GetMissedReminds(now).has_value()); // none, not an empty list

        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(10, 29), QStringLiteral("10:29"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(10, 30), QStringLiteral("10:30"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 17), QTime(23, 59), QStringLiteral("yesterday"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 19), QTime(0, 0), QStringLiteral("tomorrow"));
        const QString done =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 17), QTime(8, 0), QStringLiteral("done"));
        const QString acked =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 17), QTime(8, 0), QStringLiteral("acked"));
        // Both 1 and -1 take a row out of the missed list; the rows left at 0 remain candidates.
        QVERIFY(clsRemind().SetIsDoRemind(done, 1));
        QVERIFY(clsRemind().SetIsDoRemind(acked, -1));
        // No filter on kind or TypeValue: past series rows count one by one, and so do start-up and to-do
        // rows.
        AddRemind(QStringLiteral("D003"), QDate(2009, 3, 16), QTime(23, 0), QStringLiteral("series"));
        AddRemind(QStringLiteral("A001"), QDate(2009, 3, 1), QTime(23, 0), QStringLiteral("startup"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 1), QTime(23, 0), QStringLiteral("todo"), 1);

        const std::optional<cReminds> missed = GetMissedReminds(now);
        QVERIFY(missed.has_value());
        // Sorted because several rows share a date or time; this test is about which rows are
        // missed, not about their order.
        QStringList texts = Ids(*missed);
        texts.sort();
        // The series has rows at 23:00 on the 16th, 17th and 18th. Two of them are past, so its
        // text appears twice.
        QCOMPARE(texts, (QStringList{"10:29", "series", "series", "startup", "todo", "yesterday"}));

        // One minute later the 10:30 row is missed as well.
        const std::optional<cReminds> later = clsRemind().GetNoRemind(now.addSecs(1));
        // One second turns 10:30:59 into 10:31:00, and the minute of the reminder is over.
        QVERIFY(Ids(*later).contains(QStringLiteral("10:30")));
    }

    // The clock never shows 02:30 on this night. Stored times are compared as clock readings, so
    // 02:30 lies before 03:00 and the reminder is listed as missed instead of being lost.
    void missedOnTheNightTheClocksGoForward() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QTimeZone berlin("Europe/Berlin");
        // Without time zone data on the machine the rest of the test would mean nothing.
        QVERIFY(berlin.isValid());
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 29), QTime(2, 30), QStringLiteral("02:30"));
        // 02:00 becomes 03:00; the first minute after the change.
        const QDateTime after(QDate(2009, 3, 29), QTime(3, 0), berlin);
        // Confirms the setting: 03:00 with summer time is 01:00 UTC, the moment of the change
        // itself.
        QCOMPARE(after.toUTC(), QDateTime(QDate(2009, 3, 29), QTime(1, 0), Qt::UTC));
        const std::optional<cReminds> missed = GetMissedReminds(after);
        QVERIFY(missed.has_value());
        QCOMPARE(Ids(*missed), QStringList{"02:30"});
    }

    void startupLoadsTodaysReminds() {
        TestServices services;
        // Start-up takes today from this clock, so the rows below are tied to 18 March and not to
        // the day of the test run.
        services.clock.now = QDateTime(QDate(2009, 3, 18), QTime(8, 0));
        QVERIFY(services.OpenDatabase());
        // Stored in the opposite order to their times, so the expected a, b shows that the list is
        // sorted.
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(9, 0), QStringLiteral("b"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(7, 0), QStringLiteral("a"));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 19), QTime(7, 0), QStringLiteral("tomorrow"));
        // Closed so that start-up has to open the database by itself, and the global list is
        // cleared so that its contents can come only from there.
        CloseDatabase();
        ClearTodayReminds();
        QVERIFY(RunStartup());
        QCOMPARE(Ids(gReminds), (QStringList{"a", "b"}));
        // Records are filed under the key made from their identifier, which is how a reload
        // recognises the ones it already has.
        QVERIFY(gReminds.Contains(RemindKey(gReminds.Item(1)->RemindID)));

        // A reload keeps the records it already holds, and what was done to them (test_todayreminds).
        const cRemindRef old = gReminds.Item(1);
        // A mark set on the record in memory. If the reload built new records, it would be lost
        // and the pointers compared below would differ.
        old->IsNowShow = -1;
        QVERIFY(LoadTodayReminds());
        QCOMPARE(gReminds.Item(1), old);
        QCOMPARE(gReminds.Item(1)->IsNowShow, qint16(-1));
        // Leaves the global list empty for the tests that follow.
        ClearTodayReminds();
    }

    void missedListSkipsUnreadableRows() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 14), QTime(7, 0), QStringLiteral("yesterday"));
        const QString bad =
            AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 14), QTime(8, 0), QStringLiteral("bad"));
        // Text without a number in a number column; the database stores it, and the loader has to
        // turn it down.
        QCOMPARE(Execute(QStringLiteral("update tRemind set FormType = 'abc' where RemindID = ?"), {bad}), 1);
        QStringList skipped;
        const std::optional<cReminds> missed =
            GetMissedReminds(QDateTime(QDate(2009, 3, 15), QTime(9, 0)), &skipped);
        QVERIFY(missed.has_value());
        // One unreadable row must not hide the other missed reminders.
        QCOMPARE(Ids(*missed), QStringList{"yesterday"});
        QCOMPARE(skipped.size(), 1);
        QVERIFY(skipped.first().contains(bad));
    }

    // A damaged row of today is reported and does not stop the program: one message names the
    // column and the row, the window is loaded, and the remaining reminders are in the list.
    void startupGoesOnPastAnUnreadableRowOfToday() {
        TestServices services;
        services.clock.now = QDateTime(QDate(2009, 3, 18), QTime(8, 0));
        QVERIFY(services.OpenDatabase());
        const QString id = AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18));
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18), QTime(10, 0), QStringLiteral("readable"));
        QCOMPARE(Execute(QStringLiteral("update tRemind set IsTask = null where RemindID = ?"), {id}), 1);
        CloseDatabase();
        QVERIFY(RunStartup());
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QStringLiteral("IsTask")));
        QVERIFY(services.messageBox.shown.first().contains(id));
        // The exit call would be the sign that start-up had treated the row as a fatal error.
        QVERIFY(!services.host.calls.contains(QStringLiteral("ExitProcess(0)")));
        QVERIFY(services.host.calls.contains(QStringLiteral("LoadHostWindow")));
        QCOMPARE(Ids(gReminds), QStringList{"readable"});
        ClearTodayReminds();
    }

    void failedReloadKeepsTheList() {
        TestServices services;
        services.clock.now = QDateTime(QDate(2009, 3, 18), QTime(8, 0));
        QVERIFY(services.OpenDatabase());
        AddRemind(QStringLiteral(" 000"), QDate(2009, 3, 18));
        // Fills the list first, because the test needs something that a failed reload could
        // destroy.
        QVERIFY(LoadTodayReminds());
        QCOMPARE(gReminds.Count(), 1);
        // Without its table the query fails as a whole, which is different from a day without
        // reminders. The latter would rightly empty the list.
        QVERIFY(Execute(QStringLiteral("drop table tRemind")) >= 0);
        QString error;
        QVERIFY(!LoadTodayReminds(&error));
        QVERIFY(!error.isEmpty());
        // The record loaded before is still there, so today's reminders keep working from memory
        // after a failed reload.
        QCOMPARE(gReminds.Count(), 1);
        ClearTodayReminds();
    }

    // Two long series in one second need more than 999 identifiers in that second.
    void twoLongSeriesInOneSecond() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QString error;
        // The error text is passed in here, and AddRemind is not used, so that a failure prints
        // the reason.
        const QString first = clsRemind().Add(QStringLiteral("D600"), QTime(9, 0), QDate(2009, 3, 15), 1, 1,
                                              QStringLiteral("a"), 0, QString(), QString(), 0,
                                              QStringLiteral("0"), 0, QString(), &error);
        QVERIFY2(!first.isEmpty(), qPrintable(error));
        const QString second = clsRemind().Add(QStringLiteral("D600"), QTime(9, 0), QDate(2009, 3, 15), 1, 1,
                                               QStringLiteral("b"), 0, QString(), QString(), 0,
                                               QStringLiteral("0"), 0, QString(), &error);
        QVERIFY2(!second.isEmpty(), qPrintable(error));
        // Both series are complete: 600 rows each, with none lost or refused because its
        // identifier was already taken.
        QCOMPARE(RowCount(), 1200);
    }

private:
    // Marks one reminder as done, the state that the update test expects to find again.
    static bool SetIsDoRemindOn(const QString& id) { return clsRemind().SetIsDoRemind(id, 1); }
};

QTEST_GUILESS_MAIN(TestRemindStore)
#include "test_remind_store.moc"
