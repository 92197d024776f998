/*
 * Exercises contact storage, tag counting, contact search and error reporting against a real SQL
 * database, with fakes standing in for the user interface. A test that needs data creates a
 * TestServices object first and then opens the database through it, since the free functions and
 * cPerson calls take no connection argument. Contacts are written through cPerson or the helper
 * below, tags through CountTag and CountTags, and results are read back as plain lists that
 * compare in one step. Failures are provoked by dropping a table or adding a trigger. The error
 * text and the fake message box then show which path the failure took.
 */
#include "Fakes.h"

#include "contacts/Person.h"
#include "contacts/ShowErrMsg.h"
#include "contacts/Tags.h"
#include "store/Database.h"

#include <QtTest>

namespace {
// Fills only the name, sex, group and tags, and hands back the ID from AddPerson. Tags left out
// stay nullopt, which is stored as null. The tag text goes straight into the contact row and
// leaves bus_tag untouched, so a test that needs counts must call CountTag or CountTags itself.
QString AddContact(const QString& name, const QString& group = QString(),
                   const std::optional<QString>& tags = std::nullopt) {
    cPersonFields fields;
    fields.personName = name;
    fields.sex = QStringLiteral("男");
    fields.subjection = group;
    fields.thetag = tags;
    return cPerson().AddPerson(fields);
}

// A failed query (nullopt) and a query without matches both give an empty list. A test that
// expects no names therefore needs another check, such as an empty messageBox.shown, to tell the
// two apart.
QStringList Names(const std::optional<RecordSet>& set) {
    QStringList names;
    if (set) {
        for (const QSqlRecord& row : set->rows)
            names.append(NullToText(row.value(QStringLiteral("personName"))));
    }
    return names;
}

// tag_name -> tag_count as text ("" for null), in tag_id order.
QList<QPair<QString, QString>> TagCounts() {
    // Ordering by tag_id makes the list follow the order in which tags were first inserted, so
    // expected values can be written in that order. Counts are text so that a null count can be
    // told from 0.
    QList<QPair<QString, QString>> counts;
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select tag_name, tag_count from bus_tag order by tag_id"));
    if (set) {
        for (const QSqlRecord& row : set->rows)
            counts.append({NullToText(row.value(0)), NullToText(row.value(1))});
    }
    return counts;
}

using Counts = QList<QPair<QString, QString>>;

// Records the icon and buttons of each call and answers Ok at once. The text is ignored here
// because showErrMsg checks it through the fake in TestServices.
class IconBox final : public IMessageBox {
public:
    QList<Icon> icons;
    QList<Buttons> buttons;
    Answer Show(const QString&, Buttons shownButtons, Icon icon) override {
        icons.append(icon);
        buttons.append(shownButtons);
        return Answer::Ok;
    }
};
} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data is not a test itself: it
// supplies rows, and the slot of the same name without the suffix runs once for each row.
class TestContacts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countTags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("counted");
        // Text made of spaces alone gives an empty stored text and no tag rows, just as empty
        // input does.
        QTest::newRow("only spaces") << QStringLiteral("   ") << QString() << QStringList();
        QTest::newRow("empty") << QString() << QString() << QStringList();
        QTest::newRow("two spaces between")
            << QStringLiteral("a  b") << QStringLiteral("a b") << QStringList{"a", "b"};
        // Outer and doubled spaces go, but the repeated tag stays in the stored text. "  a  b a "
        // becomes "a b a", while the table gets one row for a and one for b.
        QTest::newRow("runs of spaces and a repeat")
            << QStringLiteral("  a  b a ") << QStringLiteral("a b a") << QStringList{"a", "b"};
        // Only the ordinary space separates tags. A tab or U+3000 is part of the tag, so "x\ty"
        // remains a single tag.
        QTest::newRow("tab and ideographic space stay inside")
            << QStringLiteral(" x\ty \u3000z\u3000 w") << QStringLiteral("x\ty \u3000z\u3000 w")
            << QStringList{QStringLiteral("x\ty"), QStringLiteral("\u3000z\u3000"), QStringLiteral("w")};
        QTest::newRow("wildcards apostrophes backslashes")
            << QStringLiteral("50% a_b it's c:\\x") << QStringLiteral("50% a_b it's c:\\x")
            << QStringList{"50%", "a_b", "it's", "c:\\x"};
    }
    void countTags() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QStringList, counted);
        // Each data row builds its own services and database. The expected lists rely on bus_tag
        // being empty at this point.
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The result is nullopt on failure and the tidied text on success, so it must be checked
        // before it is dereferenced. True marks the tags as those of a new contact.
        const std::optional<QString> result = CountTags(text, true);
        QVERIFY(result);
        QCOMPARE(*result, stored);
        QStringList names;
        for (const auto& [name, count] : TagCounts())
            names.append(name);
        // Compares names in tag_id order, which also shows that a repeated tag adds no second row.
        QCOMPARE(names, counted);
    }

    void repeatedTagIsCountedTwice() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(*CountTags(QStringLiteral("  a  b a "), true), QStringLiteral("a b a"));
        // The text splits into a, b, a. The first a inserts a row with count 1, b does the same,
        // and the second a raises its row to 2. The extra parentheses keep the commas in the
        // braces from splitting the macro arguments.
        QCOMPARE(TagCounts(), (Counts{{"a", "2"}, {"b", "1"}}));
    }

    // New contact counts every tag; an existing contact only adds tags not known yet.
    void countingSequence() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Execute returns the number of affected rows, so 1 confirms the insert. Starting a at 3
        // lets the next step tell raising a count from setting it.
        QVERIFY(Execute(QStringLiteral("insert into bus_tag (tag_name, tag_count) values ('a', 3)")) == 1);

        // A known tag goes up by one (a from 3 to 4) and an unknown tag starts at 1 (b).
        QCOMPARE(*CountTags(QStringLiteral("a b"), true), QStringLiteral("a b")); // new contact
        QCOMPARE(TagCounts(), (Counts{{"a", "4"}, {"b", "1"}}));

        // With false, known tags are left alone. Otherwise saving the same contact again and again
        // would inflate its counts.
        QCOMPARE(*CountTags(QStringLiteral("a b"), false), QStringLiteral("a b")); // existing, unchanged
        QCOMPARE(TagCounts(), (Counts{{"a", "4"}, {"b", "1"}}));

        // Only c is unknown, so it enters with count 1 while a and b keep their values.
        QCOMPARE(*CountTags(QStringLiteral("a b c"), false), QStringLiteral("a b c")); // new tag in an edit
        QCOMPARE(TagCounts(), (Counts{{"a", "4"}, {"b", "1"}, {"c", "1"}}));

        QCOMPARE(*CountTags(QStringLiteral("c"), true), QStringLiteral("c")); // another new contact
        QCOMPARE(TagCounts(), (Counts{{"a", "4"}, {"b", "1"}, {"c", "2"}}));
    }

    // In SQL null plus 1 is null, so counting a tag whose count is null succeeds without changing
    // it. TagCounts shows the null as "".
    void nullCountStaysNull() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Execute(QStringLiteral("insert into bus_tag (tag_name, tag_count) values ('n', null)")) == 1);
        QVERIFY(CountTag(QStringLiteral("n"), true));
        QCOMPARE(TagCounts(), (Counts{{"n", ""}}));
    }

    void countTagErrorIsReported() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // This call works while the table exists, so the later failure comes from the drop alone.
        QVERIFY(CountTag(QStringLiteral("first"), true));
        // Dropping a table has no meaningful row count, so the check only asks for a result that
        // is not negative.
        QVERIFY(Execute(QStringLiteral("drop table bus_tag")) >= 0);
        QString error;
        QVERIFY(!CountTags(QStringLiteral("a b"), true, &error));
        QVERIFY(!error.isEmpty());
        // A failed count goes back to the caller through the error argument. Showing it is left to
        // the caller, so no box may appear.
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void tagsByFallingCount() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // Tags are inserted with rising counts x=1, y=2, z=3. The expected order is the reverse of
        // the insertion order, so it cannot come about without sorting.
        CountTags(QStringLiteral("x y y z z z"), true);
        const std::optional<RecordSet> tags = GetTags();
        QVERIFY(tags);
        QStringList order;
        for (const QSqlRecord& row : tags->rows)
            order.append(row.value(QStringLiteral("tag_name")).toString() + QLatin1Char('=') +
                         NullToText(row.value(QStringLiteral("tag_count"))));
        QCOMPARE(order, (QStringList{"z=3", "y=2", "x=1"}));
        QVERIFY(tags->rows.first().value(QStringLiteral("tag_id")).toLongLong() > 0);
    }

    void tagQueryMatchesSubstrings_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QStringList>("found");
        // Matches may sit at the start, the end or the whole of a tag. The expected names are in
        // name order, not in the order the contacts were added.
        QTest::newRow("ab") << QStringLiteral("ab") << QStringList{"abc", "plain ab", "xab"};
        QTest::newRow("percent matches itself") << QStringLiteral("5%") << QStringList{"percent"};
        QTest::newRow("underscore matches itself") << QStringLiteral("a_b") << QStringList{"underscore"};
        QTest::newRow("backslash") << QStringLiteral("c:\\") << QStringList{"backslash"};
        QTest::newRow("apostrophe") << QStringLiteral("o'k") << QStringList{"apostrophe"};
        QTest::newRow("ideographic space kept") << QStringLiteral("家\u3000人") << QStringList{"wide"};
        QTest::newRow("nothing") << QStringLiteral("zz") << QStringList();
    }
    void tagQueryMatchesSubstrings() {
        QFETCH(QString, tag);
        QFETCH(QStringList, found);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddContact(QStringLiteral("abc"), {}, QStringLiteral("abc"));
        AddContact(QStringLiteral("xab"), {}, QStringLiteral("q xab"));
        AddContact(QStringLiteral("plain ab"), {}, QStringLiteral("ab"));
        // Holds the near misses. If the underscore were a wildcard, "a_b" would also find "a-b"
        // and "axb", and if percent were one, "5%" would also find "5x".
        AddContact(QStringLiteral("a-b"), {}, QStringLiteral("a-b axb 5x"));
        AddContact(QStringLiteral("percent"), {}, QStringLiteral("5%"));
        AddContact(QStringLiteral("underscore"), {}, QStringLiteral("a_b"));
        AddContact(QStringLiteral("backslash"), {}, QStringLiteral("c:\\x"));
        AddContact(QStringLiteral("apostrophe"), {}, QStringLiteral("o'k"));
        AddContact(QStringLiteral("wide"), {}, QStringLiteral("家\u3000人"));
        // Its tags are null, and no row expects it, so a null tag text must not match.
        AddContact(QStringLiteral("untagged"));
        QCOMPARE(Names(cPerson().GetPersonByTag(tag)), found);
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    // like refuses patterns of 50,000 bytes and more; a long tag is still found, and wildcards stay literal.
    void longTagIsFound() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The tag is 60,002 bytes long, above the limit for like, and ends in both wildcard
        // characters so that the long route is tested for literal matching too.
        const QString tag = QString(60000, QLatin1Char('q')) + QStringLiteral("%_");
        AddContact(QStringLiteral("long"), {}, QStringLiteral("x") + tag + QStringLiteral("y"));
        AddContact(QStringLiteral("short"), {}, QStringLiteral("qqq"));
        QCOMPARE(Names(cPerson().GetPersonByTag(tag)), QStringList{"long"});
        // Same length, but with xx in place of the two wildcard characters. Finding nothing shows
        // that the end of a long tag is compared as well.
        QCOMPARE(Names(cPerson().GetPersonByTag(QString(60000, QLatin1Char('q')) + QStringLiteral("xx"))),
                 QStringList());
        // A short pattern ignores the case of ASCII letters, so QQQ finds the lower case q runs in
        // both contacts.
        QCOMPARE(Names(cPerson().GetPersonByTag(QStringLiteral("QQQ"))), (QStringList{"long", "short"}));
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void groupsInOrderWithTheEmptyGroup() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddContact(QStringLiteral("b1"), QStringLiteral("B"));
        AddContact(QStringLiteral("e1"), QString());
        AddContact(QStringLiteral("a1"), QStringLiteral("A"));
        AddContact(QStringLiteral("b2"), QStringLiteral("B"));
        AddContact(QStringLiteral("q1"), QStringLiteral("O'Brien's"));
        // Five contacts give four groups: B holds two contacts but is listed once, and the empty
        // group comes first.
        const std::optional<RecordSet> groups = cPerson().GetSubjection();
        QVERIFY(groups);
        QStringList names;
        for (const QSqlRecord& row : groups->rows)
            names.append(NullToText(row.value(QStringLiteral("subjection"))));
        QCOMPARE(names, (QStringList{QString(), "A", "B", "O'Brien's"}));

        // An empty group name selects the contacts without a group. It does not mean all contacts.
        QCOMPARE(Names(cPerson().GetPersonBySubjection(QString())), QStringList{"e1"});
        QCOMPARE(Names(cPerson().GetPersonBySubjection(QStringLiteral("B"))), (QStringList{"b1", "b2"}));
        QCOMPARE(Names(cPerson().GetPersonBySubjection(QStringLiteral("O'Brien's"))), QStringList{"q1"});
    }

    void contactsOrderedByName() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // The contacts are added in the opposite of the expected order, so insertion order cannot
        // pass. Latin letters sort before Chinese characters by code point.
        AddContact(QStringLiteral("王五"), QStringLiteral("g"));
        AddContact(QStringLiteral("Bob"), QStringLiteral("g"));
        AddContact(QStringLiteral("Alice"), QStringLiteral("g"));
        QCOMPARE(Names(cPerson().GetPersonBySubjection(QStringLiteral("g"))),
                 (QStringList{"Alice", "Bob", QStringLiteral("王五")}));
    }

    void addAndUpdateEveryColumn() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields fields;
        // Combines quotes, wildcards, a backslash, a trailing space before the long part and
        // 10,000 Chinese characters, to show that text is stored unchanged and not cut.
        const QString odd = QStringLiteral("it's 50% a_b \\ ") + QString(10000, QChar(0x4E2D));
        fields.personName = odd;
        fields.sex = QStringLiteral("女");
        fields.address = QStringLiteral("line 1\r\nline 2");
        fields.memorandum = odd;
        fields.comcountry = QStringLiteral("中国");
        QString error;
        const QString id = cPerson().AddPerson(fields, &error);
        // A successful add returns an ID of 17 characters. An empty string would mean failure.
        QCOMPARE(id.size(), 17);

        std::optional<RecordSet> set = cPerson().GetPersonByID(id);
        QVERIFY(set);
        QCOMPARE(set->RecordCount(), 1);
        QSqlRecord row = set->rows.first();
        // The equal count together with the name check below shows that the row has the columns of
        // PersonColumns and no others.
        QCOMPARE(row.count(), PersonColumns().size());
        for (const QString& column : PersonColumns())
            QVERIFY2(row.indexOf(column) >= 0, qPrintable(column));
        QCOMPARE(row.value(QStringLiteral("personName")).toString(), odd);
        QCOMPARE(row.value(QStringLiteral("memorandum")).toString(), odd);
        QCOMPARE(row.value(QStringLiteral("address")).toString(), QStringLiteral("line 1\r\nline 2"));
        QVERIFY(row.value(QStringLiteral("birthday")).isNull()); // never given
        QVERIFY(row.value(QStringLiteral("thetag")).isNull());   // no tags typed
        QVERIFY(row.value(QStringLiteral("IDCard")).isNull());
        // A box left empty is the empty text, not null.
        QVERIFY(!row.value(QStringLiteral("fax")).isNull());
        QCOMPARE(row.value(QStringLiteral("fax")).toString(), QString());

        // An edit with a birthday and tags; then one without: both stay.
        fields.birthday = QDate(1980, 2, 29);
        fields.thetag = QStringLiteral("a b");
        fields.personName = QStringLiteral("renamed");
        QCOMPARE(cPerson().UpdatePerson(id, fields), cPerson::UpdateResult::Saved);
        // An unset optional means "leave the stored value alone", not "clear it". The second
        // update therefore changes the city while birthday and tags keep the values of the first.
        fields.birthday.reset();
        fields.thetag.reset();
        fields.city = QStringLiteral("上海");
        QCOMPARE(cPerson().UpdatePerson(id, fields), cPerson::UpdateResult::Saved);
        row = cPerson().GetPersonByID(id)->rows.first();
        QCOMPARE(NullToText(row.value(QStringLiteral("birthday"))), QStringLiteral("1980-02-29"));
        QCOMPARE(NullToText(row.value(QStringLiteral("thetag"))), QStringLiteral("a b"));
        QCOMPARE(NullToText(row.value(QStringLiteral("city"))), QStringLiteral("上海"));
        QCOMPARE(NullToText(row.value(QStringLiteral("personName"))), QStringLiteral("renamed"));
        QCOMPARE(NullToText(row.value(QStringLiteral("personID"))), id);
    }

    void updateOfADeletedContactIsNotFound() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = AddContact(QStringLiteral("gone"));
        QVERIFY(DelByKey(QStringLiteral("bus_person"), QStringLiteral("personID"), id));
        // An update that meets no row is reported as NotFound, which callers can tell from Failed,
        // the result for a database error.
        QCOMPARE(cPerson().UpdatePerson(id, cPersonFields()), cPerson::UpdateResult::NotFound);
        // Looking up an ID that is gone is a successful query with no rows, so the set exists and
        // its count is 0.
        QCOMPARE(cPerson().GetPersonByID(id)->RecordCount(), 0);
    }

    // ---- the editor's save: the tags and the person together ----

    void savePersonCountsTheTagsWithTheContact() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields fields;
        fields.personName = QStringLiteral("甲");
        QString id;
        // The ID is passed by pointer and works both ways. Empty means a new contact and receives
        // the new ID, while a filled one selects the contact to update. The tags come as a
        // separate argument, and their tidied form is what ends up in thetag.
        QCOMPARE(cPerson().SavePerson(&id, fields, QStringLiteral(" a  b a "), nullptr),
                 cPerson::UpdateResult::Saved);
        QCOMPARE(id.size(), 17);
        QCOMPARE(NullToText(cPerson().GetPersonByID(id)->rows.first().value(QStringLiteral("thetag"))),
                 QStringLiteral("a b a"));
        QCOMPARE(TagCounts(), (Counts{{"a", "2"}, {"b", "1"}}));
        // Saved again as an existing contact: only the tag not known yet is counted.
        const QString first = id;
        // The ID is filled now, so this is an update: a is known and stays at 2, and c enters with
        // 1.
        QCOMPARE(cPerson().SavePerson(&id, fields, QStringLiteral("a c"), nullptr),
                 cPerson::UpdateResult::Saved);
        QCOMPARE(id, first);
        QCOMPARE(TagCounts(), (Counts{{"a", "2"}, {"b", "1"}, {"c", "1"}}));
        QCOMPARE(cPerson().GetPersonByID(id)->RecordCount(), 1);
    }

    // The person cannot be written (the database refuses it): the tags counted before are taken back with it.
    void failedSaveLeavesTheTagCountsAsTheyWere_data() {
        QTest::addColumn<bool>("adding");
        QTest::newRow("new contact") << true;
        QTest::newRow("existing contact") << false;
    }
    void failedSaveLeavesTheTagCountsAsTheyWere() {
        QFETCH(bool, adding);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString existing = AddContact(QStringLiteral("甲"), QString(), QStringLiteral("a"));
        // AddContact stored the tag a without counting it, so three calls bring its count to
        // exactly 3.
        for (int i = 0; i < 3; ++i)
            QVERIFY(CountTag(QStringLiteral("a"), true));
        QCOMPARE(TagCounts(), (Counts{{"a", "3"}}));
        // The trigger aborts only the kind of write this row tests, insert or update. Counting
        // tags still works, so the failure comes at the person row and the rollback has something
        // to undo.
        QVERIFY(Execute(QStringLiteral("create trigger refuse before %1 on bus_person "
                                       "begin select raise(abort, '磁盘已满'); end")
                            .arg(adding ? QStringLiteral("insert") : QStringLiteral("update"))) >= 0);
        cPersonFields fields;
        fields.personName = QStringLiteral("乙");
        QString id = adding ? QString() : existing;
        QString error;
        QCOMPARE(cPerson().SavePerson(&id, fields, QStringLiteral("a b"), &error),
                 cPerson::UpdateResult::Failed);
        QVERIFY2(error.contains(QStringLiteral("磁盘已满")), qPrintable(error));
        // On failure the ID keeps its old value. A failed add must leave it empty, or the retry
        // below would be taken for an update of a contact that does not exist.
        QCOMPARE(id, adding ? QString() : existing);
        QCOMPARE(TagCounts(), (Counts{{"a", "3"}}));
        // For a new contact this shows that no row was added, and for the existing one that the
        // name was not changed.
        QCOMPARE(Names(cPerson().GetAllPersons()), QStringList{QStringLiteral("甲")});
        // The connection is out of the transaction: the next save goes through.
        QVERIFY(Execute(QStringLiteral("drop trigger refuse")) >= 0);
        QCOMPARE(cPerson().SavePerson(&id, fields, QStringLiteral("a b"), nullptr),
                 cPerson::UpdateResult::Saved);
        // After the retry a new contact raises a from 3 to 4, while the existing one leaves it at
        // 3. The unknown tag b gets 1 in both cases.
        QCOMPARE(TagCounts(), adding ? (Counts{{"a", "4"}, {"b", "1"}}) : (Counts{{"a", "3"}, {"b", "1"}}));
    }

    void saveOfADeletedContactIsNotFoundAndCountsNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QString id = AddContact(QStringLiteral("gone"));
        QVERIFY(cPerson().DeletePerson(id));
        // NotFound must undo the tags just as Failed does. Otherwise x would be left in bus_tag
        // with no contact using it.
        QCOMPARE(cPerson().SavePerson(&id, cPersonFields(), QStringLiteral("x"), nullptr),
                 cPerson::UpdateResult::NotFound);
        QVERIFY(TagCounts().isEmpty());
        QCOMPARE(cPerson().GetAllPersons()->RecordCount(), 0);
    }

    // An export hands every contact a UID once; deleting the contact takes its UID along.
    void exportGivesAUidOnceAndDeleteTakesItAlong() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString a = AddContact(QStringLiteral("乙"));
        const QString b = AddContact(QStringLiteral("甲"));
        // An empty list of IDs asks for every contact. A list with IDs, as used further down,
        // limits the export to those.
        const std::optional<QList<cPersonFields>> first = cPerson().PersonsForExport({});
        QVERIFY(first);
        QCOMPARE(first->size(), 2);
        QCOMPARE(first->at(0).personName, QStringLiteral("乙")); // by name (U+4E59 before U+7532)
        QVERIFY(!first->at(0).uid.isEmpty());
        QVERIFY(first->at(0).uid != first->at(1).uid);
        const std::optional<QList<cPersonFields>> listed = cPerson().PersonsForExport({a});
        QVERIFY(listed);
        QCOMPARE(listed->size(), 1);
        // The second export returns the UID given by the first one, so a contact keeps its
        // identity from one export to the next.
        QCOMPARE(listed->first().uid, first->at(0).uid);
        QVERIFY(cPerson().DeletePerson(a));
        // Both contacts had a row here after the first export. With a deleted, the one left must
        // belong to b.
        QCOMPARE(Select(QStringLiteral("select personID from tContactUid"))->RecordCount(), 1);
        QCOMPARE(Select(QStringLiteral("select personID from tContactUid"))->rows.first().value(0).toString(),
                 b);
    }

    void findPersons_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("part of a name") << QStringLiteral("张") << QStringList{"张三"};
        // Phone numbers are compared without separators: "138 0013 8000" becomes "13800138000",
        // which contains "13800138". The typed text may have spaces as well, as the next row
        // shows.
        QTest::newRow("mobile without its spaces") << QStringLiteral("13800138") << QStringList{"张三"};
        QTest::newRow("mobile with spaces") << QStringLiteral("0013 8000") << QStringList{"张三"};
        QTest::newRow("fixed phone without the dash") << QStringLiteral("01062345678") << QStringList{"李四"};
        QTest::newRow("work mobile") << QStringLiteral("1111") << QStringList{"王五"};
        QTest::newRow("mail in other case") << QStringLiteral("EXAMPLE.COM") << QStringList{"张三"};
        QTest::newRow("work mail") << QStringLiteral("li@") << QStringList{"李四"};
        QTest::newRow("part of two tags") << QStringLiteral("同") << QStringList{"张三", "李四"};
        QTest::newRow("percent as itself") << QStringLiteral("%") << QStringList{"50%"};
        QTest::newRow("underscore as itself") << QStringLiteral("_") << QStringList();
        QTest::newRow("apostrophe") << QStringLiteral("o'b") << QStringList{"O'Brien"};
        // Blank input finds nobody. Without this rule an empty pattern would match every contact.
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList();
        QTest::newRow("nobody") << QStringLiteral("无此人") << QStringList();
    }
    void findPersons() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields zhang;
        zhang.personName = QStringLiteral("张三");
        zhang.mobilePhone = QStringLiteral("138 0013 8000");
        zhang.EMail = QStringLiteral("zhang@Example.com");
        zhang.thetag = QStringLiteral("朋友 同学");
        cPersonFields li;
        li.personName = QStringLiteral("李四");
        li.fixedPhone = QStringLiteral("010-62345678");
        li.comEMail = QStringLiteral("li@work.cn");
        li.thetag = QStringLiteral("同事");
        cPersonFields wang;
        wang.personName = QStringLiteral("王五");
        wang.commobilePhone = QStringLiteral("13900001111");
        wang.memorandum = QStringLiteral("张"); // the memo is not searched
        cPersonFields percent;
        percent.personName = QStringLiteral("50%");
        cPersonFields obrien;
        obrien.personName = QStringLiteral("O'Brien");
        for (const cPersonFields& person : {zhang, li, wang, percent, obrien})
            QVERIFY(!cPerson().AddPerson(person).isEmpty());
        QStringList names = Names(cPerson().FindPersons(typed));
        // Both lists are sorted before comparing, so this test checks who is found and leaves the
        // order of FindPersons open.
        names.sort();
        found.sort();
        QCOMPARE(names, found);
    }

    void writeErrorsAreReportedNotShown() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = AddContact(QStringLiteral("x"));
        QVERIFY(Execute(QStringLiteral("drop table bus_person")) >= 0);
        QString error;
        QCOMPARE(cPerson().AddPerson(cPersonFields(), &error), QString());
        QVERIFY(!error.isEmpty());
        // Cleared so that the text checked after UpdatePerson cannot be left over from AddPerson.
        error.clear();
        QCOMPARE(cPerson().UpdatePerson(id, cPersonFields(), &error), cPerson::UpdateResult::Failed);
        QVERIFY(!error.isEmpty());
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void failedQueryShowsTheGetRecordSetMessage() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Execute(QStringLiteral("drop table bus_person")) >= 0);
        QVERIFY(!cPerson().GetPersonByTag(QStringLiteral("a")));
        // Reads behave differently from writes: the query function takes no error argument, so the
        // failure shows exactly one message box and returns nullopt.
        QCOMPARE(services.messageBox.shown.size(), 1);
        // Only the end of the message is compared, because the beginning carries details of the
        // failure itself.
        QVERIFY(services.messageBox.shown.first().endsWith(
            QStringLiteral(") in procedure GetRecordSet of Module mdDb")));
    }

    void byIdCard() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString id = AddContact(QStringLiteral("card"));
        AddContact(QStringLiteral("other"));
        // The helper does not set IDCard, so it is written by SQL with bound values. The
        // apostrophe in the number checks that the lookup copes with quotes.
        QVERIFY(Execute(QStringLiteral("update bus_person set IDCard = ? where personID = ?"),
                        {QStringLiteral("1101'X"), id}) == 1);
        QCOMPARE(Names(cPerson().GetPersonByIDCard(QStringLiteral("1101'X"))), QStringList{"card"});
    }

    void showErrMsg_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // With a description, the text has two labelled parts separated by an empty line. Without
        // one, the first label and the empty line are left out too.
        QTest::newRow("with text")
            << QStringLiteral("保存数据时出错，请稍后重试！")
            << QStringLiteral("错误描述: 保存数据时出错，请稍后重试！\r\n\r\n错误信息: disk full");
        QTest::newRow("without text") << QString() << QStringLiteral("错误信息: disk full");
    }
    void showErrMsg() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TestServices services;
        ShowErrMsg(QStringLiteral("disk full"), text);
        QCOMPARE(services.messageBox.shown, QStringList{expected});

        IconBox box;
        // Puts box in place of the fake from TestServices while the guard lives. The box is
        // declared before the guard, so it is destroyed after it and never left installed once
        // gone.
        ServiceGuard<IMessageBox> guard(&box);
        ShowErrMsg(QStringLiteral("disk full"), text);
        // A list with one entry checks both the icon and that the box was shown exactly once.
        QCOMPARE(box.icons, QList<IMessageBox::Icon>{IMessageBox::Icon::Critical});
        QCOMPARE(box.buttons, QList<IMessageBox::Buttons>{IMessageBox::Buttons::Ok});
    }
};

// Runs the tests with a core application and no windows, which suffices because messages go to
// fakes. The moc include below is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestContacts)
#include "test_contacts.moc"
