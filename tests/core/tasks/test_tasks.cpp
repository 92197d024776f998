/*
 * Checks how tasks are stored, read back, changed and deleted through cTaskManager, and how the
 * week, month and year lists choose them. Tests that use the store make a TestServices and open
 * the database first, then add tasks and compare the identifiers that come back. Others break the
 * store on purpose, by closing the database, dropping the table or spoiling a row, to pin down
 * what callers get on failure. The last tests need no database: they cover the labels and the
 * cTasks collection, which hands out shared records.
 */
#include "Fakes.h"

#include "store/Database.h"
#include "tasks/TaskManager.h"

#include <QtTest>

#include <ctime>

namespace {
// Leaves TaskID and DoState at their defaults. Add returns the identifier, so a test that calls
// Update must put it into the task itself.
cTask MakeTask(qint16 type, const QDateTime& time, const QString& name = QStringLiteral("目标")) {
    cTask task;
    task.TaskType = type;
    task.TaskTime = time;
    task.TaskValue = 1;
    task.TaskName = name;
    task.TaskContent = QStringLiteral("remark");
    task.TaskPrament = QStringLiteral("工作");
    return task;
}

// Gives local time. The default of noon keeps a task well away from midnight, so only tests that
// pass an hour touch the edge of a day.
QDateTime At(int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Keeps the order of the list, so a comparison fails on a wrong order and on an extra task as well
// as on a missing one.
QStringList Ids(const cTasks& tasks) {
    QStringList ids;
    for (const cTasks::Ptr& task : tasks)
        ids.append(task->TaskID);
    return ids;
}
} // namespace

class TestTasks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addStoresEveryFieldAndStartsOpen() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTask task = MakeTask(kMonthTask, At(2009, 3, 15, 14, 30), QStringLiteral("it's 'quoted'"));
        task.TaskValue = 3;
        // The percent sign, underscore and backslash, and the 10000 letters after them, show that
        // text is neither treated as a pattern, nor escaped, nor cut short.
        task.TaskContent = QStringLiteral("50% _done_ \\ ") + QString(10000, QLatin1Char('x'));
        task.TaskPrament = QStringLiteral("O'Neil");
        task.DoState = 1; // not written: a new task is open
        const QString id = cTaskManager().Add(task);
        // The same length as the made-up identifiers that stand for missing tasks further down.
        QCOMPARE(id.size(), 17);

