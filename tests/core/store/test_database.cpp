/*
 * Tests the database layer: making identifiers, converting texts and keys, opening and refusing
 * the database file, the schema, deletion by key, error reports and transactions. Several tests
 * run the same steps over the different stores, using the Store value with TableOf, KeyOf,
 * StoredIDs, AddRow and StoreRowWithID to hide their differences. The identifier counter is shared
 * by the whole process and outlives a single test, so tests that need exact identifiers set the
 * clock and call ResetNewIDs before adding rows. ResetNewIDs also plays the part of a program
 * restart.
 */
#include "Fakes.h"
#include "TestData.h"

#include "calendar/Holidays.h"
#include "contacts/Person.h"
#include "reminders/clsRemind.h"
#include "store/AutoRecord.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Setup.h"
#include "tasks/TaskManager.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

namespace {
// Names are folded to lower case because SQLite matches column names without regard to case, so
// only the spelling matters in a comparison with Lower. A failed query gives an empty set, as does
// an unknown table, and either then fails the comparison.
QSet<QString> Columns(const QString& table) {
    QSet<QString> names;
    const std::optional<RecordSet> info = Select(QStringLiteral("pragma table_info(%1)").arg(table));
    if (info) {
        for (const QSqlRecord& row : info->rows)
            names.insert(row.value(QStringLiteral("name")).toString().toLower());
    }
    return names;
}

// Folds the expected names in the same way as Columns does, so that the two sets can be compared
// directly.
QSet<QString> Lower(const QStringList& names) {
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(name.toLower());
    return set;
}

// The stores that make identifiers, each adding one row (a series: its rows) the way the program does.
enum class Store { Reminder, Series, Task, Holiday, Contact };

// A single reminder and a series share one table. They are separate stores here because a series
// takes many identifiers in one call.
QString TableOf(Store store) {
    switch (store) {
    case Store::Reminder:
    case Store::Series:
        return QStringLiteral("tRemind");
    case Store::Task:
        return QStringLiteral("tTask");
    case Store::Holiday:
        return QStringLiteral("tHoliday");
    case Store::Contact:
        return QStringLiteral("bus_person");
    }
    return QString();
}

// The column that holds the generated identifier. Together with TableOf it lets one statement
// serve the different stores.
QString KeyOf(Store store) {
    switch (store) {
    case Store::Reminder:
    case Store::Series:
        return QStringLiteral("RemindID");
    case Store::Task:
        return QStringLiteral("TaskID");
    case Store::Holiday:
        return QStringLiteral("HolidayID");
    case Store::Contact:
        return QStringLiteral("personID");
    }
    return QString();
}

// The rows come in no particular order, so callers search the list or take its maximum. A failed
// query gives an empty list.
QStringList StoredIDs(Store store) {
    QStringList ids;
    if (const auto set = Select(QStringLiteral("select %1 from %2").arg(KeyOf(store), TableOf(store))))
        for (const QSqlRecord& row : set->rows)
            ids.append(row.value(0).toString());
    return ids;
}

// The identifier of the row added (a series: its first), or the empty text with the reason.
QString AddRow(Store store, QString* error) {
    switch (store) {
    case Store::Reminder:
        return clsRemind().Add(QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 15), 1, 1,
                               QStringLiteral("提醒"), 0, QString(), QString(), 0, QStringLiteral("0"), 0,
                               QString(), error);
    case Store::Series:
        // This type makes 600 rows, so one call uses 600 identifiers and two calls go past the 999
        // that fit in one second.
        return clsRemind().Add(QStringLiteral("D600"), QTime(9, 0), QDate(2009, 3, 15), 1, 1,
                               QStringLiteral("每天"), 0, QString(), QString(), 0, QStringLiteral("0"), 0,
                               QString(), error);
    case Store::Task: {
        cTask task;
        task.TaskName = QStringLiteral("任务");
        task.TaskTime = QDateTime(QDate(2009, 3, 15), QTime(9, 0));
        // Add is given no place for an error text here, so the reason is taken from the
        // connection. It has to be read at once, before another statement replaces the last error.
        const QString id = cTaskManager().Add(task);
        if (id.isEmpty())
            *error = ErrorText(gConn().lastError());
        return id;
    }
    case Store::Holiday: {
        // SaveHolidays takes the whole list and does not hand back the new identifier. The
        // identifiers are therefore noted before saving, and the one that was not there before is
        // the row just added.
        const QStringList before = StoredIDs(store);
        QList<Holiday> holidays = LoadHolidays(error).value_or(QList<Holiday>());
        Holiday added;
        // The number of holidays goes into the name, so repeated calls give different names: with
        // eight holidays stored the new one ends in 8, the next in 9.
        added.HolidayName = QStringLiteral("纪念日 %1").arg(holidays.size());
        added.HolidayMonth = 5;
        added.HolidayDay = 20;
        holidays.append(added);
        if (!SaveHolidays(holidays, error))
            return QString();
        for (const QString& id : StoredIDs(store))
            if (!before.contains(id))
                return id;
        return QString();
    }
    case Store::Contact: {
        cPersonFields person;
        person.personName = QStringLiteral("联系人");
        return cPerson().AddPerson(person, error);
    }
    }
    return QString();
}

