/*
 * Runs the vCard export and import against a real database and checks what ends up in the contact
 * and tag tables, along with the birthday parser that takes dates as text. A typical test builds
 * contacts or raw card bytes, writes them to a temporary folder, imports the file, and compares
 * the result counters and the stored rows with what is expected. The helpers at the top read both
 * tables as plain text lists, so that two states of the address book can be compared directly.
 * Tests that need the database create a TestServices object and open the database before anything
 * else, because the helpers and the import work on that connection. A function whose name ends in
 * _data supplies the rows, and Qt Test runs the function of the same name once for each.
 */
#include "Fakes.h"
#include "TestData.h"

#include "contacts/Birthday.h"
#include "contacts/Person.h"
#include "contacts/VCard.h"
#include "store/Database.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Every stored contact, its fields by column (personID left out), ordered by name and memo.
QList<QStringList> StoredContacts() {
    // A failed query gives the same empty list as an empty table, so callers that need to tell
    // them apart also check PersonCount or the import counters.
    QList<QStringList> contacts;
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select * from bus_person order by personName, memorandum"));
    if (!set)
        return contacts;
    for (const QSqlRecord& row : set->rows) {
        QStringList fields;
        // Each value carries its column name, and NULL is spelled out. A city that is NULL reads
        // "city=<null>", while an empty one reads "city=", so a round trip that turns one into the
        // other fails the comparison.
        for (const QString& column : PersonColumns()) {
            if (column != QStringLiteral("personID"))
                fields.append(
                    column + QLatin1Char('=') +
                    (row.value(column).isNull() ? QStringLiteral("<null>") : row.value(column).toString()));
        }
        contacts.append(fields);
    }
    return contacts;
}

// Tag names with their counts as text, in the order of tag_id. The expected lists in the tests
// rely on that order, so they name tags in the order in which they were first stored. A failed
// query gives an empty list.
QList<QPair<QString, QString>> TagCounts() {
    QList<QPair<QString, QString>> counts;
    if (const auto set = Select(QStringLiteral("select tag_name, tag_count from bus_tag order by tag_id")))
        for (const QSqlRecord& row : set->rows)
            counts.append({NullToText(row.value(0)), NullToText(row.value(1))});
    return counts;
}

// Gives -1 when the query fails, so that a broken database can't pass a test that expects 0
// contacts.
int PersonCount() {
    const auto set = Select(QStringLiteral("select count(*) from bus_person"));
    return set ? set->rows.first().value(0).toInt() : -1;
}

// Fills every text field with `text` marked by the field's own letter, so no two fields look alike.
cPersonFields Hostile(const QString& text) {
    cPersonFields p;
    int n = 0;
    // The mark is a running number put after the text: Hostile("甲") has personName 甲1, subjection
    // 甲2 and so on up to memorandum 甲27. A value that lands in the wrong field therefore shows up
    // in the comparison. Adding a field in the middle shifts the later numbers, which is harmless
    // as long as no test spells them out.
    const auto mark = [&n, &text] { return text + QString::number(++n); };
    p.personName = mark();
    p.sex = QStringLiteral("女");
    // A leap day, which exists only because 1980 is a leap year.
    p.birthday = QDate(1980, 2, 29);
    p.subjection = mark();
    p.mobilePhone = mark();
    p.fixedPhone = mark();
    p.EMail = mark();
    p.address = mark();
    p.city = mark();
    p.province = mark();
    p.postcode = mark();
    p.country = mark();
    p.ICQ = mark();
    p.MSN = mark();
    p.QQ = mark();
    p.homepage = mark();
    p.company = mark();
    p.Position = mark();
    p.fax = mark();
    p.comfixedPhone = mark();
    p.commobilePhone = mark();
    p.comEMail = mark();
    p.comhomepage = mark();
    p.comaddress = mark();
    p.comcity = mark();
    p.comprovince = mark();
    p.compostcode = mark();
    p.comcountry = mark();
    p.memorandum = mark();
    // thetag is left as the struct starts it, since it holds a list of tags parted by spaces.
    // Tests that need tags set it themselves.
    return p;
}

// Sets one field by its column, as the table of a test names it.
void SetField(cPersonFields& p, const QString& column, const QString& value) {
    // The table holds pointers into p, so it is of use only during this call. A column that is
    // missing here yields a null pointer, which is then dereferenced below, so a new column in a
    // test's data must be added to this table first.
    const QHash<QString, QString*> fields = {
        {QStringLiteral("personName"), &p.personName}, {QStringLiteral("sex"), &p.sex},
        {QStringLiteral("address"), &p.address},       {QStringLiteral("company"), &p.company},
        {QStringLiteral("comEMail"), &p.comEMail},     {QStringLiteral("city"), &p.city},
        {QStringLiteral("memorandum"), &p.memorandum},
    };
    if (column == QStringLiteral("thetag"))
        p.thetag = value;
    else
        *fields.value(column) = value;
}

