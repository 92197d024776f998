/*
 * Checks how the stores treat missing values in both directions: empty texts must be written as
 * text and not as null, missing dates must be written as null, and nulls already in a row must be
 * read without trouble. For the writing side, WriteEmpty sends one record through the store named
 * by the data row and returns a Written that tells the test which rows to inspect with typeof. For
 * the reading side, rows are inserted by plain SQL and read back through the store. Each test
 * opens its own database.
 */
#include "Fakes.h"

#include "calendar/Holidays.h"
#include "contacts/Person.h"
#include "contacts/VCard.h"
#include "reminders/clsRemind.h"
#include "store/AutoRecord.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "tasks/TaskManager.h"

#include <QtTest>

namespace {
// RemindType always holds a kind letter.
const QStringList kRemindTexts = {"GroupID",   "RemindText", "WorkText",
                                  "SoundFile", "pcSound",    "RemindAssort"};
// TaskTime is left out because it is a date column, which follows the opposite rule and is covered
// by missingDatesStayNull.
const QStringList kTaskTexts = {"TaskName", "TaskContent", "TaskPrament"};

// Every text a reminder takes, left empty (a null text, as a window's unset field gives it).
QString AddEmptyRemind(const QString& type) {
    // QString() is a null string, which Qt's SQL drivers bind as NULL, so the store itself has to
    // turn it into text. The result is the RemindID of the new row, or of the first row when the
    // type makes a series.
    return clsRemind().Add(type, QTime(8, 0), QDate(2009, 3, 15), 1, 1, QString(), 0, QString(), QString(), 0,
                           QString(), 0, QString());
}

// thetag is an optional field that can also be absent, as the contact branch of
// nullTextsReadAsEmpty shows. It is set here so that the column is covered like the other texts.
cPersonFields EmptyContact() {
    cPersonFields fields;
    fields.thetag = QString();
    return fields;
}

// The list is derived from PersonColumns, so a text column added there is checked here as well.
// personID is taken out because it holds the new identifier and is therefore not empty.
QStringList ContactTexts() {
    QStringList columns = PersonColumns();
    columns.removeOne(QStringLiteral("personID"));
    columns.removeOne(QStringLiteral("birthday")); // null while never given
    columns.removeOne(QStringLiteral("IDCard"));   // never written
    return columns;
}

// Writes one record through its store with every text empty; the condition that finds its rows.
struct Written {
    // The condition in where has one placeholder, and key is the value bound to it. The test puts
    // table and where into its statement but passes key separately.
    QString table;
    QString where;
    QVariant key;
};

// The names must match those in emptyTextsAreStoredAsText_data. An unknown name falls through to
// the empty Written at the end, which the test catches by its empty table name.
Written WriteEmpty(const QString& store) {
    const QString remind = QStringLiteral("RemindID = ?");
    if (store == QLatin1String("reminder once"))
        return {QStringLiteral("tRemind"), remind, AddEmptyRemind(QStringLiteral(" 000"))};
    if (store == QLatin1String("reminder at start-up"))
        return {QStringLiteral("tRemind"), remind, AddEmptyRemind(QStringLiteral("A000"))};
    if (store == QLatin1String("daily series")) {
        // This type makes three rows. The identifier returned is that of the first, which the rows
        // share as their GroupID, so a condition on GroupID finds the whole series where one on
        // RemindID would find a single row.
        const QString first = AddEmptyRemind(QStringLiteral("D003"));
        return {QStringLiteral("tRemind"), QStringLiteral("GroupID = ?"), first};
    }
    if (store == QLatin1String("reminder edited")) {
        // The row starts with filled texts so that Update has something to overwrite. If it
        // skipped empty values, the old texts would remain and the comparison with the expected
        // value would fail.
        const QString id = clsRemind().Add(QStringLiteral(" 000"), QTime(8, 0), QDate(2009, 3, 15), 1, 1,
                                           QStringLiteral("t"), 0, QStringLiteral("w"), QStringLiteral("s"),
                                           0, QStringLiteral("0"), 0, QStringLiteral("a"));
        clsRemind().Update(id, QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 15), 1, 1, QString(), 0,
                           QString(), QString(), 0, QString(), 0, QString(), QString(), false);
        return {QStringLiteral("tRemind"), remind, id};
    }
    if (store == QLatin1String("task added"))
        return {QStringLiteral("tTask"), QStringLiteral("TaskID = ?"), cTaskManager().Add(cTask())};
    if (store == QLatin1String("task edited")) {
        cTask task;
        task.TaskName = QStringLiteral("n");
        task.TaskContent = QStringLiteral("c");
        task.TaskPrament = QStringLiteral("p");
        task.TaskID = cTaskManager().Add(task);
        const QString id = task.TaskID;
        // A default cTask empties the three texts again. The identifier is carried over because
        // Update needs it to find the row.
        task = cTask();
        task.TaskID = id;
        cTaskManager().Update(task);
        return {QStringLiteral("tTask"), QStringLiteral("TaskID = ?"), id};
    }
    if (store == QLatin1String("contact added"))
        return {QStringLiteral("bus_person"), QStringLiteral("personID = ?"),
                cPerson().AddPerson(EmptyContact())};
    if (store == QLatin1String("contact edited")) {
        // The name and the memorandum are filled first, so the edit below must replace real text
        // with empty text and not just leave empty columns as they were.
        cPersonFields full = EmptyContact();
        full.personName = QStringLiteral("n");
        full.memorandum = QStringLiteral("m");
        const QString id = cPerson().AddPerson(full);
        cPerson().UpdatePerson(id, EmptyContact());
        return {QStringLiteral("bus_person"), QStringLiteral("personID = ?"), id};
    }
    if (store == QLatin1String("setting")) {
        SetSetup(QStringLiteral("Empty"), QString());
        return {QStringLiteral("pSetup"), QStringLiteral("SetupName = ?"), QStringLiteral("Empty")};
    }
    if (store == QLatin1String("remembered value")) {
        // Here the empty text is the code, so the row is found by its value instead.
        cAutoRecord().DoAutoRecord(QString(), QStringLiteral("值"));
        return {QStringLiteral("AutoRecord"), QStringLiteral("RecordValue = ?"), QStringLiteral("值")};
    }
    return {};
}
} // namespace

class TestColumnContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A store writes every text column as text, the empty text for an empty value, never null.
    void emptyTextsAreStoredAsText_data() {
        // The rows column says how many rows the condition must match: three for the series and
        // one elsewhere. Without it, a condition that matched nothing would pass, since the loop
        // over the rows would have nothing to check.
        QTest::addColumn<QString>("store");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("reminder once") << "reminder once" << kRemindTexts << 1;
        QTest::newRow("reminder at start-up") << "reminder at start-up" << kRemindTexts << 1;
        QTest::newRow("daily series") << "daily series" << kRemindTexts << 3;
        QTest::newRow("reminder edited") << "reminder edited" << kRemindTexts << 1;
        QTest::newRow("task added") << "task added" << kTaskTexts << 1;
        QTest::newRow("task edited") << "task edited" << kTaskTexts << 1;
        QTest::newRow("contact added") << "contact added" << ContactTexts() << 1;
        QTest::newRow("contact edited") << "contact edited" << ContactTexts() << 1;
        QTest::newRow("setting") << "setting" << QStringList{"SetupValue"} << 1;
        QTest::newRow("remembered value") << "remembered value" << QStringList{"RecordCode"} << 1;
    }
    void emptyTextsAreStoredAsText() {
        QFETCH(QString, store);
        QFETCH(QStringList, columns);
        QFETCH(int, rows);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const Written written = WriteEmpty(store);
        QVERIFY(!written.table.isEmpty());
        for (const QString& column : columns) {
            // typeof shows the storage class, which the value alone cannot: a null and an empty
            // text both turn into an empty string through toString. SQL has no placeholders for
            // column and table names, so those are pasted in, while the key is bound.
            const std::optional<RecordSet> types =
                Select(QStringLiteral("select typeof(%1), %1 from %2 where %3")
                           .arg(column, written.table, written.where),
                       {written.key});
            QVERIFY(types);
            QCOMPARE(types->RecordCount(), rows);
            for (const QSqlRecord& row : types->rows) {
                QVERIFY2(row.value(0).toString() == QLatin1String("text"),
                         qPrintable(column + QStringLiteral(" is ") + row.value(0).toString()));
                // A series' rows share the first row's identifier as their group.
                const bool group =
                    store == QLatin1String("daily series") && column == QLatin1String("GroupID");
                const QString expected = group ? written.key.toString() : QString();
                QVERIFY2(row.value(1).toString() == expected,
                         qPrintable(column + QStringLiteral(" holds “") + row.value(1).toString() +
                                    QStringLiteral("”")));
            }
        }
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    // A date column without a date stays null, as it always was.
    void missingDatesStayNull() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString task = cTaskManager().Add(cTask());
        const QString contact = cPerson().AddPerson(cPersonFields());
        cPersonFields noBirthday;
        // Two ways of lacking a birthday are covered: a field that was never set, as in the first
        // contact, and a field set to an invalid QDate, as in this edit. Both must leave null in
        // the column.
        noBirthday.birthday = QDate();
        const QString edited = cPerson().AddPerson(cPersonFields());
        QCOMPARE(cPerson().UpdatePerson(edited, noBirthday), cPerson::UpdateResult::Saved);
        const std::optional<RecordSet> taskTime =
            Select(QStringLiteral("select typeof(TaskTime) from tTask where TaskID = ?"), {task});
        QVERIFY(taskTime && taskTime->RecordCount() == 1);
        QCOMPARE(taskTime->rows.first().value(0).toString(), QStringLiteral("null"));
        for (const QString& id : {contact, edited}) {
            const std::optional<RecordSet> birthday =
                Select(QStringLiteral("select typeof(birthday) from bus_person where personID = ?"), {id});
            QVERIFY(birthday && birthday->RecordCount() == 1);
            QCOMPARE(birthday->rows.first().value(0).toString(), QStringLiteral("null"));
        }
    }

    // Rows written before hold nulls in their text columns: every store reads them as the empty text.
    void nullTextsReadAsEmpty_data() {
        QTest::addColumn<QString>("store");
        QTest::newRow("reminder") << "reminder";
        QTest::newRow("task") << "task";
        QTest::newRow("contact") << "contact";
        QTest::newRow("setting") << "setting";
        QTest::newRow("holiday") << "holiday";
    }
    void nullTextsReadAsEmpty() {
        QFETCH(QString, store);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        if (store == QLatin1String("reminder")) {
            // Plain SQL is used because clsRemind writes empty texts and could not produce these
            // nulls. GroupID and RemindType are null here too, although a reminder that was added
            // through the store has both.
            QCOMPARE(Execute(QStringLiteral(
                         "insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                         "IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, pcSound, "
                         "TypeValue, RemindAssort, IsDoRemind) values ('1', null, null, '08:00', "
                         "'2009-03-15', 1, 1, null, 0, null, null, 0, 0, 0, null, 0)")),
                     1);
            QStringList skipped;
            // Rows that cannot be read are reported in skipped, so an empty list together with a
            // count of one shows that the nulls did not cost the reminder.
            const std::optional<cReminds> read = clsRemind().GetByID(QStringLiteral("1"), nullptr, &skipped);
            QVERIFY(read && read->Count() == 1);
            QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join(QLatin1Char('\n'))));
            // Items are keyed by the letter K followed by the identifier, so the row with RemindID
            // 1 is found under K1.
            const cRemind& remind = *read->Item(QStringLiteral("K1"));
            for (const QString* text : {&remind.GroupID, &remind.RemindType, &remind.RemindText,
                                        &remind.WorkText, &remind.SoundFile, &remind.RemindAssort})
                QVERIFY(text->isEmpty());
        } else if (store == QLatin1String("task")) {
            QCOMPARE(
                Execute(QStringLiteral("insert into tTask (TaskID, TaskType, TaskTime, TaskValue, TaskName, "
                                       "TaskContent, TaskPrament) values ('1', 0, null, 0, null, null, "
                                       "null)")),
                1);
            QStringList skipped;
            const cTasks read = cTaskManager().GetTask(cTaskCondition::ById(QStringLiteral("1")), &skipped);
            QVERIFY(skipped.isEmpty());
            QCOMPARE(read.Count(), 1);
            const cTask& task = *read.Item(1);
            QCOMPARE(task.TaskID, QStringLiteral("1"));
            QVERIFY(task.TaskName.isEmpty() && task.TaskContent.isEmpty() && task.TaskPrament.isEmpty());
            // The null TaskTime must come back as an invalid date and must not put the task on the
            // skipped list.
            QVERIFY(!task.TaskTime.isValid());
        } else if (store == QLatin1String("contact")) {
            // Columns that are not named in the insert stay null, so this one row covers the
            // texts, the birthday and thetag together.
            QCOMPARE(Execute(QStringLiteral("insert into bus_person (personID) values ('1')")), 1);
            const std::optional<RecordSet> rows = cPerson().GetPersonByID(QStringLiteral("1"));
            QVERIFY(rows && rows->RecordCount() == 1);
            const cPersonFields contact = PersonFromRecord(rows->rows.first());
            QVERIFY(contact.personName.isEmpty() && contact.sex.isEmpty() && contact.memorandum.isEmpty());
            QVERIFY(!contact.birthday);
            // thetag differs from the other texts: a null is read as an absent value, not as an
            // empty one.
            QVERIFY(!contact.thetag);
        } else if (store == QLatin1String("setting")) {
            QCOMPARE(
                Execute(QStringLiteral("insert into pSetup (SetupName, SetupValue) values ('Old', null)")),
                1);
            QCOMPARE(GetSetup(QStringLiteral("Old")), QString());
            QVERIFY(GetSetup(QStringLiteral("Old")).isEmpty());
        } else {
            // A new database comes with eight holidays. Removing them, with the count checked,
            // leaves the row inserted next as the only one LoadHolidays can return.
            QCOMPARE(Execute(QStringLiteral("delete from tHoliday")), 8);
            QCOMPARE(Execute(QStringLiteral("insert into tHoliday (HolidayID, HolidayName, IsLunar, "
                                            "HolidayMonth, HolidayDay, RemindDays, ShownDate) values ('1', "
                                            "'元旦', 0, 1, 1, 3, null)")),
                     1);
            const std::optional<QList<Holiday>> read = LoadHolidays();
            QVERIFY(read && read->size() == 1);
            QCOMPARE(read->first().HolidayName, QStringLiteral("元旦"));
            // A null ShownDate gives an invalid date, and the holiday itself is still loaded.
            QVERIFY(!read->first().ShownDate.isValid());
        }
        QVERIFY(services.messageBox.shown.isEmpty());
    }
};

QTEST_MAIN(TestColumnContract)
#include "test_columncontract.moc"
