/*
 * Exercises the store of remembered values, which keeps lists of texts under codes in the
 * AutoRecord table, with a newly opened database for each test. The tests write through
 * DoAutoRecord and read back through GetRecordValues or GetRecord. Many calls use a temporary
 * cAutoRecord, which works because the values live in the database and not in the object. Refused
 * values and failing SQL must show only in the results, so the list of shown message boxes is
 * checked to be empty as well.
 */
#include "Fakes.h"

#include "store/AutoRecord.h"
#include "store/Database.h"

#include <QtTest>

class TestAutoRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codesAreStoredAndMatchedInLowerCase() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // A new database already holds task categories under this same code. They are removed
        // first, or the list compared below would begin with them.
        QVERIFY(Execute(QStringLiteral("delete from AutoRecord")) >= 0);
        cAutoRecord().DoAutoRecord(QStringLiteral("TaskPrament"), QStringLiteral("工作"));
        cAutoRecord().DoAutoRecord(QStringLiteral("TASKPRAMENT"), QStringLiteral("家庭"));
        // Two spellings of one code have to end up as a single stored code, so distinct gives one
        // row and both values share one list.
        const std::optional<RecordSet> codes =
            Select(QStringLiteral("select distinct RecordCode from AutoRecord"));
        QVERIFY(codes);
        QCOMPARE(codes->RecordCount(), 1);
        QCOMPARE(codes->rows.first().value(0).toString(), QStringLiteral("taskprament"));
        QCOMPARE(cAutoRecord().GetRecordValues(QStringLiteral("taskprament")),
                 (QStringList{QStringLiteral("工作"), QStringLiteral("家庭")}));
        QCOMPARE(cAutoRecord().GetRecordValues(QStringLiteral("TaskPrament")).size(), 2);
        QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), QStringList());
    }

    void getRecordGivesTheValueColumnInTheOrderRemembered() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The order z, a, m is neither ascending nor descending, so a query that sorted by value
        // would fail the comparison below.
        for (const char* value : {"z", "a", "m"})
            cAutoRecord().DoAutoRecord(kRemindAssortList, QString::fromLatin1(value));
        const std::optional<RecordSet> set = cAutoRecord().GetRecord(kRemindAssortList);
        QVERIFY(set);
        QCOMPARE(set->rows.first().count(), 1);
        QCOMPARE(set->rows.first().fieldName(0), QStringLiteral("RecordValue"));
        QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), (QStringList{"z", "a", "m"}));
    }

    void newDatabaseOffersTheTaskCategories() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(cAutoRecord().GetRecordValues(kTaskPramentList).value(0), QStringLiteral("未知"));
    }

    void duplicatesAndBlanksAreRefusedSilently_data() {
        QTest::addColumn<QStringList>("remembered");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("same value twice") << QStringList{"a", "a"} << QStringList{"a"};
        QTest::newRow("empty value") << QStringList{"", "b"} << QStringList{"b"};
        QTest::newRow("blank value") << QStringList{"   ", "b"} << QStringList{"b"};
        // Folding to lower case applies to the code alone. Values are compared exactly, so a and A
        // are two entries.
        QTest::newRow("case differs: two values") << QStringList{"a", "A"} << QStringList{"a", "A"};
        // The second "it's" is dropped as a duplicate, so the apostrophe has to survive both the
        // lookup and the insert. The value made of two apostrophes must come back as two, not one.
        QTest::newRow("apostrophes") << QStringList{"it's", "it's", "''"} << QStringList{"it's", "''"};
        QTest::newRow("wildcards and backslashes")
            << QStringList{"50%", "a_b", "c:\\d"} << QStringList{"50%", "a_b", "c:\\d"};
        QTest::newRow("10000 characters")
            << QStringList{QString(10000, QLatin1Char('v'))} << QStringList{QString(10000, QLatin1Char('v'))};
    }
    void duplicatesAndBlanksAreRefusedSilently() {
        QFETCH(QStringList, remembered);
        QFETCH(QStringList, listed);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        for (const QString& value : remembered)
            cAutoRecord().DoAutoRecord(kRemindAssortList, value);
        QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), listed);
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void delRecordRemovesOnlyThatValue() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cAutoRecord store;
        store.DoAutoRecord(kRemindAssortList, QStringLiteral("O'Neil's"));
        store.DoAutoRecord(kRemindAssortList, QStringLiteral("other"));
        store.DoAutoRecord(kTaskPramentList, QStringLiteral("O'Neil's"));
        // The code is given in capitals to show that deletion folds it too. The same value under
        // the other code must survive, because code and value together select the row.
        QVERIFY(store.DelRecord(QStringLiteral("REMINDASSORT"), QStringLiteral("O'Neil's")));
        QCOMPARE(store.GetRecordValues(kRemindAssortList), QStringList{"other"});
        QVERIFY(store.GetRecordValues(kTaskPramentList).contains(QStringLiteral("O'Neil's")));
        // Nothing matched: still true.
        QVERIFY(store.DelRecord(kRemindAssortList, QStringLiteral("absent")));
    }

    void errorsGiveNeutralResults() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // With the table gone the store's statements fail. GetRecord then gives no set and
        // DelRecord gives false, while GetRecordValues gives the same empty list as for an unknown
        // code.
        QVERIFY(Execute(QStringLiteral("drop table AutoRecord")) >= 0);
        cAutoRecord store;
        QVERIFY(!store.GetRecord(kTaskPramentList));
        QCOMPARE(store.GetRecordValues(kTaskPramentList), QStringList());
        store.DoAutoRecord(kTaskPramentList, QStringLiteral("x")); // ignored
        QVERIFY(!store.DelRecord(kTaskPramentList, QStringLiteral("x")));
        QVERIFY(services.messageBox.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAutoRecord)
#include "test_autorecord.moc"
