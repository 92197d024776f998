/*
 * Exercises the to-do list cNotes together with its file Note.dat: reading, writing, choice of
 * encoding and what happens when either fails. A typical test sets up services, makes the data
 * folder, writes raw bytes, calls GetNotes or Fill and then SaveNotes, and compares bytes on disk
 * with captions in memory. The order of calls matters, because a list that has not tried to read
 * the file refuses to write it. A failed save must leave both the captions and the file as they
 * were.
 */
#include "Fakes.h"

#include "app/mdMain.h"
#include "mainwindow/Notes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

namespace {
// Gives empty bytes both for an empty file and for one that cannot be opened, so a test that must
// tell them apart also lists the folder.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The file object closes on return, which flushes the bytes before the code under test opens the
// same path.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList Captions(const cNotes& notes) {
    QStringList captions;
    for (const cNotes::Ptr& note : notes)
        captions.append(note->Caption);
    return captions;
}

// Replaces the whole list. Keys count from 1, so captions.at(0) is added with K1.
void Fill(cNotes* notes, const QStringList& captions) {
    notes->Clear();
    for (qsizetype i = 0; i < captions.size(); ++i)
        notes->Add(QStringLiteral("K%1").arg(i + 1), captions.at(i), true);
}

// Worked out afresh on each call and not stored, so it follows the folder in force in the running
// test.
QString NotePath() {
    return DataFolder() + QStringLiteral("/Note.dat");
}

// Expected at the start of a note file exactly when the texts do not all fit into GBK; roundTrip
// checks both directions.
const QByteArray kGb18030Mark = QByteArrayLiteral("\x84\x31\x95\x33");

// A program folder beneath a regular file: nothing can be created there, not even by root.
class BlockedFolder final : public IProgramFolder {
public:
    // Public because the test itself must create the regular file that Path() runs through. The
    // folder goes away with this object.
    QTemporaryDir dir;
    QString Path() const override { return dir.path() + QStringLiteral("/file/Quillon"); }
};
} // namespace