// Stores a row with the given identifier directly, as another program or an earlier run left it.
bool StoreRowWithID(Store store, const QString& id, const QString& connection = QString()) {
    // The other tables get a row with nothing but its key. A holiday gets its name, month, day and
    // remind days too, because AddRow loads the stored holidays before it saves the list with the
    // new one.
    const QString statement =
        store == Store::Holiday
            ? QStringLiteral("insert into tHoliday (HolidayID, HolidayName, IsLunar, "
                             "HolidayMonth, HolidayDay, RemindDays) values (?, 'x', 0, 1, "
                             "1, 3)")
            : QStringLiteral("insert into %1 (%2) values (?)").arg(TableOf(store), KeyOf(store));
    // An empty connection name means the program's own connection. The intruding clock passes the
    // name of a second one, so that the row comes from outside the program's connection.
    QSqlQuery query(connection.isEmpty() ? gConn() : QSqlDatabase::database(connection));
    query.prepare(statement);
    query.addBindValue(id);
    return query.exec();
}

// The clock of a run during which another Quillon stores a row: `intrude` runs once, the first time the
// clock is read, which is after the largest stored identifier was read and before the new one is written.
class IntrudingClock final : public IClock {
public:
    // The time that is handed out. The test sets it once, and it does not advance by itself.
    QDateTime now;
    // It is mutable because Now is const and yet has to clear it after the first use.
    mutable std::function<void()> intrude;
    QDateTime Now() const override {
        if (intrude) {
            // The function is moved out and the member cleared before the call, so a reading of
            // the clock during the call cannot start it a second time. The explicit nullptr is
            // needed because a moved-from std::function is left in an unspecified state.
            const std::function<void()> once = std::move(intrude);
            intrude = nullptr;
            once();
        }
        return now;
    }
};
} // namespace

// Makes the enum known to Qt's meta-type system, which the data columns and QFETCH rely on.
Q_DECLARE_METATYPE(Store)

class TestDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toSqlText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no quote") << QStringLiteral("abc") << QStringLiteral("abc");
        QTest::newRow("apostrophe") << QStringLiteral("it's") << QStringLiteral("it''s");
        // Each quote is doubled on its own, so three become six; none is taken as already escaped.
        QTest::newRow("only quotes") << QStringLiteral("'''") << QStringLiteral("''''''");
        QTest::newRow("leading and trailing") << QStringLiteral("'a'") << QStringLiteral("''a''");
    }
    void toSqlText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToSqlText(text), expected);
    }

    void newIdFormatAndSameSecondSuffixes() {
        TestServices services;
        // The clock stands still, so both identifiers are made within the same second and can
        // differ only in the last three digits.
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 5));
        const QString first = GetNewID();
        const QString second = GetNewID();
        QCOMPARE(first.size(), 17);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}$")).match(first).hasMatch());
        QCOMPARE(first.left(14), QStringLiteral("20090315143005"));
        QCOMPARE(second.left(14), first.left(14));
        // The counter runs from 1 to 999 and then starts again at 1. After 041 the formula gives
        // 41 % 999 + 1 = 42, and after 999 it gives 0 + 1 = 1. It is relative to the first
        // identifier because earlier tests may have moved the counter.
        QCOMPARE(second.right(3).toInt(), first.right(3).toInt() % 999 + 1);
    }

    void newIdCounterWrapsAfter999() {
        TestServices services;
        // Bring the counter to 999, wherever earlier tests left it.
        while (GetNewID().right(3) != QLatin1String("999")) {
        }
        // After 999 the counter goes to 001 and not to 000, and it is padded with zeros so that
        // the identifier keeps its 17 digits.
        services.clock.now = services.clock.now.addSecs(1);
        const QString next = GetNewID();
        QCOMPARE(next.right(3), QStringLiteral("001"));
        QCOMPARE(next.size(), 17);
        QCOMPARE(GetNewID().right(3), QStringLiteral("002"));
    }

    // Identifiers never repeat: past 999 in one second the time part moves on, and it never goes back.
    void newIdsAlwaysGrow() {
        TestServices services;
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 7));
        const QRegularExpression form(QStringLiteral("^\\d{17}$"));
        QString last = GetNewID();
        QStringList seconds;
        // If the identifier above ended in 003, for example, the loop would get 996 identifiers in
        // 14:30:07, the next 999 in 14:30:08 and the last 505 in 14:30:09. The split moves with
        // the starting counter, but 2,500 cannot fit into two seconds of 999 each.
        for (int i = 0; i < 2500; ++i) {
            if (i == 2000)
                services.clock.now = services.clock.now.addSecs(-3600); // the clock is set back
            const QString id = GetNewID();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // Comparing as text is enough: with 17 digits on both sides and the time written from
            // year to second, alphabetical order is the order in time. The largest stored
            // identifier can be found the same way.
            QVERIFY2(id > last, qPrintable(id + QStringLiteral(" after ") + last));
            if (!seconds.contains(id.left(14)))
                seconds.append(id.left(14));
            last = id;
        }
        // 2,500 identifiers from one second of the clock spread over three seconds.
        QCOMPARE(seconds.size(), 3);
        QCOMPARE(seconds.first(), QStringLiteral("20090315143007"));
        QCOMPARE(seconds.last(), QStringLiteral("20090315143009"));
        // A later second of the clock is used as it is.
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(15, 0, 0));
        // Three o'clock is later than the 14:30:09 the identifiers had reached, so the clock takes
        // over again. Only the time part is compared, since the counter depends on what ran
        // before.
        QCOMPARE(GetNewID().left(14), QStringLiteral("20090315150000"));
    }

    // A series takes its identifiers in one call: the same ones as calls in a row, across the wrap too.
    void newIdsInOneCallContinueTheCounter() {
        TestServices services;
        // The loop that follows stops after an identifier ending in 995, so a call for six has to
        // cross the wrap: four end in 996 to 999 and two in 001 and 002.
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(16, 0, 0));
        while (GetNewID().right(3) != QLatin1String("995")) {
        }
        const QStringList ids = GetNewIDs(6);
        // The time part is where the counter left it; past 999 it moves on by a second.
        const QString second = ids.first().left(14);
        // The following second is worked out with QDateTime and not by adding to the number, so
        // that a step from 59 seconds carries into the minute.
        const QString following = QDateTime::fromString(second, QStringLiteral("yyyyMMddHHmmss"))
                                      .addSecs(1)
                                      .toString(QStringLiteral("yyyyMMddHHmmss"));
        // The comparison allows a later second, because the search for 995 may itself have passed
        // 999 and moved the time part on.
        QVERIFY(second >= QStringLiteral("20090315160000"));
        QCOMPARE(ids, (QStringList{second + "996", second + "997", second + "998", second + "999",
                                   following + "001", following + "002"}));
        // A single call goes on from where the list ended, which shows that both functions share
        // one counter. Asking for none gives an empty list.
        QCOMPARE(GetNewID(), following + "003");
        QCOMPARE(GetNewIDs(0), QStringList());
    }

    // A burst of identifiers, then a new start (the counter forgotten) within the same second of the clock:
    // the next identifier is larger than every one stored, so the insert does not fail on a duplicate.
    void restartWithinTheSecondOfABurstMeetsNoStoredIdentifier_data() {
        QTest::addColumn<Store>("store");
        QTest::addColumn<int>("burst");
        QTest::newRow("reminders") << Store::Reminder << 3;
        // Two series of 600 rows need 1,200 identifiers, so the time part of the last ones is
        // already ahead of the clock when the restart comes.
        QTest::newRow("series past 999 in one second") << Store::Series << 2;
        QTest::newRow("tasks") << Store::Task << 3;
        QTest::newRow("holidays") << Store::Holiday << 3;
        QTest::newRow("contacts") << Store::Contact << 3;
    }
    void restartWithinTheSecondOfABurstMeetsNoStoredIdentifier() {
        QFETCH(Store, store);
        QFETCH(int, burst);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 0));
        // Forgets the counter left by earlier tests, so that the burst starts from the clock set
        // above and from what this database holds.
        ResetNewIDs();
        QString error;
        for (int i = 0; i < burst; ++i)
            QVERIFY2(!AddRow(store, &error).isEmpty(), qPrintable(error));
        const QStringList before = StoredIDs(store);
        // The maximum of the texts is the latest identifier, as they have equal length. For
        // holidays the list includes those a new database comes with.
        const QString largest = *std::max_element(before.begin(), before.end());

        ResetNewIDs(); // a new process, the clock still in the same second
        const QString id = AddRow(store, &error);
        QVERIFY2(!id.isEmpty(), qPrintable(error));
        // Being larger than the largest stored identifier also rules out a duplicate of one of the
        // others. If the restart began at the clock with 001 again, the first insert would meet a
        // row of the burst.
        QVERIFY2(id > largest, qPrintable(id + QStringLiteral(" after ") + largest));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}$")).match(id).hasMatch());
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    // An identifier stored later than the clock (the clock was set back, or another machine's clock ran
    // ahead) is passed: the next one follows it, in the same 17-digit form, also where its counter is 999.
    // Keys of another form are passed over.
    void identifierStoredAheadOfTheClockIsPassed_data() {
        QTest::addColumn<Store>("store");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QList<QPair<const char*, Store>> stores = {{"reminder", Store::Reminder},
                                                         {"series", Store::Series},
                                                         {"task", Store::Task},
                                                         {"holiday", Store::Holiday},
                                                         {"contact", Store::Contact}};
        for (const auto& [name, store] : stores) {
            // The clock in the test stands in 2009 while the stored identifier is from 2030. The
            // next one follows the stored one, so 042 becomes 043 with the same time part.
            QTest::addRow("%s, clock set back", name) << store << "20300101080000042"
                                                      << "20300101080000043";
            // With the counter at 999 the time part moves on by a second. Here that second crosses
            // midnight, so the date changes too: 20300101235959999 is followed by
            // 20300102000000001.
            QTest::addRow("%s, counter at 999", name) << store << "20300101235959999"
                                                      << "20300102000000001";
            // A key that begins with a letter is not a generated identifier, so the clock decides
            // and the first identifier is 001 of its second. The holidays of a new database have
            // identifiers of their own, which would change the expected value.
            if (store != Store::Holiday) // the defaults of a new database are there too
                QTest::addRow("%s, keys of another form", name) << store << "K20300101080000042"
                                                                << "20090315143000001";
        }
    }
    void identifierStoredAheadOfTheClockIsPassed() {
        QFETCH(Store, store);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 0));
        QVERIFY(StoreRowWithID(store, stored));
        // This key has the right length and would be the largest of all, but its digits are no
        // valid date and time. It must be passed over, since no next second could be worked out
        // from it.
        QVERIFY(StoreRowWithID(store, QStringLiteral("99999999999999999"))); // 17 digits, no time
        // Done after the rows are stored, so that the next identifier is worked out from what the
        // table now holds and not from a remembered counter.
        ResetNewIDs();
        QString error;
        QCOMPARE(AddRow(store, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Another Quillon stores the identifier this one is about to use, after the largest was read: the insert
    // meets the duplicate and is tried again with the next identifier.
    void insertMeetingAnIdentifierTakenMeanwhileTakesTheNext_data() {
        QTest::addColumn<Store>("store");
        QTest::addColumn<QString>("expected"); // after the identifiers the failed try made
        // Identifier 001 is stored beforehand and 002 is taken by the intruder. The first try uses
        // 002 and fails, so the second gets 003.
        QTest::newRow("reminder") << Store::Reminder << "20090315143000003";
        // The first try takes 600 identifiers, 002 to 601, and fails on 002. They are not used
        // again, so the second try begins at 602, and that is the identifier returned for the
        // series.
        QTest::newRow("series of 600") << Store::Series << "20090315143000602";
        QTest::newRow("task") << Store::Task << "20090315143000003";
        QTest::newRow("contact") << Store::Contact << "20090315143000003";
    }
    void insertMeetingAnIdentifierTakenMeanwhileTakesTheNext() {
        QFETCH(Store, store);
        QFETCH(QString, expected);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The stored 001 is the largest identifier when AddRow looks, so the one it is about to
        // use is 002, which is the one the intruder stores.
        QVERIFY(StoreRowWithID(store, QStringLiteral("20090315143000001")));
        ResetNewIDs();
        IntrudingClock clock;
        clock.now = QDateTime(QDate(2009, 3, 15), QTime(14, 30, 0));
        bool intruded = false;
        clock.intrude = [&intruded, store] {
            {
                // The extra block ends the life of this QSqlDatabase before removeDatabase is
                // called below. Qt expects no object to refer to a connection when it is removed,
                // and warns otherwise.
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(DatabasePath());
                // The row goes in over the second connection, and the result is kept for the check
                // at the end, as a QVERIFY inside the lambda would leave only the lambda.
                intruded = other.open() && StoreRowWithID(store, QStringLiteral("20090315143000002"),
                                                          QStringLiteral("other"));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        };
        // The intruding clock is put in place only now, after the database is open and the first
        // row is stored. A reading of the clock in those steps would have used up the intrusion
        // too early.
        const ServiceGuard<IClock> guard(&clock);
        QString error;
        QCOMPARE(AddRow(store, &error), expected);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Without this check the test could not tell a repeated insert from an intrusion that
        // failed. The next line shows that the intruder's row was kept and not overwritten.
        QVERIFY(intruded);
        QVERIFY(StoredIDs(store).contains(QStringLiteral("20090315143000002")));
    }

    // Qt's driver hands texts to SQLite as UTF-16, and SQLite takes a leading U+FEFF for a byte-order mark:
    // it dropped it, and after a leading U+FFFE read the rest in the other byte order. Every store keeps the
    // text as typed, and finds it again by it.
    void leadingByteOrderMarkStaysInTheText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("U+FEFF first") << QStringLiteral("\uFEFF提醒") << QStringLiteral("\uFEFF提醒");
        // Two marks show that not even one is taken off the front, and the row with a mark alone
        // shows that the text does not become empty.
        QTest::newRow("U+FEFF twice") << QStringLiteral("\uFEFF\uFEFFx") << QStringLiteral("\uFEFF\uFEFFx");
        QTest::newRow("U+FEFF alone") << QStringLiteral("\uFEFF") << QStringLiteral("\uFEFF");
        QTest::newRow("U+FEFF inside") << QStringLiteral("a\uFEFFb") << QStringLiteral("a\uFEFFb");
    }
    void leadingByteOrderMarkStaysInTheText() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The same text goes into the reminder text, the work text and the assortment. The first
        // and last of these are compared after reading the reminder back by its identifier.
        const QString remindId =
            clsRemind().Add(QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 15), 1, 1, typed, 0, typed,
                            QString(), 0, QStringLiteral("0"), 0, typed);
        const std::optional<cReminds> remind = clsRemind().GetByID(remindId);
        QVERIFY(remind && remind->Count() == 1);
        QCOMPARE(remind->Item(1)->RemindText, stored);
        QCOMPARE(remind->Item(1)->RemindAssort, stored);

        cTask task;
        task.TaskName = typed;
        const cTasks tasks = cTaskManager().GetTask(cTaskCondition::ById(cTaskManager().Add(task)));
        QVERIFY(tasks.Count() == 1);
        QCOMPARE(tasks.Item(1)->TaskName, stored);

        cPersonFields person;
        person.personName = typed;
        person.subjection = typed;
        QVERIFY(!cPerson().AddPerson(person).isEmpty());
        // The search is given the text as typed, so the mark must be kept both in the stored
        // column and in the value compared with it. If only one side lost it, no row would be
        // found.
        const std::optional<RecordSet> found = cPerson().GetPersonBySubjection(typed);
        QVERIFY(found && found->RecordCount() == (stored == typed ? 1 : 0));
        // Reads the name directly from the table, so the check does not depend on the search above
        // having found the row.
        const std::optional<RecordSet> all = Select(QStringLiteral("select personName from bus_person"));
        QVERIFY(all && all->RecordCount() == 1);
        QCOMPARE(all->rows.first().value(0).toString(), stored);

        QVERIFY(SetSetup(QStringLiteral("pw"), typed));
        QCOMPARE(GetSetup(QStringLiteral("pw")), stored);
    }

    // A leading U+FFFE (a noncharacter, read back by SQLite as U+FFFD) no longer turns the rest of the text
    // into other characters.
    void leadingReversedMarkLeavesTheRestAlone() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString typed = QString(QChar(0xFFFE)) + QStringLiteral("ab提醒");
        QVERIFY(SetSetup(QStringLiteral("pw"), typed));
        // Only the text after the first character is compared, because the mark itself is not read
        // back as it was typed.
        QCOMPARE(GetSetup(QStringLiteral("pw")).mid(1), typed.mid(1));
        cPersonFields person;
        person.personName = typed;
        const std::optional<RecordSet> contact = cPerson().GetPersonByID(cPerson().AddPerson(person));
        QVERIFY(contact && contact->RecordCount() == 1);
        QCOMPARE(contact->rows.first().value(QStringLiteral("personName")).toString().mid(1), typed.mid(1));
    }

    // A lone half of a surrogate pair would take the next character with it; every store keeps the text as
    // it was typed, with U+FFFD for the half.
    void loneSurrogatesStayInTheirPlace() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The two stray halves, D83D and DC62, are the same ones that make up the real pair for
        // U+1F462 near the end. So the halves must be replaced where they stand alone, while the
        // pair they form together stays whole.
        const QString typed = QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDC62) +
                              QStringLiteral("c\U0001F462d");
        // Each stray half becomes one U+FFFD in the same place, so the letters b and c after them
        // are kept and the length does not change.
        const QString stored = QStringLiteral("a\uFFFDb\uFFFDc\U0001F462d");

        const QString remindId = clsRemind().Add(QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 15), 1,
                                                 1, typed, 0, typed, typed, 0, QStringLiteral("0"), 0, typed);
        const std::optional<cReminds> remind = clsRemind().GetByID(remindId);
        QVERIFY(remind && remind->Count() == 1);
        QCOMPARE(remind->Item(1)->RemindText, stored);
        QCOMPARE(remind->Item(1)->WorkText, stored);
        QCOMPARE(remind->Item(1)->SoundFile, stored);
        QCOMPARE(remind->Item(1)->RemindAssort, stored);

        cTask task;
        task.TaskName = typed;
        task.TaskContent = typed;
        task.TaskPrament = typed;
        const cTasks tasks = cTaskManager().GetTask(cTaskCondition::ById(cTaskManager().Add(task)));
        QVERIFY(tasks.Count() == 1);
        QCOMPARE(tasks.Item(1)->TaskName, stored);
        QCOMPARE(tasks.Item(1)->TaskContent, stored);
        QCOMPARE(tasks.Item(1)->TaskPrament, stored);

        cPersonFields person;
        person.personName = typed;
        person.memorandum = typed;
        // AddPerson runs first and its identifier goes straight into GetPersonByID, so a failed
        // insert shows up as a missing row in the check below.
        const std::optional<RecordSet> contact = cPerson().GetPersonByID(cPerson().AddPerson(person));
        QVERIFY(contact && contact->RecordCount() == 1);
        QCOMPARE(contact->rows.first().value(QStringLiteral("personName")).toString(), stored);
        QCOMPARE(contact->rows.first().value(QStringLiteral("memorandum")).toString(), stored);

        QVERIFY(SetSetup(QStringLiteral("pw"), typed));
        QCOMPARE(GetSetup(QStringLiteral("pw")), stored);
        cAutoRecord().DoAutoRecord(QStringLiteral("RemindAssort"), typed);
        // A new database has no values under this code, so the list holds exactly the one text,
        // with its halves replaced.
        QCOMPARE(cAutoRecord().GetRecordValues(QStringLiteral("RemindAssort")), QStringList{stored});
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void keyToId_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The first character is cut off whatever it is, and the rest is returned unchanged. So
        // K20300101080000042 would give 20300101080000042, and a single letter or an empty key
        // gives an empty text.
        QTest::newRow("record key") << QStringLiteral("K20090315143005001")
                                    << QStringLiteral("20090315143005001");
        QTest::newRow("one letter") << QStringLiteral("k") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("group name") << QStringLiteral("k朋友") << QStringLiteral("朋友");
    }
    void keyToId() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(KeyToID(key), expected);
    }

    void nullToText() {
        QCOMPARE(NullToText(QVariant()), QString());
        // A QVariant can be null and still carry a type. Both this one and the wholly empty one
        // above must give an empty text.
        QCOMPARE(NullToText(QVariant(QMetaType(QMetaType::QString))), QString());
        QCOMPARE(NullToText(QVariant(42)), QStringLiteral("42"));
        QCOMPARE(NullToText(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    }

    // The columns are compared as whole sets, so an extra column fails the test just as a missing
    // one does. A change to the schema therefore needs a matching change in this list.
    void newDatabaseHasEveryTableAndColumn() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(QFile::exists(services.folder.Path() + QStringLiteral("/data/dat.db")));

        const QHash<QString, QStringList> expected = {
            {QStringLiteral("tRemind"),
             {"RemindID", "GroupID", "RemindType", "RemindTime", "RemindDate", "IsShowForm", "FormType",
              "RemindText", "WorkType", "WorkText", "SoundFile", "IsTask", "pcSound", "TypeValue",
              "RemindAssort", "IsDoRemind", "UID"}},
            {QStringLiteral("tTask"),
             {"TaskID", "TaskType", "TaskTime", "TaskValue", "TaskName", "TaskContent", "TaskPrament",
              "DoState", "UID"}},
            {QStringLiteral("tCalendarItem"), {"UID", "Sequence", "LastModified"}},
            {QStringLiteral("tSyncItem"), {"Collection", "UID", "Href", "ETag", "Hash"}},
            {QStringLiteral("tSyncCollection"), {"Collection", "SyncToken", "CTag"}},
            {QStringLiteral("pSetup"), {"SetupName", "SetupValue"}},
            {QStringLiteral("AutoRecord"), {"RecordCode", "RecordValue"}},
            {QStringLiteral("bus_person"),
             {"personID",
              "personName",
              "sex",
              "birthday",
              "subjection",
              "thetag",
              "mobilePhone",
              "fixedPhone",
              "EMail",
              "address",
              "city",
              "province",
              "postcode",
              "country",
              "ICQ",
              "MSN",
              "QQ",
              "homepage",
              "company",
              "Position",
              "fax",
              "comfixedPhone",
              "commobilePhone",
              "comEMail",
              "comhomepage",
              "comaddress",
              "comcity",
              "comprovince",
              "compostcode",
              "comcountry",
              "memorandum",
              "IDCard"}},
            {QStringLiteral("bus_tag"), {"tag_id", "tag_name", "tag_count"}},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(Columns(it.key()), Lower(it.value()));

        // Names are matched without regard to case in statements too.
        QVERIFY(Execute(QStringLiteral(
                    "insert into TREMIND (remindid, REMINDDATE) values ('1', '2009-03-15')")) == 1);
        // SQLite ignores case in table and column names, so the row inserted with other spellings
        // is found again here.
        const std::optional<RecordSet> found =
            Select(QStringLiteral("select RemindDate from tRemind where reminddate = ?"), {"2009-03-15"});
        QVERIFY(found);
        QCOMPARE(found->RecordCount(), 1);
    }

    void newDatabaseDefaultsVersionAndIndexes() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Select(QStringLiteral("pragma user_version"))->rows.first().value(0).toInt(),
                 kSchemaVersion);

        // Only the key is given, so the zero read back comes from the column's default. The next
        // pair of lines does the same for tasks.
        QCOMPARE(Execute(QStringLiteral("insert into tRemind (RemindID) values ('a')")), 1);
        QCOMPARE(Select(QStringLiteral("select IsDoRemind from tRemind"))->rows.first().value(0).toInt(), 0);
        QCOMPARE(Execute(QStringLiteral("insert into tTask (TaskID) values ('a')")), 1);
        QCOMPARE(Select(QStringLiteral("select DoState from tTask"))->rows.first().value(0).toInt(), 0);

        // Asks SQLite how it would run the search for one day, from the 15th up to but not
        // including the 16th. The detail text names an index when one is used, and a plain scan of
        // the table would not contain that word.
        const std::optional<RecordSet> plan =
            Select(QStringLiteral(
                       "explain query plan select * from tRemind where RemindDate >= ? and RemindDate < ?"),
                   {"2009-03-15", "2009-03-16"});
        QVERIFY(plan);
        QVERIFY(
            plan->rows.first().value(QStringLiteral("detail")).toString().contains(QLatin1String("INDEX")));
    }

    void newDatabaseRemembersTheTaskCategories() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const std::optional<RecordSet> set =
            Select(QStringLiteral("select RecordValue from AutoRecord where RecordCode = 'taskprament'"));
        QVERIFY(set);
        QStringList values;
        for (const QSqlRecord& row : set->rows)
            values.append(row.value(0).toString());
        // The query has no order by, so both lists are sorted before they are compared; the order
        // in which the categories were stored is not tested here.
        values.sort();
        QStringList expected = {"未知", "工作", "家庭", "成长", "人际", "健康", "财务"};
        expected.sort();
        QCOMPARE(values, expected);

        // Opening again keeps what is there and adds nothing.
        CloseDatabase();
        // Opening runs the same start-up steps on a database that already has its defaults. The
        // count must stay at seven, where adding them again would give fourteen.
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Select(QStringLiteral("select count(*) from AutoRecord"))->rows.first().value(0).toInt(), 7);
    }

    void fileThatIsNotADatabaseIsLeftAlone() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path() + QStringLiteral("/data")));
        const QString path = services.folder.Path() + QStringLiteral("/data/dat.db");
        static const char kHead[] = "Standard Jet DB\0\0 not really a database, but the user's data";
        // The length is passed explicitly because the text contains zero bytes, at which a plain C
        // string would end. The 1 is taken off for the terminating zero that the compiler adds.
        QByteArray garbage(kHead, sizeof kHead - 1);
        garbage += QByteArray(5000, '\x7f');
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();

        QString error;
        QVERIFY(!OpenDatabase(&error));
        QVERIFY2(error.contains(QLatin1String("dat.db")), qPrintable(error));
        // A refused file must not stay open behind the caller's back: later statements on the
        // shared connection would otherwise still reach it.
        QVERIFY(!gConn().isOpen());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
        // The folder must hold that one file and nothing else, so neither a journal nor a second
        // database may be left beside it.
        QCOMPARE(QDir(services.folder.Path() + QStringLiteral("/data")).entryList(QDir::Files),
                 QStringList{QStringLiteral("dat.db")});
    }

    // SQLite would take an empty file for a new database, and follow a link to a missing file and create it:
    // the user's data would be replaced by an empty database without a word. Both are refused and kept.
    void emptyOrDanglingDatabaseFileIsRefusedAndKept_data() {
        QTest::addColumn<QString>("target"); // where dat.db links to; empty: dat.db is an empty file
        QTest::addColumn<QString>("words");
        QTest::newRow("empty file") << QString() << QStringLiteral("0 字节");
        QTest::newRow("link to a missing file")
            << QStringLiteral("elsewhere.db") << QStringLiteral("符号链接");
        QTest::newRow("link into a missing folder")
            << QStringLiteral("/nonexistent-quillon-disk/dat.db") << QStringLiteral("符号链接");
    }
    void emptyOrDanglingDatabaseFileIsRefusedAndKept() {
        QFETCH(QString, target);
        QFETCH(QString, words);
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        if (target.isEmpty()) {
            QFile file(DatabasePath());
            // Opening for writing creates the file with no content. It is closed again when the
            // QFile goes out of scope at the end of the block, before the database is opened.
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // The link is made without its target, which Qt allows. A relative target such as
            // elsewhere.db is looked up from the folder the link is in.
            QVERIFY(QFile::link(target, DatabasePath()));
        }

        QString error;
        QVERIFY(!OpenDatabase(&error));
        QVERIFY2(error.contains(words), qPrintable(error));
        QVERIFY2(error.contains(DatabasePath()), qPrintable(error));
        QVERIFY(!gConn().isOpen());
        const QFileInfo kept(DatabasePath());
        if (target.isEmpty()) {
            QVERIFY(kept.isFile());
            QCOMPARE(kept.size(), 0);
        } else {
            QVERIFY(kept.isSymLink());
            // exists follows the link while isSymLink looks at the link itself, so the pair
            // together says that the link is still there and its target is still missing.
            QVERIFY(!kept.exists()); // the link still leads nowhere: nothing was created behind it
        }
        // QDir::System is needed for the listing because Qt counts a link without a target as a
        // system entry and would leave it out otherwise.
        QCOMPARE(QDir(DataFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("dat.db")});
    }

    // A first start cut short leaves an empty file with its journal: SQLite rolls it back to a new
    // database, which start-up then makes.
    void emptyFileWithItsJournalBecomesANewDatabase() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QFile file(DatabasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // SQLite looks for its rollback journal under the name of the database with -journal
        // added. Its presence is the one difference from the empty file that is refused in the
        // test above.
        QFile journal(DatabasePath() + QStringLiteral("-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.close();
        QString error;
        QVERIFY2(OpenDatabase(&error), qPrintable(error));
        // One column of one table is enough to show that the schema was made in the file and not
        // merely that the file could be opened.
        QVERIFY(Columns(QStringLiteral("tRemind")).contains(QStringLiteral("remindid")));
    }

    // A caller that wants no reason passes no error text: each refusal is still a refusal, the file kept.
    void refusalWithoutErrorTextStillRefuses_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("link to a missing file") << QStringLiteral("link");
        QTest::newRow("not a database") << QStringLiteral("garbage");
        QTest::newRow("read-only file") << QStringLiteral("read-only");
        QTest::newRow("program folder taken by a file") << QStringLiteral("blocked");
    }
    void refusalWithoutErrorTextStillRefuses() {
        QFETCH(QString, kind);
        TestServices services;
        if (kind == QLatin1String("blocked")) {
            // Creates a file at the path where the program folder belongs, so the data folder
            // cannot be made below it. This works because the folder does not exist yet at this
            // point.
            QFile blocker(services.folder.Path());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("read-only")) {
            // A complete database is made first and closed again, so the missing write permission
            // is the only reason left for refusing it.
            QVERIFY(services.OpenDatabase());
            CloseDatabase();
            QVERIFY(QFile::setPermissions(DatabasePath(), QFile::ReadOwner));
        } else {
            QVERIFY(QDir().mkpath(DataFolder()));
            if (kind == QLatin1String("link")) {
                QVERIFY(QFile::link(QStringLiteral("elsewhere.db"), DatabasePath()));
            } else {
                QFile file(DatabasePath());
                QVERIFY(file.open(QIODevice::WriteOnly));
                if (kind == QLatin1String("garbage"))
                    file.write(QByteArray(5000, '\x7f'));
            }
        }
        // Kinds that leave no regular file at the path, the link and the blocked folder, give an
        // empty array here and are passed over in the comparison at the end.
        const QByteArray before =
            QFileInfo(DatabasePath()).isFile() ? FileBytes(DatabasePath()) : QByteArray();

        {
            FileModesApply modes;
            // The null pointer is the point of the test: the paths that report a reason must check
            // it before they write to it.
            QVERIFY(!OpenDatabase(nullptr));
        }
        QVERIFY(!gConn().isOpen());
        if (QFileInfo(DatabasePath()).isFile())
            QCOMPARE(FileBytes(DatabasePath()), before);
    }

    void folderThatCannotBeMadeIsReported() {
        TestServices services;
        // The program folder's place is taken by a file.
        QFile blocker(services.folder.Path());
        // Takes the folder's name with a file, so that making the data folder fails. Opening
        // succeeds only while no folder of that name exists.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString error;
        QVERIFY(!OpenDatabase(&error));
        QVERIFY(!error.isEmpty());
    }

    void dataFolderIsMatchedWithoutRegardToCase() {
        TestServices services;
        // The folder is made with a capital D before the database is opened. It must be found and
        // used, since a second folder named data would split the user's files on a file system
        // that tells the two apart.
        QVERIFY(QDir().mkpath(services.folder.Path() + QStringLiteral("/Data")));
        QVERIFY(services.OpenDatabase());
        QVERIFY(QFile::exists(services.folder.Path() + QStringLiteral("/Data/dat.db")));
        QVERIFY(!QDir(services.folder.Path() + QStringLiteral("/data")).exists());
    }

    void delByKey() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The key holds a quote, a semicolon and a second statement. Bound as a value it is just a
        // text to compare with; pasted into the statement it would end the string early.
        const QString key = QStringLiteral("it's'; drop table bus_person; --");
        QCOMPARE(Execute(QStringLiteral("insert into bus_person (personID, personName) values (?, ?)"),
                         {key, "a"}),
                 1);
        QCOMPARE(Execute(QStringLiteral("insert into bus_person (personID, personName) values (?, ?)"),
                         {"b", "b"}),
                 1);
        QVERIFY(DelByKey(QStringLiteral("bus_person"), QStringLiteral("personid"), key));
        // One row is left, the one with key b, so the deletion matched the odd key exactly and
        // took nothing else with it.
        QCOMPARE(Select(QStringLiteral("select personID from bus_person"))->rows.size(), 1);
        QVERIFY(
            DelByKey(QStringLiteral("bus_person"), QStringLiteral("personID"), QStringLiteral("missing")));
        // Table and column names cannot be bound, so a name that is not a plain identifier has to
        // be refused. An unknown table gives false as well, unlike a key that matches nothing,
        // which counts as success.
        QVERIFY(!DelByKey(QStringLiteral("bus_person; drop table tTask"), QStringLiteral("personID"), "b"));
        QVERIFY(!DelByKey(QStringLiteral("no_such_table"), QStringLiteral("personID"), "b"));
        QCOMPARE(Select(QStringLiteral("select personID from bus_person"))->rows.size(), 1);
    }

    void getRecordSetReportsErrors() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const std::optional<RecordSet> none = GetRecordSet(QStringLiteral("select * from no_such_table"));
        QVERIFY(!none);
        QCOMPARE(services.messageBox.shown.size(), 1);
        // Only the start and the end of the message are fixed. The error number and description
        // between them come from the database and are not compared.
        QVERIFY(services.messageBox.shown.first().startsWith(QLatin1String("Error ")));
        QVERIFY(services.messageBox.shown.first().endsWith(
            QLatin1String(") in procedure GetRecordSet of Module mdDb")));

        const std::optional<RecordSet> empty =
            GetRecordSet(QStringLiteral("select * from bus_person where personName = ?"), {"it's"});
        // A query without matches is a success with zero rows, not an absent result. The number of
        // messages stays at one, the one from the failed query above.
        QVERIFY(empty);
        QCOMPARE(empty->RecordCount(), 0);
        QCOMPARE(services.messageBox.shown.size(), 1);
    }

    void transactionRollsBackWhenNotCommitted() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        {
            // The transaction is bound to this block. Leaving it without a call to Commit rolls
            // the insert back, so the table is empty when it is read after the block.
            Transaction transaction;
            QVERIFY(transaction.IsOpen());
            QCOMPARE(Execute(QStringLiteral("insert into tTask (TaskID) values ('x')")), 1);
        }
        QCOMPARE(Select(QStringLiteral("select * from tTask"))->RecordCount(), 0);
        {
            // The same steps with Commit keep the row. That this transaction can begin at all also
            // shows that the first one was properly ended.
            Transaction transaction;
            QCOMPARE(Execute(QStringLiteral("insert into tTask (TaskID) values ('y')")), 1);
            QVERIFY(transaction.Commit());
        }
        QCOMPARE(Select(QStringLiteral("select * from tTask"))->RecordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
