// Registering and unregistering the library in the per-user component registry.
#include "OrvServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

namespace {
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected text fails there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& text) {
    // The file's folder may not exist yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The file is closed on return, so the text is written out before the library reads it.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The entries this library writes for itself, as QSettings puts them into the file.
QByteArray OwnClassLines(const QByteArray& library) {
    // %7B and %7D are the braces as QSettings escapes them in a key, and the backslash separates
    // groups. The lines carry no section header, so they have to follow text that is still inside
    // [CLSID].
    return "%7B4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1%7D\\InprocServer=" + library +
           "\n"
           "%7B4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1%7D\\ProgID=OrvButton.xpcmdbutton\n";
}
} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so none sees entries left by another.
    void init() { QFile::remove(OrvRegistry::Path()); }

    void registeringRecordsTheLibrary() {
        QCOMPARE(DllRegisterServer(), OrvRegistry::kOk);
        const QSettings registry(OrvRegistry::Path(), QSettings::IniFormat);
        // Follows the two steps of a lookup: the program identifier gives the class identifier,
        // which in turn gives the library's path.
        const QString clsid = registry.value(QStringLiteral("ProgID/OrvButton.xpcmdbutton")).toString();
        QCOMPARE(clsid, QStringLiteral("{4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1}"));
        QCOMPARE(registry.value(QStringLiteral("CLSID/%1/InprocServer").arg(clsid)).toString(),
                 OrvRegistry::LibraryPath());
    }

    void unregisteringRemovesWhatRegisteringWrote() {
        QCOMPARE(DllRegisterServer(), OrvRegistry::kOk);
        QCOMPARE(DllUnregisterServer(), OrvRegistry::kOk);
        const QSettings registry(OrvRegistry::Path(), QSettings::IniFormat);
        // Counts entries only, so an empty section header left in the file would pass. A failure
        // lists the keys that remain.
        QVERIFY2(registry.allKeys().isEmpty(), qPrintable(registry.allKeys().join(QLatin1Char(' '))));
    }

    // Only the lines that name this very library go; everything else, including another copy of the
    // library, other components, comments and line ends, stays byte for byte.
    void unregisteringLeavesOtherEntriesAsTheyWere_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray own = QFile::encodeName(OrvRegistry::LibraryPath());
        // The other copy has the same kind of file name but another folder, and class identifiers
        // that differ in the last digit, so a match on part of the path or identifier would remove
        // too much. Line ends are mixed on purpose of the comparison: two lines end in CR LF, the
        // rest in LF.
        const QByteArray foreign =
            "; kept by hand\r\n"
            "[CLSID]\r\n"
            "%7B4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2%7D\\InprocServer=/opt/other copy/libOrvButton.so\n"
            "%7B4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2%7D\\ProgID=OrvButton.xpcheckbox\n"
            "%7B0A1B2C3D-0000-4000-8000-000000000001%7D\\InprocServer=/usr/lib/libOther.so\n"
            "\n";
        // The blanks around the equals sign in the last line have to survive too. Lines appended
        // after this text fall into [ProgID].
        const QByteArray foreignIds = "[ProgID]\n"
                                      "OrvButton.xpcheckbox={4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2}\n"
                                      "Other.Widget = {0A1B2C3D-0000-4000-8000-000000000001}\n";
        // This library's entries stand in the middle and at the end; taking out those three lines
        // has to join the rest without a gap.
        QTest::newRow("another copy beside this one")
            << foreign + OwnClassLines(own) + foreignIds +
                   "OrvButton.xpcmdbutton={4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A1}\n"
            << foreign + foreignIds;
        // The identifier leads to a class whose InprocServer is the other copy, so the line stays.
        // It has no final line break, and none may be added.
        QTest::newRow("a program identifier of this library names the other copy")
            << foreign + foreignIds + "OrvButton.xpradiobutton={4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2}"
            << foreign + foreignIds + "OrvButton.xpradiobutton={4D2F6A31-8C0B-4E57-9A1D-2B7E5C90F1A2}";
        QTest::newRow("nothing of this library") << foreign + foreignIds << foreign + foreignIds;
    }
    void unregisteringLeavesOtherEntriesAsTheyWere() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QVERIFY(WriteAll(OrvRegistry::Path(), before));
        QCOMPARE(DllUnregisterServer(), OrvRegistry::kOk);
        // Compares raw bytes, because reading through QSettings would hide changes to comments,
        // blanks and line ends.
        QCOMPARE(ReadAll(OrvRegistry::Path()), after);
    }

    // QSettings joins a line that ends in a backslash to the next one; the registry is edited line by line,
    // so an entry written after such a line is found and removed like any other, and the line stays.
    void unregisteringAfterALineEndingInABackslash_data() {
        QTest::addColumn<QByteArray>("before");
        // In the file this is one backslash and a line break.
        QTest::newRow("the file ends in a lone backslash") << QByteArray("\\\n");
        QTest::newRow("the class section ends in a lone backslash") << QByteArray("[CLSID]\n\\\n");
        QTest::newRow("the identifiers end in a lone backslash, no line break") << QByteArray("[ProgID]\n\\");
        QTest::newRow("an entry's value ends in a backslash") << QByteArray("[CLSID]\nOther=C:\\\n");
    }
    void unregisteringAfterALineEndingInABackslash() {
        QFETCH(QByteArray, before);
        QVERIFY(WriteAll(OrvRegistry::Path(), before));
        // Registering works on the prepared file, so its entries meet the backslash line before
        // unregistering has to find them.
        QCOMPARE(DllRegisterServer(), OrvRegistry::kOk);
        QCOMPARE(DllUnregisterServer(), OrvRegistry::kOk);
        const QByteArray after = ReadAll(OrvRegistry::Path());
        // Two searches are needed: a class's InprocServer line holds the path but not the program
        // identifier, and the ProgID entries the reverse.
        QVERIFY2(!after.contains("OrvButton."), after.constData());
        QVERIFY2(!after.contains(QFile::encodeName(OrvRegistry::LibraryPath())), after.constData());
        for (const QByteArray& line : before.split('\n'))
            QVERIFY2(after.contains(line), line.constData());
    }

    void unregisteringWithoutARegistryCreatesNone() {
        QCOMPARE(DllUnregisterServer(), OrvRegistry::kOk);
        // init removed the file, so one found here would have been created by unregistering.
        QVERIFY(!QFileInfo::exists(OrvRegistry::Path()));
    }
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
