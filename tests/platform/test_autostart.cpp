/*
 * Switches the autostart entry on and off through XdgAutoStart and checks both the answer of
 * IsOn() and the text of the desktop file. The file itself is the only state the tests share, so
 * init() removes it before each of them. Other tests put a hand-written file in its place to see
 * how foreign content is read.
 */
#include "XdgAutoStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

namespace {
QString Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, since QFile does not. A failed QVERIFY leaves only this
// helper: the test is marked as failed, but its caller goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class TestAutoStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // Checked before the remove: if the path lies outside the test home, the function returns
        // here and no entry of the real user is deleted.
        QVERIFY(XdgAutoStart::EntryPath().startsWith(qEnvironmentVariable("QUILLON_TEST_HOME")));
        QFile::remove(XdgAutoStart::EntryPath());
    }

    void missingEntryIsOff() {
        XdgAutoStart entry(QStringLiteral("/opt/Quillon/Quillon"));
        QVERIFY(!entry.IsOn());
    }

    void onWritesAQuotedExec() {
        XdgAutoStart entry(QStringLiteral("/home/u/my \"apps\"/$x/Quillon"));
        QString error;
        QVERIFY(entry.Set(true, &error));
        QVERIFY(entry.IsOn());
        const QString text = Read(XdgAutoStart::EntryPath());
        // The path is put in double quotes, with a backslash before each inner quote and before
        // the dollar sign. The space needs no backslash inside the quotes.
        QVERIFY2(text.contains(QStringLiteral("Exec=\"/home/u/my \\\"apps\\\"/\\$x/Quillon\"\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Hidden=false")));
    }

    void offKeepsTheEntryButHidesIt() {
        XdgAutoStart entry(QStringLiteral("/opt/Quillon/Quillon"));
        QString error;
        QVERIFY(entry.Set(true, &error));
        QVERIFY(entry.Set(false, &error));
        QVERIFY(QFile::exists(XdgAutoStart::EntryPath()));
        QVERIFY(!entry.IsOn());
        const QString text = Read(XdgAutoStart::EntryPath());
        // The line breaks on both sides make sure that this is a whole line with an empty value,
        // not the end of another key or the start of a longer command.
        QVERIFY(text.contains(QLatin1String("\nExec=\n")));
        QVERIFY(text.contains(QLatin1String("Hidden=true")));
        QVERIFY(text.contains(QLatin1String("X-GNOME-Autostart-enabled=false")));
        QVERIFY(entry.Set(true, &error));
        QVERIFY(entry.IsOn());
    }

    void entriesWrittenByOthers_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("on");
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/Quillon\n")
                               << true;
        // The capital T is deliberate: the value has to count as true in this spelling too.
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nExec=/usr/bin/Quillon\nHidden=True\n")
                                << false;
        QTest::newRow("empty exec") << QByteArray("[Desktop Entry]\nExec=\n") << false;
        QTest::newRow("exec in another group") << QByteArray("[Desktop Action x]\nExec=/bin/true\n") << false;
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00garbage") << false;
    }
    void entriesWrittenByOthers() {
        QFETCH(QByteArray, content);
        QFETCH(bool, on);
        Write(XdgAutoStart::EntryPath(), content);
        // The path given here differs from the one in each Exec line, so the rows marked as on
        // show that IsOn() does not require its own program there.
        QCOMPARE(XdgAutoStart(QStringLiteral("/x")).IsOn(), on);
    }

    void unwritablePlaceReportsAnError() {
        // The autostart folder's place is taken by a file.
        const QString folder = QFileInfo(XdgAutoStart::EntryPath()).absolutePath();
        // The folder has to go first, or Write() could not create a file under the same name.
        QDir(folder).removeRecursively();
        Write(folder, "not a folder");
        XdgAutoStart entry(QStringLiteral("/x"));
        QString error;
        QVERIFY(!entry.Set(true, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!entry.IsOn());
        // init() removes only the entry, so this file would stay and keep later tests from
        // creating the folder.
        QFile::remove(folder);
    }
};

QTEST_GUILESS_MAIN(TestAutoStart)
#include "test_autostart.moc"
