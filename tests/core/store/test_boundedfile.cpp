#include "store/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("file.vcf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}
} // namespace

// What an import may read: a regular file, whole, within a limit kept while reading.
class TestBoundedFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // None of these is waited on or read without end: each is refused by what it is, at once.
    void whatIsNotARegularFileIsRefusedUnread_data() {
        QTest::addColumn<QString>("kind"); // "fifo", "folder", or a path
        QTest::addColumn<QString>("words");
        QTest::newRow("FIFO without a writer") << "fifo" << QStringLiteral("命名管道");
        QTest::newRow("/dev/zero") << "/dev/zero" << QStringLiteral("设备");
        QTest::newRow("/dev/null") << "/dev/null" << QStringLiteral("设备");
        QTest::newRow("folder") << "folder" << QStringLiteral("文件夹");
        QTest::newRow("missing file") << "/nonexistent/x.vcf" << QStringLiteral("无法打开它");
    }
    void whatIsNotARegularFileIsRefusedUnread() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QString path = kind;
        if (kind == QLatin1String("fifo")) {
            path = dir.filePath(QStringLiteral("pipe.vcf"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            path = dir.filePath(QStringLiteral("folder.vcf"));
            QVERIFY(QDir().mkpath(path));
        }
        int reports = 0;
        QString error;
        const std::optional<QByteArray> read = ReadRegularFile(path, 1 << 20, &error, [&reports](qint64) {
            ++reports;
            return true;
        });
        QVERIFY(!read);
        QVERIFY2(error.contains(words), qPrintable(error));
        QCOMPARE(reports, 0);
    }

    // The limit holds for what is read, not for the size the file reports: /proc files report none.
    void limitIsKeptWhileReading_data() {
        QTest::addColumn<QString>("path"); // empty: a file of `bytes` written here
        QTest::addColumn<int>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << QString() << 4096 << qint64(4096) << true;
        QTest::newRow("one byte over") << QString() << 4097 << qint64(4096) << false;
        QTest::newRow("empty file") << QString() << 0 << qint64(4096) << true;
        QTest::newRow("several slices") << QString() << (3 << 20) + 5 << qint64(4 << 20) << true;
        QTest::newRow("reports no size, holds more") << "/proc/self/maps" << 0 << qint64(64) << false;
        QTest::newRow("reports no size, holds less") << "/proc/self/stat" << 0 << qint64(1 << 20) << true;
    }
    void limitIsKeptWhileReading() {
        QFETCH(QString, path);
        QFETCH(int, bytes);
        QFETCH(qint64, limit);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QByteArray written(bytes, 'v');
        for (int i = 0; i < bytes; i += 997)
            written[i] = char('a' + i % 26);
        if (path.isEmpty())
            path = WriteFile(dir, written);
        else
            QCOMPARE(QFileInfo(path).size(), 0);
        QString error;
        const std::optional<QByteArray> got = ReadRegularFile(path, limit, &error);
        QCOMPARE(got.has_value(), read);
        if (!read) {
            QVERIFY2(error.startsWith(QStringLiteral("文件太大")), qPrintable(error));
        } else {
            QVERIFY(error.isEmpty());
            QVERIFY(got->size() <= limit);
            if (bytes > 0)
                QCOMPARE(*got, written);
            else if (path.startsWith(QLatin1String("/proc")))
                QVERIFY(!got->isEmpty());
        }
    }

    // A progress that says stop ends the read with nothing and no error: the caller asked for it.
    void progressCanStopTheRead() {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QByteArray(3 << 20, 'x'));
        QList<qint64> seen;
        QString error;
        const std::optional<QByteArray> read = ReadRegularFile(path, 8 << 20, &error, [&seen](qint64 done) {
            seen.append(done);
            return seen.size() < 2;
        });
        QVERIFY(!read);
        QVERIFY(error.isEmpty());
        QCOMPARE(seen, (QList<qint64>{1 << 20, 2 << 20}));
    }
};

QTEST_GUILESS_MAIN(TestBoundedFile)
#include "test_boundedfile.moc"