// Stores the contacts, exports every stored one, empties the tables and imports the file again.
VCardImportResult ExportAndImportAgain(const QList<cPersonFields>& contacts) {
    // The results of AddPerson are not checked here. A contact that wasn't stored shows up as a
    // lower `added` count in the caller.
    for (const cPersonFields& person : contacts)
        cPerson().AddPerson(person);
    QList<cPersonFields> exported;
    // Reads the contacts back from the table instead of exporting the argument, so anything
    // already stored is exported as well. A caller that wants only its own contacts must empty
    // bus_person first.
    if (const std::optional<RecordSet> rows = Select(QStringLiteral("select * from bus_person")))
        for (const QSqlRecord& row : rows->rows)
            exported.append(PersonFromRecord(row));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.vcf"));
    VCardImportResult failed;
    // An export error travels back in the import result, where the caller's check for an empty
    // error reports it.
    if (!ExportVCardFile(path, exported, &failed.error))
        return failed;
    Execute(QStringLiteral("delete from bus_person"));
    // The tags go too, so that the counts found afterwards come from the import alone.
    Execute(QStringLiteral("delete from bus_tag"));
    return ImportVCardFile(path);
}

// Writes the bytes unchanged and gives back the path, or an empty path if the file can't be opened
// or is written short. The local QFile flushes and closes when the function returns, so the import
// sees the complete file. `dir` must outlive the use of the path, because its destructor deletes
// the folder.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& data,
                  const QString& name = QStringLiteral("in.vcf")) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return path;
}
} // namespace