        const cTasks found = cTaskManager().GetTask(cTaskCondition::ById(id));
        QCOMPARE(found.Count(), 1);
        const cTasks::Ptr read = found.Item(1);
        QCOMPARE(read->TaskID, id);
        QCOMPARE(read->TaskType, qint16(kMonthTask));
        QCOMPARE(read->TaskTime, task.TaskTime);
        QCOMPARE(read->TaskValue, qint16(3));
        QCOMPARE(read->TaskName, task.TaskName);
        QCOMPARE(read->TaskContent, task.TaskContent);
        QCOMPARE(read->TaskPrament, task.TaskPrament);
        QCOMPARE(read->DoState, qint16(0));
        // Reads the column directly, without the manager, to fix the stored form: local date and
        // time with seconds and no zone.
        QCOMPARE(NullToText(Select(QStringLiteral("select TaskTime from tTask"))->rows.first().value(0)),
                 QStringLiteral("2009-03-15 14:30:00"));
    }

    // With the database closed Add returns an empty text, so callers have to test the identifier
    // before they use it.
    void addFailsWithEmptyText() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        CloseDatabase();
        QCOMPARE(cTaskManager().Add(MakeTask(kYearTask, At(2009, 1, 1))), QString());
    }

    // A week task on Saturday 2009-03-21 (week Sunday 15 .. Saturday 21).
    void weekBoundaries_data() {
        // Each row stores one week task and asks for the week around another date. Together the
        // rows describe a range that starts on Sunday 00:00, which is included, and ends at the
        // next Sunday 00:00, which is not.
        QTest::addColumn<QDateTime>("taskTime");
        QTest::addColumn<QDate>("asked");
        QTest::addColumn<bool>("listed");
        const QDateTime saturday = At(2009, 3, 21);
        QTest::newRow("Saturday task, asked on its Sunday") << saturday << QDate(2009, 3, 15) << true;
        QTest::newRow("Saturday task, asked on Wednesday") << saturday << QDate(2009, 3, 18) << true;
        QTest::newRow("Saturday task, asked on itself") << saturday << QDate(2009, 3, 21) << true;
        QTest::newRow("Saturday task, asked on the next Sunday") << saturday << QDate(2009, 3, 22) << false;
        QTest::newRow("Saturday task, asked on the Saturday before")
            << saturday << QDate(2009, 3, 14) << false;
        QTest::newRow("Saturday 23:59 stays in its week")
            << At(2009, 3, 21, 23, 59) << QDate(2009, 3, 15) << true;
        // A range that ended at Saturday 23:59 would lose this task, though it would still pass
        // the row before.
        QTest::newRow("Saturday 23:59:59 stays in its week")
            << QDateTime(QDate(2009, 3, 21), QTime(23, 59, 59)) << QDate(2009, 3, 21) << true;
        QTest::newRow("Sunday 00:00 is the next week")
            << At(2009, 3, 22, 0, 0) << QDate(2009, 3, 21) << false;
        QTest::newRow("Sunday 00:00 belongs to its own week")
            << At(2009, 3, 22, 0, 0) << QDate(2009, 3, 28) << true;
        QTest::newRow("asked on a Sunday: that Sunday")
            << At(2009, 3, 15, 0, 0) << QDate(2009, 3, 15) << true;
        QTest::newRow("asked on a Sunday: the next Sunday")
            << At(2009, 3, 22, 0, 0) << QDate(2009, 3, 15) << false;
        QTest::newRow("asked on a Sunday: the Saturday before")
            << At(2009, 3, 14, 23, 59) << QDate(2009, 3, 15) << false;
        // 2 January 2009 is a Friday, and its week began on Sunday 28 December 2008, so the range
        // must not stop at the turn of the year.
        QTest::newRow("week across a year") << At(2009, 1, 2) << QDate(2008, 12, 28) << true;
    }
    void weekBoundaries() {
        QFETCH(QDateTime, taskTime);
        QFETCH(QDate, asked);
        QFETCH(bool, listed);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = cTaskManager().Add(MakeTask(kWeekTask, taskTime));
        QVERIFY(!id.isEmpty());
        const cTasks week = cTaskManager().GetTaskData(kWeekTask, asked);
        QCOMPARE(Ids(week), listed ? QStringList{id} : QStringList());
        // Guarded because Item(1) of an empty list gives a null pointer.
        if (listed)
            QCOMPARE(week.Item(1)->DoState, qint16(0));
    }

    void weekStartIsSunday_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("start");
        QTest::newRow("Sunday") << QDate(2009, 3, 15) << QDate(2009, 3, 15);
        QTest::newRow("Monday") << QDate(2009, 3, 16) << QDate(2009, 3, 15);
        QTest::newRow("Saturday") << QDate(2009, 3, 21) << QDate(2009, 3, 15);
        // 1 January 2010 is a Friday; going back five days gives Sunday 27 December 2009.
        QTest::newRow("New Year's Day") << QDate(2010, 1, 1) << QDate(2009, 12, 27);
    }
    void weekStartIsSunday() {
        QFETCH(QDate, date);
        QFETCH(QDate, start);
        QCOMPARE(WeekStart(date), start);
    }

    void monthAndYearLists() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        // This task and the next are one minute apart on either side of the month's end, so a
        // limit that is off by a minute puts one of them in the wrong list.
        const QString jan31 = store.Add(MakeTask(kMonthTask, At(2009, 1, 31, 23, 59)));
        const QString feb1 = store.Add(MakeTask(kMonthTask, At(2009, 2, 1, 0, 0)));
        const QString dec = store.Add(MakeTask(kMonthTask, At(2009, 12, 31)));
        const QString year = store.Add(MakeTask(kYearTask, At(2009, 6, 1)));
        const QString nextYear = store.Add(MakeTask(kYearTask, At(2010, 1, 1, 0, 0)));
        const QString weekTask = store.Add(MakeTask(kWeekTask, At(2009, 2, 3)));

        // Walks through all 28 days of the month: whichever day is asked, the list must be the
        // same.
        for (QDate day(2009, 2, 1); day.month() == 2; day = day.addDays(1))
            QCOMPARE(Ids(store.GetTaskData(kMonthTask, day)), QStringList{feb1});
        QCOMPARE(Ids(store.GetTaskData(kMonthTask, QDate(2009, 1, 1))), QStringList{jan31});
        QCOMPARE(Ids(store.GetTaskData(kMonthTask, QDate(2009, 12, 31))), QStringList{dec});
        // January of another year is empty, although a January task exists: the year counts as
        // well as the month.
        QCOMPARE(Ids(store.GetTaskData(kMonthTask, QDate(2008, 1, 15))), QStringList());

        for (QDate day(2009, 1, 1); day.year() == 2009; day = day.addDays(1)) {
            // Fails by hand so that the message names the day. The month and week tasks of 2009
            // must stay out too, as the list takes only the kind asked for.
            if (Ids(store.GetTaskData(kYearTask, day)) != QStringList{year})
                QFAIL(qPrintable(day.toString(Qt::ISODate)));
        }
        QCOMPARE(Ids(store.GetTaskData(kYearTask, QDate(2010, 12, 31))), QStringList{nextYear});
        // The time of day of the asked date does not matter.
        QCOMPARE(Ids(store.GetTaskData(kWeekTask, At(2009, 2, 7, 23, 59))), QStringList{weekTask});
        // An unknown kind and an invalid date each give an empty list, not the whole table.
        QCOMPARE(store.GetTaskData(7, QDate(2009, 2, 3)).Count(), 0);
        QCOMPARE(store.GetTaskData(kWeekTask, QDate()).Count(), 0);
    }

    void listsKeepTheOrderOfAdding() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        QStringList added;
        // Later identifiers with earlier clock times: the order is still that of adding.
        for (int i = 0; i < 5; ++i) {
            // The clock runs back from 14:30 to 14:26 while the task days run back from 20 to 16
            // March, all within one week. Sorting by task time would therefore reverse the
            // expected order.
            services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30)).addSecs(-60 * i);
            added.append(store.Add(MakeTask(kWeekTask, At(2009, 3, 20 - i))));
        }
        const cTasks week = store.GetTaskData(kWeekTask, QDate(2009, 3, 17));
        QCOMPARE(Ids(week), added);
        // Items are numbered from 1, so 5 is the last one, and both 0 and 6 give a null pointer.
        QCOMPARE(week.Item(5)->TaskID, added.last());
        QVERIFY(!week.Item(0));
        QVERIFY(!week.Item(6));
    }

    void updateRewritesFieldsAndKeepsDoState() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        const QString id = store.Add(MakeTask(kWeekTask, At(2009, 3, 16)));
        // Sets the state to 1 first, so that a kept state can be told from the 0 the edited task
        // carries.
        QVERIFY(store.ChangeState(id, 1));

        cTask edited = MakeTask(kMonthTask, At(2009, 4, 2), QStringLiteral("new 'name'"));
        edited.TaskID = id;
        edited.TaskValue = 2;
        edited.DoState = 0; // Update leaves DoState alone
        QCOMPARE(store.Update(edited), id);

        const cTasks found = store.GetTask(cTaskCondition::ById(id));
        QCOMPARE(found.Count(), 1);
        QCOMPARE(found.Item(1)->DoState, qint16(1));
        QCOMPARE(found.Item(1)->TaskName, QStringLiteral("new 'name'"));
        QCOMPARE(found.Item(1)->TaskType, qint16(kMonthTask));
        QCOMPARE(found.Item(1)->TaskValue, qint16(2));
        // The new kind and date move the task between lists: it appears for April, asked here on
        // the 30th, and is gone from its old week.
        QCOMPARE(Ids(store.GetTaskData(kMonthTask, QDate(2009, 4, 30))), QStringList{id});
        QCOMPARE(store.GetTaskData(kWeekTask, QDate(2009, 3, 16)).Count(), 0);
    }

    void updateOfAMissingTaskChangesNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        const QString id = store.Add(MakeTask(kYearTask, At(2009, 3, 16), QStringLiteral("kept")));
        cTask ghost = MakeTask(kYearTask, At(2009, 3, 16), QStringLiteral("ghost"));
        ghost.TaskID = QStringLiteral("20000101000000001");
        // Update returns the identifier even when no row has it, so the result says that the
        // statement ran, not that a task was changed.
        QCOMPARE(store.Update(ghost), ghost.TaskID);
        QCOMPARE(store.GetTaskData(kYearTask, QDate(2009, 1, 1)).Item(1)->TaskName, QStringLiteral("kept"));
        // A condition with nothing set selects every task; the count of 1 shows that the update
        // did not insert the unknown one.
        QCOMPARE(store.GetTask(cTaskCondition()).Count(), 1);
        QVERIFY(!id.isEmpty());
    }

    void delAndChangeStateOnMissingIdentifier() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        const QString id = store.Add(MakeTask(kWeekTask, At(2009, 3, 16)));
        const QString missing = QStringLiteral("20000101000000001");
        // Del and ChangeState answer differently for an unknown identifier: Del returns false
        // because nothing was removed, while ChangeState returns true as long as the statement
        // ran.
        QVERIFY(!store.Del(missing));
        QVERIFY(store.ChangeState(missing, 1));
        const cTasks all = store.GetTask(cTaskCondition());
        QCOMPARE(all.Count(), 1);
        // The existing task is still open, so the change did not spill over to a row with another
        // identifier.
        QCOMPARE(all.Item(1)->DoState, qint16(0));

        QVERIFY(store.Del(id));
        QVERIFY(!store.Del(id));
        QCOMPARE(store.GetTask(cTaskCondition()).Count(), 0);
    }

    void failuresGiveNeutralResults() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        // Added before the table is dropped, so the identifier is a real one and the failures
        // below come from the missing table.
        const QString id = store.Add(MakeTask(kWeekTask, At(2009, 3, 16)));
        QVERIFY(Execute(QStringLiteral("drop table tTask")) >= 0);
        cTask task = MakeTask(kWeekTask, At(2009, 3, 16));
        task.TaskID = id;
        QCOMPARE(store.Update(task), QString());
        QVERIFY(!store.ChangeState(id, 1));
        QVERIFY(!store.Del(id));
        QCOMPARE(store.GetTaskData(kWeekTask, QDate(2009, 3, 16)).Count(), 0);
        // The manager shows no message of its own; a failure reaches the caller only through the
        // empty text, false or empty list.
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void unreadableRowIsSkippedAndNamed() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        const QString first = store.Add(MakeTask(kYearTask, At(2009, 3, 1)));
        const QString broken = store.Add(MakeTask(kYearTask, At(2009, 3, 2)));
        const QString third = store.Add(MakeTask(kYearTask, At(2009, 3, 3)));
        // Written with a direct statement because Add takes a QDateTime and cannot store such a
        // text. The result is the number of rows changed, here 1.
        QVERIFY(
            Execute(QStringLiteral("update tTask set TaskTime = '2009-03-02 not a time' where TaskID = ?"),
                    {broken}) == 1);
        QStringList skipped;
        // The condition sets only the kind. The second argument collects one message for each row
        // that could not be read, and the good rows on both sides of the broken one are still
        // returned.
        QCOMPARE(Ids(store.GetTask(cTaskCondition{std::nullopt, qint16(kYearTask), {}, {}}, &skipped)),
                 (QStringList{first, third}));
        QCOMPARE(skipped.size(), 1);
        QVERIFY2(skipped.first().contains(broken) && skipped.first().contains(QStringLiteral("TaskTime")),
                 qPrintable(skipped.first()));
        // The list for a period leaves the broken row out as well, with no way here to collect the
        // message.
        QCOMPARE(Ids(store.GetTaskData(kYearTask, QDate(2009, 6, 1))), (QStringList{first, third}));
        // Reading must leave the broken row in place with its text as it was, neither deleted nor
        // repaired.
        const std::optional<RecordSet> stored =
            Select(QStringLiteral("select TaskTime from tTask where TaskID = ?"), {broken});
        QVERIFY(stored && stored->RecordCount() == 1);
        QCOMPARE(stored->rows.first().value(0).toString(), QStringLiteral("2009-03-02 not a time"));
    }

    // A read task's time is the same moment and the same wall-clock day and time as the local time it was
    // saved from, in summer, in winter and on the night the clocks go forward.
    void timesReadBackAsTheLocalMomentsTheyWere() {
        // A null result means the variable was not set, which differs from an empty value; the
        // guard below uses this to put back exactly what was there.
        const QByteArray oldZone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the changed variable; the guard calls it again after putting
        // the old value back.
        tzset();
        // Runs on every way out, including the early return of a failed QCOMPARE, so later tests
        // do not run in the Berlin zone.
        const auto restore = qScopeGuard([&oldZone] {
            if (oldZone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldZone);
            tzset();
        });
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        // July is two hours ahead of UTC and December one. On 29 March 2009 the clocks jump from
        // 02:00 to 03:00, so 03:30 lies just after the gap; on 25 October they go back, and 23:59
        // lies after that change.
        const QList<QDateTime> times = {At(2009, 7, 1, 14, 31), At(2009, 12, 1, 14, 31),
                                        At(2009, 3, 29, 3, 30), At(2009, 10, 25, 23, 59)};
        // 7200 seconds are the two hours of summer time. If the zone had not taken effect, the
        // comparisons below could pass without testing a change of clocks.
        QCOMPARE(times.at(0).offsetFromUtc(), 7200); // the zone is in force
        for (const QDateTime& time : times) {
            const QString id = store.Add(MakeTask(kWeekTask, time));
            const cTasks found = store.GetTask(cTaskCondition::ById(id));
            QCOMPARE(found.Count(), 1);
            const QDateTime read = found.Item(1)->TaskTime;
            QCOMPARE(read, time);
            QCOMPARE(read.toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
            // Two QDateTime values are equal when they are the same moment, so 14:31 at +2 hours
            // equals 12:31 UTC. Date, time and offset are compared separately to catch a time that
            // came back in another zone.
            QCOMPARE(read.date(), time.date());
            QCOMPARE(read.time(), time.time());
            QCOMPARE(read.offsetFromUtc(), time.offsetFromUtc());
            // Saved again unchanged, it keeps its stored text.
            QCOMPARE(store.Update(*found.Item(1)), id);
            QCOMPARE(Select(QStringLiteral("select TaskTime from tTask where TaskID = ?"), {id})
                         ->rows.first()
                         .value(0)
                         .toString(),
                     time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        }
        // The last minute of a Saturday stays in its week.
        QCOMPARE(store.GetTaskData(kWeekTask, QDate(2009, 10, 25)).Count(), 1);
    }

    void taskWithoutTimeIsInNoPeriod() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        // A default task has no valid time. It is stored all the same and reads back with an
        // invalid time, not skipped like a row with unreadable text.
        const QString id = store.Add(cTask());
        QVERIFY(!id.isEmpty());
        const cTasks found = store.GetTask(cTaskCondition::ById(id));
        QCOMPARE(found.Count(), 1);
        QVERIFY(!found.Item(1)->TaskTime.isValid());
        QCOMPARE(found.Item(1)->TaskName, QString());
        QCOMPARE(store.GetTaskData(kYearTask, QDate(2009, 3, 15)).Count(), 0);
    }

    void byIdConditionIsAValueNotStatementText() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cTaskManager store;
        store.Add(MakeTask(kYearTask, At(2009, 3, 1)));
        // Pasted into the statement, this text would close the quotes and add a condition that is
        // true for every row, giving 1 task. The count of 0 shows that it is compared as a plain
        // value.
        QCOMPARE(store.GetTask(cTaskCondition::ById(QStringLiteral("x' or '1'='1"))).Count(), 0);
        QCOMPARE(store.GetTask(cTaskCondition()).Count(), 1);
    }

    void labels() {
        QCOMPARE(TaskValueLabel(0), QStringLiteral("0 紧急重要"));
        QCOMPARE(TaskValueLabel(3), QStringLiteral("3 普通事务"));
        // Values outside the known ones, such as 4 or -1, give an empty text, so a caller can ask
        // without checking the range first.
        QCOMPARE(TaskValueLabel(4), QString());
        QCOMPARE(TaskValuePictureKey(2), QStringLiteral("img2"));
        QCOMPARE(TaskValuePictureKey(-1), QString());
        QCOMPARE(TaskKindLabel(kWeekTask), QStringLiteral("周任务"));
        QCOMPARE(TaskKindLabel(-1), QString());
    }

    void recordsAreSharedNotCopied() {
        cTasks tasks;
        auto task = std::make_shared<cTask>();
        QCOMPARE(tasks.Add(task, QStringLiteral("K1")), task);
        // A key can be used once: the second Add returns a null pointer and leaves the list as it
        // was. The count of 2 further down is the first record plus the one added without a key.
        QVERIFY(!tasks.Add(std::make_shared<cTask>(), QStringLiteral("K1")));
        tasks.Add(std::make_shared<cTask>());
        tasks.Item(QStringLiteral("K1"))->TaskName = QStringLiteral("changed");
        QCOMPARE(task->TaskName, QStringLiteral("changed"));
        QCOMPARE(tasks.Count(), 2);
        // Removing by position also drops the record's key, so looking up or removing K1
        // afterwards finds nothing. The record without a key remains.
        QVERIFY(tasks.Remove(1));
        QVERIFY(!tasks.Item(QStringLiteral("K1")));
        QVERIFY(!tasks.Remove(QStringLiteral("K1")));
        QCOMPARE(tasks.Count(), 1);
    }
};

// Runs the tests without a graphical application, so no display is needed. The include after it
// brings in the generated code for the Q_OBJECT class, which is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestTasks)
#include "test_tasks.moc"