class TestNotes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingFileGivesEmptyListAndFirstSaveCreatesIt() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        cNotes notes;
        // A leftover entry shows that a failed read empties the list and does not leave old texts
        // in it.
        notes.Add(QStringLiteral("x"), QStringLiteral("stale"), true);
        // False means that no file was read, yet the attempt counts as loading: the save below is
        // allowed and creates the file.
        QVERIFY(!notes.GetNotes());
        QCOMPARE(notes.Count(), 0);

        // Nine empty rows become nine bare line ends, 18 bytes, and must come back as nine
        // entries. A reader that skipped blank lines would lose the row positions.
        Fill(&notes, QStringList(9, QString()));
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("\r\n").repeated(9));
        cNotes again;
        QVERIFY(again.GetNotes());
        QCOMPARE(Captions(again), QStringList(9, QString()));
    }

    // A to-do list made before start-up read the note file holds empty rows, not the file's entries.
    void aListThatNeverReadTheFileNeverWritesIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("entries") << QByteArray("\xc2\xf2\xc5\xa3\xc4\xcc\r\nsecond\r\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("unreadable bytes") << QByteArray("ok\r\n\x81\x20\r\n");
    }
    void aListThatNeverReadTheFileNeverWritesIt() {
        QFETCH(QByteArray, bytes);
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(WriteAll(NotePath(), bytes));
        cNotes notes;
        QVERIFY(!notes.IsLoaded());
        // The list now has contents of its own but no read behind it, so saving it would replace
        // the user's entries with nine blanks.
        Fill(&notes, QStringList(9, QString()));
        QVERIFY(!notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), bytes);
        // Proves that the file still exists in the empty-file case, where ReadAll would give the
        // same result for a missing one, and that no second file was made.
        QCOMPARE(QDir(DataFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Note.dat")});

        // Once read, the list is the file's and writes it.
        notes.GetNotes();
        QVERIFY(notes.IsLoaded());
        Fill(&notes, {QStringLiteral("after")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("after\r\n"));
    }

    // Neither loading nor saving makes the data folder. The save reports false and the caption
    // stays in memory, so the text is not lost with the failed write.
    void missingDataFolderIsNotCreated() {
        TestServices services;
        cNotes notes;
        QVERIFY(!notes.GetNotes());
        Fill(&notes, {QStringLiteral("a")});
        QVERIFY(!notes.SaveNotes());
        QVERIFY(!QFileInfo::exists(DataFolder()));
        QCOMPARE(Captions(notes), QStringList{QStringLiteral("a")});
    }

    void twelveLinesGiveTwelveKeyedRecords() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QByteArray bytes;
        for (int i = 1; i <= 12; ++i)
            bytes += "line " + QByteArray::number(i) + "\r\n";
        QVERIFY(WriteAll(NotePath(), bytes));

        cNotes notes;
        QVERIFY(notes.GetNotes());
        QCOMPARE(notes.Count(), 12);
        // Positions count from 1, and reading gives each record a lower-case key built from its
        // position: the third line is k3.
        for (int i = 1; i <= 12; ++i) {
            const QString key = QStringLiteral("k%1").arg(i);
            const cNotes::Ptr note = notes.Item(i);
            QVERIFY(note);
            QCOMPARE(note->meKey, key);
            QCOMPARE(note->Caption, QStringLiteral("line %1").arg(i));
            QCOMPARE(note->IsShow, false);
            // Position and key must lead to the same shared record, not to two equal copies.
            QCOMPARE(notes.Item(key), note);
        }
        // One past the end gives a null pointer, which callers have to test for.
        QVERIFY(!notes.Item(13));
    }

    // The bytes the original format holds: GBK, CR LF after every entry, nothing else.
    void writesGbkBytesExactly() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        cNotes notes;
        // Commas, quotes and leading blanks are included because they must reach the file as they
        // stand, without quoting or trimming. The empty caption must still take up a line.
        Fill(&notes, {QStringLiteral("中文"), QStringLiteral("a,b"), QStringLiteral("\"q\""),
                      QStringLiteral("  x"), QString(), QStringLiteral("待处理事务"), QStringLiteral("€5")});
        QVERIFY(notes.SaveNotes());
        // The last literal is cut after \x80 because a hex escape in C++ takes every hex digit
        // that follows; written together with the 5 it would become one oversized escape.
        QCOMPARE(ReadAll(NotePath()), QByteArray("\xd6\xd0\xce\xc4\r\n"
                                                 "a,b\r\n"
                                                 "\"q\"\r\n"
                                                 "  x\r\n"
                                                 "\r\n"
                                                 "\xb4\xfd\xb4\xa6\xc0\xed\xca\xc2\xce\xf1\r\n"
                                                 "\x80"
                                                 "5\r\n"));
    }

    void readsGbkFileOfTheOriginalFormat() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        // The second entry begins with a comma and contains quotes, so a reader that split on
        // commas or removed quotes would fail here. The blank third line is an entry as well.
        QVERIFY(WriteAll(NotePath(), QByteArray("\xd6\xd0\xce\xc4\r\n, \"x\"\r\n\r\n   lead\r\n")));
        cNotes notes;
        QVERIFY(notes.GetNotes());
        QCOMPARE(Captions(notes), (QStringList{QStringLiteral("中文"), QStringLiteral(", \"x\""), QString(),
                                               QStringLiteral("   lead")}));
    }

    void roundTrip_data() {
        QTest::addColumn<QStringList>("captions");
        // Tells whether all captions of the row fit into GBK; if so, the file must carry no mark.
        QTest::addColumn<bool>("gbk");
        QTest::newRow("commas quotes blanks")
            << QStringList{QStringLiteral("a, b"), QStringLiteral("say \"hi\""),
                           QStringLiteral("   three blanks"), QStringLiteral("trailing  ")}
            << true;
        QTest::newRow("apostrophes percent backslash")
            << QStringList{QStringLiteral("it's"), QStringLiteral("50% _x_"), QStringLiteral("C:\\dir\\")}
            << true;
        QTest::newRow("tabs and ideographic spaces")
            << QStringList{QStringLiteral("a\tb"), QStringLiteral("\u3000全角\u3000")} << true;
        QTest::newRow("empty rows between") << QStringList{QString(), QStringLiteral("x"), QString()} << true;
        // One long entry, 20000 bytes in GBK, shows that neither writing nor reading cuts a line
        // at this length.
        QTest::newRow("10000 characters") << QStringList{QString(10000, QChar(0x4E2D))} << true;
        // One character outside GBK moves the whole file to GB18030, including the second caption,
        // which would have fitted.
        QTest::newRow("emoji") << QStringList{QStringLiteral("开会 \U0001F600"), QStringLiteral("中文")}
                               << false;
        // Rare ideographs whose GB18030 bytes are also valid GBK for another character.
        QTest::newRow("rare ideograph")
            << QStringList{QStringLiteral("\u3447\u9FB4"), QStringLiteral("\U00020087")} << false;
        // A reader that dropped this character as a byte order mark would lose part of the text.
        QTest::newRow("leading zero-width no-break space") << QStringList{QStringLiteral("\uFEFFx")} << false;
    }
    void roundTrip() {
        QFETCH(QStringList, captions);
        QFETCH(bool, gbk);
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        cNotes notes;
        Fill(&notes, captions);
        QVERIFY(notes.SaveNotes());
        // Compares in both directions: the mark must be there when GBK is not enough and must be
        // absent when it is.
        QCOMPARE(ReadAll(NotePath()).startsWith(kGb18030Mark), !gbk);
        QCOMPARE(Captions(notes), captions); // the list keeps its texts

        // A second list proves that the captions come from the file and not from memory left in
        // the first one.
        cNotes after; // as after a restart
        QVERIFY(after.GetNotes());
        QCOMPARE(Captions(after), captions);
    }

    // The encoding is chosen anew at each save from the captions of that moment. The first save
    // needs the mark; the second writes plain GBK again, two bytes and a line end, with nothing
    // left of the longer file.
    void backToGbkOnceTheOddCharacterIsGone() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        cNotes notes;
        Fill(&notes, {QStringLiteral("\U0001F600")});
        QVERIFY(notes.SaveNotes());
        Fill(&notes, {QStringLiteral("中")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("\xd6\xd0\r\n"));
    }

    // CR, LF and CR LF inside a caption are all written as CR LF. The text survives but the
    // division does not: three entries become six lines, which a later read would list as six
    // entries.
    void lineBreakInsideAnEntryKeepsItsText() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        cNotes notes;
        Fill(&notes, {QStringLiteral("a\nb"), QStringLiteral("c\r\nd"), QStringLiteral("e\rf")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"));
    }

    // Files edited elsewhere may mix line ends. The final piece without a line end still counts as
    // an entry.
    void linesEndedByLineFeedOrNothing() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(WriteAll(NotePath(), QByteArray("a\nb\r\nlast")));
        cNotes notes;
        QVERIFY(notes.GetNotes());
        QCOMPARE(Captions(notes), (QStringList{"a", "b", "last"}));
    }

    // On a case-sensitive file system the usual spelling of the path does not exist here, so both
    // parts have to be found by comparing names without case.
    void dataFolderAndFileMatchedWithoutRegardToCase() {
        TestServices services;
        const QString folder = ProgramFolder() + QStringLiteral("/DATA");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteAll(folder + QStringLiteral("/note.DAT"), QByteArray("found\r\n")));
        cNotes notes;
        QVERIFY(notes.GetNotes());
        QCOMPARE(Captions(notes), QStringList{QStringLiteral("found")});
        Fill(&notes, {QStringLiteral("saved")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(folder + QStringLiteral("/note.DAT")), QByteArray("saved\r\n"));
        // The save must go to the file that was found. A fresh Note.dat beside it would leave two
        // candidates for the next read.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("note.DAT")});
    }

    // Bytes that are neither GBK nor GB18030: what can be read is listed, and the original is kept
    // beside the new file on the first save.
    void damagedFileIsKeptBesideTheNewOne() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        // The third line is the damaged one: 0x20 cannot follow the lead byte 0x81 in GBK. The
        // line after it is readable in itself.
        const QByteArray damaged("one\r\n\xd6\xd0\r\n\x81\x20 bad\r\nfour\r\n");
        QVERIFY(WriteAll(NotePath(), damaged));

        cNotes notes;
        // False does not mean an empty list here. Reading stops at the first bad line, so two
        // entries are listed and the intact fourth line is not.
        QVERIFY(!notes.GetNotes());
        QCOMPARE(Captions(notes), (QStringList{QStringLiteral("one"), QStringLiteral("中")}));

        // This save writes just the two listed entries, so without the copy set aside the other
        // lines would be gone for good.
        QVERIFY(notes.SaveNotes());
        const QString aside = NotePath() + QStringLiteral(".unreadable");
        QCOMPARE(notes.PreservedFile(), aside);
        QCOMPARE(ReadAll(aside), damaged);
        QCOMPARE(ReadAll(NotePath()), QByteArray("one\r\n\xd6\xd0\r\n"));

        // Only the damaged original is kept; later saves replace the file as usual.
        Fill(&notes, {QStringLiteral("next")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(aside), damaged);
        // Note.dat and the one kept original: the later save made no further copy.
        QCOMPARE(QDir(DataFolder()).entryList(QDir::Files).size(), 2);

        // A second damaged file does not replace the first one kept.
        QVERIFY(WriteAll(NotePath(), QByteArray("\x81")));
        QVERIFY(!notes.GetNotes());
        // A lone lead byte gives no entry at all, but the file still counts as damaged and is
        // kept.
        QCOMPARE(notes.Count(), 0);
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(aside), damaged);
        // The name is taken by the first copy, so the next one gets a number, starting at 2.
        QCOMPARE(ReadAll(aside + QStringLiteral("-2")), QByteArray("\x81"));
    }

    // A folder stands where the note file belongs. It is renamed with the same suffix as a damaged
    // file, and the file inside it shows that it was moved with its contents and not deleted.
    void noteFileThatIsNotAFileIsMovedAside() {
        TestServices services;
        QVERIFY(QDir().mkpath(NotePath()));
        QVERIFY(WriteAll(NotePath() + QStringLiteral("/inside"), "kept"));
        cNotes notes;
        QVERIFY(!notes.GetNotes());
        Fill(&notes, {QStringLiteral("a")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("a\r\n"));
        QCOMPARE(ReadAll(NotePath() + QStringLiteral(".unreadable/inside")), QByteArray("kept"));
    }

    void unwritableFolderReportsFalseAndKeepsTexts() {
        BlockedFolder blocked;
        QVERIFY(WriteAll(blocked.dir.path() + QStringLiteral("/file"), "not a folder"));
        TestServices services;
        // The order of declarations matters. Objects are destroyed in reverse, so the folder
        // object outlives the guard that points to it, and the guard ends before the services it
        // was set over.
        ServiceGuard<IProgramFolder> folderGuard(&blocked);
        cNotes notes;
        QVERIFY(!notes.GetNotes());
        Fill(&notes, {QStringLiteral("keep"), QStringLiteral("these")});
        // The read attempt above already allows saving, so this false comes from the blocked path
        // and not from the rule for lists that were not loaded.
        QVERIFY(!notes.SaveNotes());
        QCOMPARE(Captions(notes), (QStringList{QStringLiteral("keep"), QStringLiteral("these")}));
        QCOMPARE(ReadAll(blocked.dir.path() + QStringLiteral("/file")), QByteArray("not a folder"));
    }

    void readOnlyFolderReportsFalseAndKeepsTheFile() {
        // Permission bits do not stop root, so the save would succeed and the test would fail for
        // the wrong reason.
        if (geteuid() == 0)
            QSKIP("root writes into read-only folders; the blocked-folder case covers root");
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(WriteAll(NotePath(), "old\r\n"));
        // Reading and entering stay allowed, so GetNotes works and only the creation or
        // replacement of files in the folder is refused.
        QVERIFY(QFile::setPermissions(DataFolder(), QFile::ReadOwner | QFile::ExeOwner));
        cNotes notes;
        QVERIFY(notes.GetNotes());
        Fill(&notes, {QStringLiteral("new")});
        // The result is held back until the permissions are restored. QVERIFY leaves the function
        // when it fails, and a folder still read-only could not be emptied afterwards.
        const bool saved = notes.SaveNotes();
        QFile::setPermissions(DataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!saved);
        QCOMPARE(ReadAll(NotePath()), QByteArray("old\r\n"));
        QCOMPARE(Captions(notes), QStringList{QStringLiteral("new")});
    }

    // Fails for every user, root too: the texts cannot be encoded at all.
    void withoutAnEncoderForTheTextsTheSaveFailsAndKeepsTheFile() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(WriteAll(NotePath(), "old\r\n"));
        // The argument names the encoder for texts outside GBK. A name that does not exist leaves
        // plain GBK reading and writing intact.
        cNotes notes("no-such-codec");
        QVERIFY(notes.GetNotes());
        Fill(&notes, {QStringLiteral("\U0001F600 not in GBK")});
        // The encoding has to fail before the file is opened for writing, or the old entry would
        // already be gone.
        QVERIFY(!notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("old\r\n"));
        QCOMPARE(Captions(notes), QStringList{QStringLiteral("\U0001F600 not in GBK")});
        // Texts that GBK holds need no second encoder.
        Fill(&notes, {QStringLiteral("中文")});
        QVERIFY(notes.SaveNotes());
        QCOMPARE(ReadAll(NotePath()), QByteArray("\xd6\xd0\xce\xc4\r\n"));
    }

    void collectionKeysAndRemoval() {
        cNotes notes;
        QVERIFY(notes.Add(QStringLiteral("k1"), QStringLiteral("a"), false, QStringLiteral("k1")));
        // The fourth argument is the key in the collection. A second entry under the same one is
        // refused, and the count below shows that nothing was added.
        QVERIFY(!notes.Add(QStringLiteral("k1"), QStringLiteral("dup"), false, QStringLiteral("k1")));
        QVERIFY(notes.Add(QStringLiteral("K2"), QStringLiteral("b"), true));
        QCOMPARE(notes.Count(), 2);
        QVERIFY(notes.Remove(QStringLiteral("k1")));
        QVERIFY(!notes.Item(QStringLiteral("k1")));
        // Positions close up after a removal: the entry added second is now number 1, so position
        // 2 no longer exists and its removal reports false.
        QCOMPARE(notes.Item(1)->Caption, QStringLiteral("b"));
        QVERIFY(!notes.Remove(2));
        notes.Clear();
        QCOMPARE(notes.Count(), 0);
    }

    void startupReadsTheNoteFileIntoGNotes() {
        TestServices services;
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(WriteAll(NotePath(), QByteArray("\xd6\xd0\r\nsecond\r\n")));
        // gNotes is global and may hold entries from before. This one must be gone after start-up,
        // which shows that the list is replaced and not extended.
        gNotes.Add(QStringLiteral("old"), QStringLiteral("old"), true);
        QVERIFY(RunStartup());
        QCOMPARE(Captions(gNotes), (QStringList{QStringLiteral("中"), QStringLiteral("second")}));
        QCOMPARE(gNotes.Item(QStringLiteral("k2"))->Caption, QStringLiteral("second"));
    }

    // Tests the two conversions without files. The mix of an emoji, an empty caption and a GBK
    // character must survive, and the flag reports whether every byte could be decoded.
    void encodeAndDecodeAgree() {
        bool whole = false;
        const QStringList captions = {QStringLiteral("\U0001F600"), QString(), QStringLiteral("中")};
        const std::optional<QByteArray> bytes = EncodeNotes(captions);
        QVERIFY(bytes);
        QCOMPARE(DecodeNotes(*bytes, &whole), captions);
        QVERIFY(whole);
        // No bytes means no entries, which differs from a list with one empty entry.
        QCOMPARE(DecodeNotes(QByteArray(), &whole), QStringList());
        QVERIFY(whole);
    }
};

QTEST_GUILESS_MAIN(TestNotes)
#include "test_notes.moc"
