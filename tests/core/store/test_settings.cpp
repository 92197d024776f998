/*
 * Exercises the stores for settings: the pSetup table, the user settings, and the ini file,
 * together with the lenient text-to-number conversion. Tests build their own TestServices first,
 * because the free functions under test take no store argument and reach the database, message box
 * and settings through it. The exception is the round trip on the real user store, which installs
 * its own object through a guard. Ini tests create the program folder before writing, then compare
 * raw file bytes as well as values read back, so a stray change elsewhere in the file also fails.
 */
#include "Fakes.h"

#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Setup.h"
#include "store/StoredText.h"

#include <QFile>
#include <QtTest>

namespace {
// Counts rows past GetSetup, which returns one value and so could not reveal a duplicate row for
// the same name.
int SetupRows(const QString& name) {
    return Select(QStringLiteral("select count(*) from pSetup where SetupName = ?"), {name})
        ->rows.first()
        .value(0)
        .toInt();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against known content or test existence separately.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so the bytes become the whole file, and they are flushed when the QFile
// goes out of scope on return. A failing QVERIFY leaves only this helper; the calling test runs
// on, already marked as failed.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void setupFirstWriteAddsSecondUpdates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain") << QStringLiteral("IsUpForm") << QStringLiteral("1") << QStringLiteral("0");
        QTest::newRow("apostrophes") << QStringLiteral("it's") << QStringLiteral("a'b")
                                     << QStringLiteral("''c'");
        // The name holds a quote and a whole statement, and the value holds the wildcards of LIKE.
        // Both must be stored as plain text, leaving pSetup in place for the reads that follow.
        QTest::newRow("sql fragment") << QStringLiteral("x'; drop table pSetup; --") << QStringLiteral("%_\\")
                                      << QStringLiteral("中文");
    }
    void setupFirstWriteAddsSecondUpdates() {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestServices services;
        QVERIFY(services.OpenDatabase());

        // An unknown name reads as empty. QString comparison treats null and empty as equal, so
        // this does not tell the two apart.
        QCOMPARE(GetSetup(name), QString());
        QVERIFY(SetSetup(name, first));
        QCOMPARE(SetupRows(name), 1);
        QCOMPARE(GetSetup(name), first);
        QVERIFY(SetSetup(name, second));
        // Still one row: the second write has to update the existing row, since an insert would
        // make the count 2.
        QCOMPARE(SetupRows(name), 1);
        QCOMPARE(GetSetup(name), second);
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void setupNullValueReadsEmpty() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QCOMPARE(Execute(QStringLiteral("insert into pSetup (SetupName, SetupValue) values ('n', null)")), 1);
        QCOMPARE(GetSetup(QStringLiteral("n")), QString());
    }