// The tests are private slots, which Qt Test finds through the meta-object and runs in the order
// of declaration. Those that use the database set it up for themselves and expect to start with no
// contacts, so none may depend on rows left by another.
class TestVCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void birthday_data() {
        QTest::addColumn<QString>("text");
        // An invalid QDate in this column means that the text must be refused.
        QTest::addColumn<QDate>("date");
        QTest::newRow("dashes") << QStringLiteral("1980-2-9") << QDate(1980, 2, 9);
        QTest::newRow("two digits") << QStringLiteral(" 1980-12-31 ") << QDate(1980, 12, 31);
        QTest::newRow("slashes") << QStringLiteral("1980/02/09") << QDate(1980, 2, 9);
        QTest::newRow("dots") << QStringLiteral("1980.2.09") << QDate(1980, 2, 9);
        QTest::newRow("chinese") << QStringLiteral("1980年2月9日") << QDate(1980, 2, 9);
        QTest::newRow("leap day") << QStringLiteral("2024-02-29") << QDate(2024, 2, 29);
        // The refused rows show that parsing checks the calendar as well as the shape: month 13,
        // February 30 and a February 29 outside a leap year fail, though their digits are well
        // placed.
        QTest::newRow("month 13") << QStringLiteral("1980-13-01") << QDate();
        QTest::newRow("February 30") << QStringLiteral("2024-02-30") << QDate();
        QTest::newRow("not leap") << QStringLiteral("2023-02-29") << QDate();
        QTest::newRow("letters") << QStringLiteral("abc") << QDate();
        // Both separators must be the same, nothing may follow the day, and the year comes first.
        QTest::newRow("mixed separators") << QStringLiteral("1980-2/9") << QDate();
        QTest::newRow("time of day") << QStringLiteral("1980-2-9 10:00") << QDate();
        QTest::newRow("day first") << QStringLiteral("9-2-1980") << QDate();
        // Full-width digits count as digits in Unicode, so a check based on QChar::isDigit alone
        // would let them through. This row requires them to be refused.
        QTest::newRow("full-width digits") << QStringLiteral("１９８０-2-9") << QDate();
    }
    void birthday() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        const std::optional<QDate> parsed = ParseBirthday(text);
        // Compares success first: a refused text has no value and so must pair with an invalid
        // date.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(*parsed, date);
    }

    // The rows hold characters with a meaning in vCard text: commas part list items, semicolons
    // part components, backslashes escape, and line breaks end a property.
    void roundTrip_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("commas") << QStringLiteral("a,b,,c");
        QTest::newRow("semicolons") << QStringLiteral(";x;;y;");
        // As text this is C:\new\n\\, with real backslashes before the letters n. A reader that
        // undoes escapes in the wrong order, or a writer that leaves the backslash alone, would
        // turn them into line breaks.
        QTest::newRow("backslashes") << QStringLiteral("C:\\new\\n\\\\");
        QTest::newRow("line breaks") << QStringLiteral("first\nsecond\n\nthird\n");
        QTest::newRow("emoji and chinese") << QStringLiteral("张三😀👍🏽测试");
        QTest::newRow("colons and quotes") << QStringLiteral("TEL:\"1\";TYPE=WORK:");
        QTest::newRow("spaces at the ends") << QStringLiteral("  padded  ");
        // One repeat is five characters of 3 bytes and an emoji of 4, so 19 bytes in UTF-8, and 40
        // repeats make 760. That is far above the 75 bytes of a line, so the value is folded many
        // times and the folds come near different places in the characters.
        QTest::newRow("long for folding") << QStringLiteral("很长的文字😀").repeated(40);
    }
    // Export, empty the tables, import: every field of every contact comes back.
    void roundTrip() {
        QFETCH(QString, text);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QList<cPersonFields> written = {Hostile(text), Hostile(text + QStringLiteral("!"))};
        // Four tags parted by spaces, three of them with a character that must be escaped inside
        // CATEGORIES.
        written[0].thetag = QStringLiteral("朋友 a,b x;y c\\d");
        written[1].sex = QStringLiteral("男");
        // The second contact has no birthday, so a missing date has to come back as missing.
        written[1].birthday.reset();
        cPersonFields plain; // every field empty
        plain.sex = QString();
        written.append(plain);
        for (const cPersonFields& person : written)
            QVERIFY(!cPerson().AddPerson(person).isEmpty());
        // Taken before the export, as the state that the import must restore. It leaves out
        // personID, so the comparison doesn't depend on which identifiers the imported contacts
        // get.
        const QList<QStringList> before = StoredContacts();

        QList<cPersonFields> exported;
        const std::optional<RecordSet> rows = Select(QStringLiteral("select * from bus_person"));
        QVERIFY(rows);
        for (const QSqlRecord& row : rows->rows)
            exported.append(PersonFromRecord(row));
        QCOMPARE(exported.size(), 3);
        QTemporaryDir dir;
        QString error;
        const QString path = dir.filePath(QStringLiteral("out.vcf"));
        QVERIFY2(ExportVCardFile(path, exported, &error), qPrintable(error));

        // Execute gives the number of rows changed and a negative number on failure, so >= 0
        // accepts a table that was already empty.
        QVERIFY(Execute(QStringLiteral("delete from bus_person")) >= 0);
        QVERIFY(Execute(QStringLiteral("delete from bus_tag")) >= 0);
        const VCardImportResult imported = ImportVCardFile(path);
        QCOMPARE(imported.error, QString());
        // The contact without a name or any other text counts as well: it must be added, not
        // skipped as unreadable.
        QCOMPARE(imported.added, 3);
        QCOMPARE(imported.skipped, 0);
        QCOMPARE(StoredContacts(), before);
        // Each tag is counted once because only the first contact has tags. The comma, semicolon
        // and backslash must not have split a tag or been lost.
        QCOMPARE(TagCounts(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("朋友"), QStringLiteral("1")},
                                                 {QStringLiteral("a,b"), QStringLiteral("1")},
                                                 {QStringLiteral("x;y"), QStringLiteral("1")},
                                                 {QStringLiteral("c\\d"), QStringLiteral("1")}}));
    }

    void writtenFormFollowsTheRfc() {
        cPersonFields p;
        p.personName = QStringLiteral("李四");
        p.sex = QStringLiteral("男");
        p.birthday = QDate(1975, 6, 1);
        p.thetag = QStringLiteral("同事 a,b");
        p.memorandum = QStringLiteral("一;二,三\\四\n") + QStringLiteral("长").repeated(60);
        p.comaddress = QStringLiteral("中关村");
        const QByteArray data = WriteVCards({p});
        const QString text = QString::fromUtf8(data);
        // The whole name goes into the first of the five parts of N, and the other four stay
        // empty. It isn't split into family and given name.
        QVERIFY(text.startsWith(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:李四;;;;\r\nFN:李四\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\nX-GENDER:Male\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\nBDAY:1975-06-01\r\n")));
        // The space between the tags becomes the comma of the list, while the comma inside the
        // second tag is escaped: "同事 a,b" is written as two items, not three.
        QVERIFY(text.contains(QStringLiteral("\r\nCATEGORIES:同事,a\\,b\r\n")));
        // ADR has seven parts and the street is the third, hence two semicolons before it and four
        // after it.
        QVERIFY(text.contains(QStringLiteral("\r\nADR;TYPE=WORK:;;中关村;;;;\r\n")));
        // Only the start of the note is compared, because the 60 repeated characters after it are
        // folded. The part shown here takes 28 bytes with "NOTE:", so no fold can fall inside it.
        QVERIFY(text.contains(QStringLiteral("\r\nNOTE:一\\;二\\,三\\\\四\\n长")));
        QVERIFY(text.endsWith(QStringLiteral("END:VCARD\r\n")));
        // Every line at most 75 octets, each a whole UTF-8 text, CRLF only.
        QVERIFY(!data.contains("\n\n"));
        // The data ends with a line feed, so the last piece of the split is empty and is passed
        // over. The others still end with their carriage return, which the length check leaves out
        // by subtracting 1.
        for (const QByteArray& line : data.split('\n')) {
            if (line.isEmpty())
                continue;
            QVERIFY(line.endsWith('\r'));
            QVERIFY2(line.size() - 1 <= 75, line.constData());
            // A new decoder for each line, so bytes left over from one line can't complete a
            // character on the next. A character cut by a fold is then an error on its own line,
            // since the carriage return follows its first bytes.
            QStringDecoder utf8(QStringDecoder::Utf8);
            (void)utf8(line);
            QVERIFY2(!utf8.hasError(), line.constData());
        }
    }

    void readsPhonesOfOtherVersions() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QTemporaryDir dir;
        // A phone's vCard 2.1 (quoted-printable with a soft line break, a folded photo), and a vCard 4.0
        // card.
        const QByteArray file = "BEGIN:VCARD\r\n"
                                "VERSION:2.1\r\n"
                                "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B;=E4=BA=94;;;\r\n"
                                "TEL;CELL;PREF:+86 138 0000 0000\r\n"
                                "TEL;HOME:010-1234567\r\n"
                                "EMAIL;INTERNET:wang@example.com\r\n"
                                "BDAY:19800512\r\n"
                                "NOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=0A=\r\n"
                                "line two\r\n"
                                "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n"
                                " SkZJRg==\r\n"
                                "\r\n"
                                "END:VCARD\r\n"
                                "BEGIN:VCARD\r\n"
                                "VERSION:4.0\r\n"
                                "FN:Jane Doe\r\n"
                                "N:Doe;Jane;;;\r\n"
                                "GENDER:F\r\n"
                                "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+1-555-0100\r\n"
                                "TEL;VALUE=uri;TYPE=cell:tel:+1-555-0199\r\n"
                                "EMAIL;TYPE=work:jane@example.com\r\n"
                                "item1.EMAIL:jane@home.example\r\n"
                                "BDAY:1990-07-04T00:00:00Z\r\n"
                                "END:VCARD\r\n";
        const VCardImportResult result = ImportVCardFile(WriteFile(dir, file));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.added, 2);
        // Neither card names a group, so asking for contacts with an empty one finds both. The
        // rows are then used by position: the contact of the second card comes first.
        const auto jane = cPerson().GetPersonBySubjection(QString());
        QVERIFY(jane && jane->RecordCount() == 2);
        const QSqlRecord& doe = jane->rows.at(0);
        const QSqlRecord& wang = jane->rows.at(1);
        // FN wins over N when both are there, otherwise the name would begin with the family name.
        QCOMPARE(NullToText(doe.value("personName")), QStringLiteral("Jane Doe"));
        QCOMPARE(NullToText(doe.value("sex")), QStringLiteral("女"));
        // The type "work" decides between the company's fields and the private ones, and the tel:
        // prefix is not stored.
        QCOMPARE(NullToText(doe.value("comfixedPhone")), QStringLiteral("+1-555-0100"));
        QCOMPARE(NullToText(doe.value("mobilePhone")), QStringLiteral("+1-555-0199"));
        QCOMPARE(NullToText(doe.value("comEMail")), QStringLiteral("jane@example.com"));
        QCOMPARE(NullToText(doe.value("EMail")), QStringLiteral("jane@home.example"));
        // The time of day after the date is dropped here, although ParseBirthday refuses a text
        // with a time. The other card's date has no separators, 19800512, and must be read too.
        QCOMPARE(NullToText(doe.value("birthday")), QStringLiteral("1990-07-04"));
        QCOMPARE(NullToText(wang.value("personName")), QStringLiteral("王五"));
        QCOMPARE(NullToText(wang.value("mobilePhone")), QStringLiteral("+86 138 0000 0000"));
        QCOMPARE(NullToText(wang.value("fixedPhone")), QStringLiteral("010-1234567"));
        QCOMPARE(NullToText(wang.value("EMail")), QStringLiteral("wang@example.com"));
        QCOMPARE(NullToText(wang.value("birthday")), QStringLiteral("1980-05-12"));
        // The encoded =0D=0A stays a carriage return and line feed, while the soft line break
        // leaves no trace.
        QCOMPARE(NullToText(wang.value("memorandum")), QStringLiteral("line one\r\nline two"));
        // Without CATEGORIES the column is NULL, not an empty text.
        QVERIFY(wang.value("thetag").isNull());
    }

    void unreadableCardIsSkippedAndCounted() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        // A count of 3 without any contact behind it. The import must add to the stored number,
        // giving 4, and not count the contacts again, which would give 1.
        QVERIFY(Execute(QStringLiteral("insert into bus_tag (tag_name, tag_count) values ('朋友', 3)")) == 1);
        QTemporaryDir dir;
        // One good card, followed by three that can't be read: a line without a colon, a version
        // that isn't supported and an unknown character set. Their failure must not undo the first
        // card or stop the import.
        const QByteArray file =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:好\r\nCATEGORIES:朋友,新\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:坏\r\nthis line has no colon\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:5.0\r\nFN:未来\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=NO-SUCH-SET:x\r\nEND:VCARD\r\n";
        const VCardImportResult result = ImportVCardFile(WriteFile(dir, file));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.added, 1);
        QCOMPARE(result.skipped, 3);
        QCOMPARE(PersonCount(), 1);
        QCOMPARE(TagCounts(), (QList<QPair<QString, QString>>{{QStringLiteral("朋友"), QStringLiteral("4")},
                                                              {QStringLiteral("新"), QStringLiteral("1")}}));
    }

    void badFilesImportNothing_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        // A complete card stands in front of the damaged data in two of the rows, to show that one
        // bad part keeps the good card out as well.
        const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:甲\r\nEND:VCARD\r\n";
        QTest::newRow("empty") << QByteArray() << QStringLiteral("文件是空的");
        QTest::newRow("blank") << QByteArray("\r\n  \r\n") << QStringLiteral("文件是空的");
        // The length is given because the bytes start with a zero, where a C string would end.
        QTest::newRow("binary") << (card + QByteArray("\x00\x01\x02\xff", 4)) << QStringLiteral("二进制");
        // The last card has no END:VCARD. Unlike a single unreadable card, which is skipped, this
        // refuses the whole file.
        QTest::newRow("cut in the middle")
            << (card + QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:乙\r\nTEL:1"))
            << QStringLiteral("文件不完整");
        QTest::newRow("no card") << QByteArray("hello\r\nworld\r\n") << QStringLiteral("没有找到联系人名片");
    }
    void badFilesImportNothing() {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QTemporaryDir dir;
        const VCardImportResult result = ImportVCardFile(WriteFile(dir, data));
        // Only a part of the message is compared, so its other words may change without breaking
        // the test.
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QCOMPARE(result.added, 0);
        QCOMPARE(PersonCount(), 0);
        QVERIFY(TagCounts().isEmpty());
    }

    void hugeFileIsRefusedUnread() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.vcf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file starts like a proper vCard, so its first bytes give no reason to refuse it.
        QVERIFY(file.write("BEGIN:VCARD\r\n") > 0);
        // The added part reads as zero bytes. The message about the size, and not one about binary
        // content, shows that the size is checked first.
        QVERIFY(file.resize(50LL * 1024 * 1024)); // sparse: costs no disk
        file.close();
        const VCardImportResult result = ImportVCardFile(file.fileName());
        QVERIFY2(result.error.contains(QStringLiteral("文件太大")), qPrintable(result.error));
        QCOMPARE(PersonCount(), 0);
    }

    void missingFileSaysSo() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const VCardImportResult result = ImportVCardFile(QStringLiteral("/nonexistent/x.vcf"));
        // Only the start is fixed, which leaves room for the path and the system's reason.
        QVERIFY(result.error.startsWith(QStringLiteral("无法打开文件")));
    }

    // What a round trip over every field found changing: a leading U+FEFF (read as a byte-order mark), sex
    // values that X-GENDER turns into 男 or 女, carriage returns (turned into line feeds), control
    // characters (which made the file "binary"), and tags set but empty (which came back unset). Each comes
    // back as it was stored.
    void exportThenImportGivesTheFieldBack_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("U+FEFF leading the name") << "personName" << QStringLiteral("\uFEFF张三");
        QTest::newRow("U+FEFF leading the memo") << "memorandum" << QStringLiteral("\uFEFF备注\uFEFF");
        QTest::newRow("U+FEFF alone") << "city" << QStringLiteral("\uFEFF");
        QTest::newRow("sex M") << "sex" << QStringLiteral("M");
        QTest::newRow("sex f") << "sex" << QStringLiteral("f");
        QTest::newRow("sex Male") << "sex" << QStringLiteral("Male");
        QTest::newRow("sex female with blanks") << "sex" << QStringLiteral(" female ");
        QTest::newRow("sex 男 with a blank") << "sex" << QStringLiteral("男 ");
        QTest::newRow("sex 未知") << "sex" << QStringLiteral("未知");
        QTest::newRow("sex 男") << "sex" << QStringLiteral("男");
        QTest::newRow("sex 女") << "sex" << QStringLiteral("女");
        QTest::newRow("Windows line ends") << "memorandum" << QStringLiteral("一\r\n二\r\n");
        QTest::newRow("lone carriage return") << "address" << QStringLiteral("楼\r号");
        QTest::newRow("carriage return before a line feed") << "comEMail" << QStringLiteral("a\r\r\nb");
        // The literal is split because a hex escape takes in every hex digit after it: "\x01B"
        // would be one character, not U+0001 followed by B.
        QTest::newRow("control characters") << "company"
                                            << QStringLiteral("A\x01"
                                                              "B\x1F\x08");
        // The text after the NUL must survive, so no step may treat the value as a C string.
        QTest::newRow("NUL") << "memorandum" << (QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        QTest::newRow("tags set but empty") << "thetag" << QString(QLatin1String(""));
        QTest::newRow("tag with a carriage return") << "thetag" << QStringLiteral("a\rb c");
        QTest::newRow("tag with a BOM") << "thetag" << QStringLiteral("\uFEFFa b");
    }
    void exportThenImportGivesTheFieldBack() {
        QFETCH(QString, column);
        QFETCH(QString, value);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields person = Hostile(QStringLiteral("字段"));
        SetField(person, column, value);
        // A second contact with the same value in the tested field. Its other fields differ, and
        // its tags are set after SetField, so it has an ordinary tag even when the tested column
        // is thetag.
        cPersonFields other = Hostile(QStringLiteral("另一个"));
        SetField(other, column, value);
        other.thetag = QStringLiteral("朋友");
        QVERIFY(!cPerson().AddPerson(person).isEmpty());
        // Holds the first contact alone, since the second isn't stored yet.
        const QList<QStringList> before = StoredContacts();
        // Makes sure that storing kept the value, so a difference found later comes from the
        // export or the import.
        QVERIFY(before.first().contains(column + QLatin1Char('=') + value)); // stored as typed
        // ExportAndImportAgain adds both contacts and exports whatever is in the table, so the
        // first one would otherwise be there twice.
        QVERIFY(Execute(QStringLiteral("delete from bus_person")) >= 0);

        const VCardImportResult imported = ExportAndImportAgain({person, other});
        QCOMPARE(imported.error, QString());
        QCOMPARE(imported.added, 2);
        const QList<QStringList> after = StoredContacts();
        QCOMPARE(after.size(), 2);
        // Looks the contact up instead of comparing by position, since the value under test may
        // change the order by name or memo.
        QVERIFY(after.contains(before.first()));
    }

    // A FIFO would hold the import for ever, /dev/zero would fill the memory, a folder is no file: each is
    // refused at once with a message, and nothing is imported.
    void importRefusesWhatIsNotARegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("FIFO") << "fifo" << QStringLiteral("命名管道");
        QTest::newRow("/dev/zero") << "/dev/zero" << QStringLiteral("设备");
        QTest::newRow("folder") << "folder" << QStringLiteral("文件夹");
    }
    void importRefusesWhatIsNotARegularFile() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QTemporaryDir dir;
        // For /dev/zero the kind is itself the path. The other two kinds are only labels, replaced
        // below by a path in the temporary folder.
        QString path = kind;
        if (kind == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("contacts.vcf"));
            // Nothing ever opens the other end for writing, so a plain blocking open for reading
            // would never return and the test would hang.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            // The folder has the name of a vCard file, so the ending can't be what decides.
            path = dir.filePath(QStringLiteral("contacts.vcf"));
            QVERIFY(QDir().mkpath(path));
        }
        const VCardImportResult result = ImportVCardFile(path);
        QVERIFY2(result.error.contains(words), qPrintable(result.error));
        QVERIFY(result.error.contains(path));
        // A refusal is an error and not a cancel; the two are reported apart.
        QVERIFY(!result.canceled);
        QCOMPARE(result.added, 0);
        QCOMPARE(PersonCount(), 0);
    }

    // A cancel at any step, even the last one before the commit, leaves the address book as it was.
    void canceledImportStoresNothing_data() {
        QTest::addColumn<int>("step");
        QTest::newRow("reading the file") << int(ImportStep::Reading);
        QTest::newRow("reading the cards") << int(ImportStep::Parsing);
        QTest::newRow("storing the contacts") << int(ImportStep::Storing);
    }
    void canceledImportStoresNothing() {
        QFETCH(int, step);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QList<cPersonFields> many(2000);
        for (int i = 0; i < many.size(); ++i) {
            many[i].personName = QString::number(i);
            many[i].thetag = QStringLiteral("朋友 同事");
            // Each memo takes 15 bytes times 30, so 450, and 2000 of them make 900,000 bytes. That
            // keeps the file above the 524,288 bytes required below; with far fewer contacts that
            // check would fail.
            many[i].memorandum = QStringLiteral("长长的备注").repeated(30);
        }
        QTemporaryDir dir;
        const QString path = WriteFile(dir, WriteVCards(many));
        QVERIFY(QFileInfo(path).size() > 2 * 256 * 1024);
        QList<int> seen;
        // The callback returns true to go on and false to cancel. Here it refuses the first time
        // the chosen step is reported, and keeps each progress value for the check of their order.
        const VCardImportResult result = ImportVCardFile(path, [&seen, step](int permille, ImportStep at) {
            seen.append(permille);
            return int(at) != step;
        });
        QVERIFY(result.canceled);
        // A cancel leaves the error empty, so callers must look at `canceled` to tell it from an
        // import that found nothing to do.
        QCOMPARE(result.error, QString());
        QCOMPARE(result.added, 0);
        QCOMPARE(PersonCount(), 0);
        QVERIFY(TagCounts().isEmpty());
        // Progress may stand still but must not fall back, also when one step hands over to the
        // next.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        // Without a cancel the progress runs up to the end, and everything is stored.
        seen.clear();
        // Uses the same file and database again, which shows that the cancel left nothing behind
        // that blocks a later import.
        const VCardImportResult whole = ImportVCardFile(path, [&seen](int permille, ImportStep) {
            seen.append(permille);
            return true;
        });
        QCOMPARE(whole.added, 2000);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.last(), 1000);
        // Each tag is counted once for each of the 2000 contacts that carry it.
        QCOMPARE(TagCounts(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("朋友"), QStringLiteral("2000")},
                                                 {QStringLiteral("同事"), QStringLiteral("2000")}}));
    }

    // While another connection writes, the import waits for it; a cancel ends the wait at once.
    void cancelEndsTheWaitForTheDatabase() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QTemporaryDir dir;
        cPersonFields one;
        one.personName = QStringLiteral("甲");
        const QString path = WriteFile(dir, WriteVCards({one}));
        {
            // A second connection under its own name. It lives in a block of its own because the
            // QSqlDatabase and QSqlQuery objects must be gone before removeDatabase is called, or
            // Qt warns that the connection is still in use.
            QSqlDatabase writer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(DatabasePath());
            QVERIFY(writer.open());
            QSqlQuery lock(writer);
            // In SQLite this takes the write lock at once, without writing anything. Other
            // connections can't begin to write until the rollback.
            QVERIFY(lock.exec(QStringLiteral("begin immediate")));
            int waits = 0;
            const VCardImportResult result = ImportVCardFile(path, [&waits](int, ImportStep step) {
                // Asked again and again while it waits for the lock; the fifth time says stop.
                return step != ImportStep::Storing || ++waits < 5;
            });
            QVERIFY(result.canceled);
            // Exactly 5 also shows that the callback isn't asked again after it has said stop.
            QCOMPARE(waits, 5);
            QVERIFY(lock.exec(QStringLiteral("rollback")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(PersonCount(), 0);
        // With the lock released the same import succeeds, so the canceled one left no open
        // transaction on the connection.
        QCOMPARE(ImportVCardFile(path).added, 1);
    }

    // A phone's file imported twice: the cards with a UID update their contacts (a group given here stays),
    // those without whose name and a phone or mail are a contact's are passed over; nothing is there twice.
    void phoneFileImportedTwiceAddsNothingTwice() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        const QString path = TestDataPath(QStringLiteral("PhoneExportWithAndWithoutUid.vcf"));
        const VCardImportResult first = ImportVCardFile(path);
        QCOMPARE(first.error, QString());
        // The order is added, updated, known, skipped. On an empty table all four cards are new.
        QCOMPARE((QList<int>{first.added, first.updated, first.known, first.skipped}),
                 (QList<int>{4, 0, 0, 0}));
        // Two edits between the imports: a group, which the file doesn't give, and a mobile
        // number, which it does. The first must stay and the second must be overwritten.
        QVERIFY(Execute(QStringLiteral("update bus_person set subjection = '朋友', mobilePhone = '1' "
                                       "where personName = '李四'")) == 1);
        const QList<QStringList> before = StoredContacts();

        const VCardImportResult second = ImportVCardFile(path);
        QCOMPARE(second.error, QString());
        QCOMPARE((QList<int>{second.added, second.updated, second.known, second.skipped}),
                 (QList<int>{0, 2, 2, 0}));
        QCOMPARE(PersonCount(), 4);
        const auto li = Select(QStringLiteral("select subjection, mobilePhone, thetag from bus_person "
                                              "where personName = '李四'"));
        QCOMPARE(li->rows.first().value(0).toString(), QStringLiteral("朋友"));
        QCOMPARE(li->rows.first().value(1).toString(), QStringLiteral("13900139000"));
        QCOMPARE(li->rows.first().value(2).toString(), QStringLiteral("同事"));
        // The updated contact keeps its tag, and the count stays at 1 instead of rising with the
        // second import.
        QCOMPARE(TagCounts(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("同事"), QStringLiteral("1")}}));
        // Only the number of contacts is compared, because `before` still holds the edited mobile
        // number.
        QCOMPARE(StoredContacts().size(), before.size());
    }

    // A card without UID is passed over only when a stored contact has its name and one of its phones or
    // mails (a phone written with other spaces or dashes, or in another of the phone fields, is the same).
    void cardWithoutUidIsKnownByNameAndPhoneOrMail_data() {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<bool>("known");
        // Without dashes and spaces both numbers are 01012345678. The stored one is a mobile phone
        // and the card's a home phone, and that must not matter.
        QTest::newRow("same name, phone spaced, in another field")
            << QByteArray("FN:甲\r\nTEL;TYPE=HOME:010 1234 5678\r\n") << true;
        QTest::newRow("same name, mail in other case") << QByteArray("FN:甲\r\nEMAIL:a@B.cn\r\n") << true;
        QTest::newRow("same name, work mail") << QByteArray("FN:甲\r\nEMAIL;TYPE=WORK:w@b.cn\r\n") << true;
        QTest::newRow("same name, other phone") << QByteArray("FN:甲\r\nTEL:999\r\n") << false;
        QTest::newRow("other name, same phone") << QByteArray("FN:乙\r\nTEL:01012345678\r\n") << false;
        // A name alone is not enough, since two people may share it.
        QTest::newRow("same name, nothing to reach") << QByteArray("FN:甲\r\n") << false;
        // A card with a UID is matched by that UID only. When no contact has it, the card is added
        // even though name and phone match.
        QTest::newRow("unknown UID, same name and phone")
            << QByteArray("UID:new-one\r\nFN:甲\r\nTEL:01012345678\r\n") << false;
    }
    void cardWithoutUidIsKnownByNameAndPhoneOrMail() {
        QFETCH(QByteArray, card);
        QFETCH(bool, known);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields stored;
        stored.personName = QStringLiteral("甲");
        stored.mobilePhone = QStringLiteral("010-12345678");
        stored.EMail = QStringLiteral("A@b.cn");
        stored.comEMail = QStringLiteral("w@b.cn");
        QVERIFY(!cPerson().AddPerson(stored).isEmpty());
        QTemporaryDir dir;
        // The rows give only the lines that differ, so the frame that makes them a complete card
        // is put around them here.
        const VCardImportResult result =
            ImportVCardFile(WriteFile(dir, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + card + "END:VCARD\r\n"));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.known, known ? 1 : 0);
        QCOMPARE(result.added, known ? 0 : 1);
        QCOMPARE(PersonCount(), known ? 1 : 2);
    }

    // What Quillon exports carries each contact's UID: imported again it updates the contacts, and a
    // contact deleted meanwhile comes back once.
    void exportedFileImportedAgainUpdates() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        cPersonFields a = Hostile(QStringLiteral("甲"));
        a.thetag = QStringLiteral("朋友");
        const QString idA = cPerson().AddPerson(a);
        const QString idB = cPerson().AddPerson(Hostile(QStringLiteral("乙")));
        // An empty list of identifiers stands for all contacts, as the two UID lines counted below
        // confirm.
        const std::optional<QList<cPersonFields>> exported = cPerson().PersonsForExport({});
        QVERIFY(exported);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.vcf"));
        QString error;
        QVERIFY2(ExportVCardFile(path, *exported, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The line break before the name makes sure that only properties are counted, not the same
        // letters inside a value.
        QCOMPARE(file.readAll().count("\r\nUID:"), 2);
        const QList<QStringList> before = StoredContacts();
        // Changes the name as well, so the contact can be found again only through its UID. The
        // import then puts back both values from the file.
        QVERIFY(Execute(QStringLiteral("update bus_person set memorandum = '改了', personName = '新名字' "
                                       "where personID = ?"),
                        {idA}) == 1);

        const VCardImportResult again = ImportVCardFile(path);
        QCOMPARE((QList<int>{again.added, again.updated, again.known}), (QList<int>{0, 2, 0}));
        QCOMPARE(StoredContacts(), before);

        QVERIFY(cPerson().DeletePerson(idB));
        const VCardImportResult back = ImportVCardFile(path);
        // The remaining contact is updated, and the deleted one is added anew from its card.
        QCOMPARE((QList<int>{back.added, back.updated, back.known}), (QList<int>{1, 1, 0}));
        QCOMPARE(StoredContacts(), before);
        // Two updates have passed over the tagged contact, and its tag still counts once.
        QCOMPARE(TagCounts(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("朋友"), QStringLiteral("1")}}));
    }

    // More than 999 contacts within one second of the clock: each still gets its own identifier.
    void largeImportGetsDistinctIdentifiers() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QList<cPersonFields> many(1010);
        for (int i = 0; i < many.size(); ++i)
            many[i].personName = QString::number(i);
        QTemporaryDir dir;
        const VCardImportResult result = ImportVCardFile(WriteFile(dir, WriteVCards(many)));
        QCOMPARE(result.error, QString());
        QCOMPARE(result.added, 1010);
        const auto ids = Select(QStringLiteral("select count(distinct personID), min(length(personID)), "
                                               "max(length(personID)) from bus_person"));
        // The lengths are checked along with the number of distinct values: the shortest and the
        // longest identifier both have 17 characters, so going past 999 must not make one longer.
        QVERIFY(ids);
        QCOMPARE(ids->rows.first().value(0).toInt(), 1010);
        QCOMPARE(ids->rows.first().value(1).toInt(), 17);
        QCOMPARE(ids->rows.first().value(2).toInt(), 17);
        // A contact saved afterwards in the same second does not collide either.
        cPersonFields later;
        later.personName = QStringLiteral("later");
        // AddPerson gives the new identifier, or an empty text when the contact couldn't be
        // stored, as it would be after a clash.
        QVERIFY(!cPerson().AddPerson(later).isEmpty());
        QCOMPARE(PersonCount(), 1011);
    }
};

// Runs with a QCoreApplication, so the tests need no display. The include below brings in the
// meta-object code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVCard)
#include "test_vcard.moc"