    void setupWriteErrorIsReported() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(Execute(QStringLiteral("drop table pSetup")) >= 0);
        // With the table gone a read fails quietly, giving empty text and no message. The write
        // below must return false and show exactly one message.
        QCOMPARE(GetSetup(QStringLiteral("IsUpForm")), QString());
        QVERIFY(services.messageBox.shown.isEmpty());
        QVERIFY(!SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().startsWith(QLatin1String("Error ")));
        // Only the fixed start and end of the message are compared, so the part between them may
        // vary.
        QVERIFY(services.messageBox.shown.first().endsWith(
            QLatin1String(") in procedure GetSetupValue of Class Module clsSetup")));
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("letters") << QStringLiteral("abc") << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("number then letters") << QStringLiteral("12abc") << 12;
        QTest::newRow("blanks first") << QStringLiteral("  7") << 7;
        QTest::newRow("negative") << QStringLiteral("-3") << -3;
        // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 8.7 simply goes
        // up to 9.
        QTest::newRow("half to even down") << QStringLiteral("2.5") << 2;
        QTest::newRow("half to even up") << QStringLiteral("3.5") << 4;
        QTest::newRow("fraction") << QStringLiteral("8.7h") << 9;
        QTest::newRow("exponent") << QStringLiteral("1e2") << 100;
        // Values outside the 16-bit range stop at its ends instead of wrapping; plain truncation
        // would turn 99999 into -31073.
        QTest::newRow("too large") << QStringLiteral("99999") << 32767;
        QTest::newRow("too small") << QStringLiteral("-99999") << -32768;
        QTest::newRow("sign only") << QStringLiteral("-") << 0;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << 0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(LenientInt16(text)), expected);
    }

    void userSettingsDefaultsAndNumbers() {
        TestServices services;
        QCOMPARE(GetUserSetting(QStringLiteral("TopShow"), QStringLiteral("0")), QStringLiteral("0"));
        services.userSettings.values.insert(QStringLiteral("BeepStartTime"), QStringLiteral("abc"));
        // The default covers a missing value only. Stored text without a leading number converts
        // to 0 and does not fall back to 8.
        QCOMPARE(int(GetUserSettingNumber(QStringLiteral("BeepStartTime"), QStringLiteral("8"))), 0);
        services.userSettings.values.insert(QStringLiteral("BeepStartTime"), QStringLiteral("12abc"));
        QCOMPARE(int(GetUserSettingNumber(QStringLiteral("BeepStartTime"), QStringLiteral("8"))), 12);
        // Nothing is stored under this name, so the default text "18" itself goes through the
        // conversion.
        QCOMPARE(int(GetUserSettingNumber(QStringLiteral("BeepEndTime"), QStringLiteral("18"))), 18);
    }

    void realUserSettingsRoundTrip() {
        // The real store, in the test's own XDG_CONFIG_HOME.
        QtUserSettings settings;
        // The guard is declared after settings and so is destroyed before it, which means the
        // installed pointer does not outlive its object.
        ServiceGuard<IUserSettings> guard(&settings);
        QCOMPARE(GetUserSetting(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(SetUserSetting(QStringLiteral("Min"), QStringLiteral("1")));
        QVERIFY(SetUserSetting(QStringLiteral("Path"), QStringLiteral("C:\\a,b;c 'q'")));
        // Reading through a second object shows that the values do not live merely in members of
        // the first one.
        QtUserSettings other;
        QCOMPARE(other.Value(QStringLiteral("Min"), QStringLiteral("0")), QStringLiteral("1"));
        QCOMPARE(other.Value(QStringLiteral("Path"), QString()), QStringLiteral("C:\\a,b;c 'q'"));
    }

    void iniMissingFileReadsEmptyFirstWriteCreates() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QString());
        // Reading must not create the file; the first write does.
        QVERIFY(!QFile::exists(IniFilePath()));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("第一行|第二行")));
        QCOMPARE(ReadIni(QStringLiteral("myremind")), QStringLiteral("第一行|第二行"));
        // A new file gets LF line ends and UTF-8 text, with no blanks around the equals sign.
        QCOMPARE(ReadAll(IniFilePath()), QByteArray("[Quillon]\nMyRemind=第一行|第二行\n"));
        // The whole key must match: FormMyRemind merely ends in the key just written, so it reads
        // as empty.
        QCOMPARE(ReadIni(QStringLiteral("FormMyRemind")), QString());
    }

    void iniValuesRoundTripWhole_data() {
        QTest::addColumn<QString>("value");
        // The marker after 5000 characters would be lost if reading or writing cut the value at a
        // buffer size.
        QTest::newRow("long") << QString(5000, QLatin1Char('x')) + QStringLiteral("end");
        QTest::newRow("separators") << QStringLiteral("a;b,c=d#e\\f[g]");
        // A hand-written blank after the equals sign is dropped on reading, as
        // iniKeepsEverythingElseByteForByte expects, yet outer blanks passed to WriteIni must come
        // back.
        QTest::newRow("blanks around") << QStringLiteral("  padded  ");
        QTest::newRow("quoted") << QStringLiteral("\"quoted\"");
        QTest::newRow("apostrophes") << QStringLiteral("it's 'x'");
        QTest::newRow("empty") << QString();
        QTest::newRow("chinese") << QStringLiteral("记得开会");
    }
    void iniValuesRoundTripWhole() {
        QFETCH(QString, value);
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        // Writing another value first makes the next call a replacement, so a write that changed
        // nothing would read back as "first".
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("first")));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), value));
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), value);
    }

    void iniLineBreakIsRefusedAndFileUnchanged() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("kept")));
        const QByteArray before = ReadAll(IniFilePath());
        // Written as it is, this value would spill into three lines and open a section of its own.
        QVERIFY(!WriteIni(QStringLiteral("MyRemind"), QStringLiteral("a\r\n[Other]\r\nb=c")));
        // Lines split at the first equals sign, so "My=Remind=x" would read back as key My with
        // value "Remind=x".
        QVERIFY(!WriteIni(QStringLiteral("My=Remind"), QStringLiteral("x")));
        QCOMPARE(ReadAll(IniFilePath()), before);
    }

    // A key the file cannot hold would be written and never read back, and each write would add a copy.
    void iniKeyTheFileCannotHoldIsRefused_data() {
        QTest::addColumn<QString>("key");
        // Blanks around a key in the file are ignored when matching, so a key that has them itself
        // could never be found again.
        QTest::newRow("blank in front") << QStringLiteral(" MyRemind");
        QTest::newRow("blank behind") << QStringLiteral("MyRemind ");
        QTest::newRow("tab behind") << QStringLiteral("MyRemind\t");
        QTest::newRow("semicolon comment") << QStringLiteral(";MyRemind");
        QTest::newRow("hash comment") << QStringLiteral("#MyRemind");
        QTest::newRow("section line") << QStringLiteral("[Other]");
        QTest::newRow("opens a section") << QStringLiteral("[Other");
        QTest::newRow("empty") << QString();
    }
    void iniKeyTheFileCannotHoldIsRefused() {
        QFETCH(QString, key);
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("kept")));
        const QByteArray before = ReadAll(IniFilePath());
        // The closing bracket matters for the key "[Other": the line would be "[Other=value]",
        // which looks like a section header.
        QVERIFY(!WriteIni(key, QStringLiteral("value]")));
        QVERIFY(!WriteIni(key, QStringLiteral("again")));
        QCOMPARE(ReadAll(IniFilePath()), before);
        // Keys with blanks or those signs inside still round-trip.
        QVERIFY(WriteIni(QStringLiteral("a b;#[x]"), QStringLiteral("v")));
        QCOMPARE(ReadIni(QStringLiteral("a b;#[x]")), QStringLiteral("v"));
    }

    // A section name the file cannot hold would be written and never found again: each write would add
    // another copy of the section.
    void iniSectionTheFileCannotHoldIsRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("blank in front") << QStringLiteral(" Quillon");
        QTest::newRow("blank behind") << QStringLiteral("Quillon ");
        QTest::newRow("tab in front") << QStringLiteral("\tQuillon");
        // The header would be "[Quil]lon]", where a name that ends at the first bracket is no
        // longer the one asked for.
        QTest::newRow("closing bracket") << QStringLiteral("Quil]lon");
    }
    void iniSectionTheFileCannotHoldIsRefused() {
        QFETCH(QString, section);
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("kept")));
        const QByteArray before = ReadAll(IniFilePath());
        QVERIFY(!WriteIniString(section, QStringLiteral("Other"), QStringLiteral("v"), IniFilePath()));
        QVERIFY(!WriteIniString(section, QStringLiteral("Other"), QStringLiteral("again"), IniFilePath()));
        QCOMPARE(ReadAll(IniFilePath()), before);
        // A name with blanks inside is found again.
        QVERIFY(WriteIniString(QStringLiteral("My Section"), QStringLiteral("k"), QStringLiteral("v"),
                               IniFilePath()));
        QCOMPARE(ReadIniString(QStringLiteral("My Section"), QStringLiteral("k"), IniFilePath()),
                 QStringLiteral("v"));
    }

    void iniKeepsEverythingElseByteForByte() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        // Each line is a trap: the same key in another section, bytes that are not valid UTF-8, a
        // section header with inner blanks and different case, and a longer key ending in
        // MyRemind.
        const QByteArray head("garbage line without equals\r\n; comment\r\n[Other]\r\nA = 1;x\r\n"
                              "MyRemind=not ours\r\n\xff\xfe odd \x01 bytes\r\n"
                              "[ quillon ]\r\nFormMyRemind=000001000002000003000004\r\n");
        const QByteArray oldLine("myremind = old value\r\n");
        const QByteArray tail("Other=keep\r\n\r\n[Last]\r\nx=y");
        WriteAll(IniFilePath(), head + oldLine + tail);

        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QStringLiteral("old value"));
        QVERIFY(WriteIni(QStringLiteral("MYREMIND"), QStringLiteral("new")));
        // Only the text after the equals sign changes. The key keeps its old spelling and the
        // blank behind it, and the line keeps its CRLF.
        QCOMPARE(ReadAll(IniFilePath()), head + QByteArray("myremind =new\r\n") + tail);

        // A new key goes at the end of our section; the rest stays.
        QVERIFY(WriteIni(QStringLiteral("NewKey"), QStringLiteral("v")));
        // The new line goes before the blank line that separates the sections, uses the file's
        // CRLF, and leaves the last line without a line end.
        QCOMPARE(ReadAll(IniFilePath()),
                 head + QByteArray("myremind =new\r\nOther=keep\r\nNewKey=v\r\n\r\n[Last]\r\nx=y"));
        QCOMPARE(ReadIniString(QStringLiteral("Other"), QStringLiteral("myremind"), IniFilePath()),
                 QStringLiteral("not ours"));
    }

    void iniMissingSectionIsAppended() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path()));
        // The last line has no line end, so the write must add one first; otherwise the new header
        // would be glued to "k=v". The added lines follow the file's CRLF.
        WriteAll(IniFilePath(), QByteArray("[Other]\r\nk=v"));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("m")));
        QCOMPARE(ReadAll(IniFilePath()), QByteArray("[Other]\r\nk=v\r\n[Quillon]\r\nMyRemind=m\r\n"));
    }

    void iniUnwritablePlaceFails() {
        TestServices services;
        // The file's folder does not exist and cannot be made: the program folder is a file.
        QFile blocker(services.folder.Path());
        // Opening for writing creates a plain file at the folder's path. Unlike the other ini
        // tests, this one must not call mkpath first, or the open would fail on a directory.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!WriteIni(QStringLiteral("MyRemind"), QStringLiteral("x")));
        QCOMPARE(ReadIni(QStringLiteral("MyRemind")), QString());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
