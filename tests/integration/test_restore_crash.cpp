#include "Fakes.h"

#include "backup/Backup.h"
#include "mainwindow/Notes.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "store/Setup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {
constexpr int kKills = 200;
// Where a kill lands depends on how the machine is loaded: more kills are made, up to this many, until
// both a kill while staging and one while swapping were seen.
constexpr int kMaxKills = 1000;
const QDate kDayA(2009, 3, 1);
const QDate kDayB(2009, 3, 2);

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole set of data carries one marker: the database row, the note file and the ini key.
bool MarkEverything(const QString& marker) {
    return SetSetup(QStringLiteral("Marker"), marker) && Write(NoteFilePath(), marker.toUtf8() + "\r\n") &&
           WriteIni(QStringLiteral("Marker"), marker);
}

// The database file as a fresh connection finds it: whole, and whose marker.
QString CheckDatabaseFile(QString* problem) {
    QString marker;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(DatabasePath());
        if (!db.open()) {
            *problem = QStringLiteral("open: ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("pragma integrity_check")) || !query.next() ||
                query.value(0).toString() != QLatin1String("ok"))
                *problem = QStringLiteral("integrity_check: ") + query.value(0).toString() +
                           query.lastError().text();
            else if (!query.exec(
                         QStringLiteral("select SetupValue from pSetup where SetupName = 'Marker'")) ||
                     !query.next())
                *problem = QStringLiteral("no marker: ") + query.lastError().text();
            else
                marker = query.value(0).toString();
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return marker;
}

QStringList Leftovers() {
    QStringList names;
    for (const QString& folder : {DataFolder(), ProgramFolder()})
        names += QDir(folder).entryList({QStringLiteral(".restore*")}, QDir::Files | QDir::Hidden);
    return names;
}

// The program folder of the lane being prepared or checked.
class LaneFolder final : public IProgramFolder {
public:
    QString path;
    QString Path() const override { return path; }
};

// Marks the set "A", backs it up as kDayA, marks it "B", backs it up as kDayB, and closes the database.
void PrepareLane() {
    QString error;
    QVERIFY2(OpenDatabase(&error), qPrintable(error));
    // Enough rows that each step of a restore takes a while.
    Transaction transaction;
    for (int i = 0; i < 1000; ++i) {
        QCOMPARE(Execute(QStringLiteral("insert into tRemind (RemindID, RemindText) values (?, ?)"),
                         {QString::number(i), QString(100, QChar(0x63d0))}),
                 1);
    }
    QVERIFY(transaction.Commit());
    QVERIFY(MarkEverything(QStringLiteral("A")));
    QVERIFY(MakeDailyBackup(kDayA));
    QVERIFY(MarkEverything(QStringLiteral("B")));
    QVERIFY(MakeDailyBackup(kDayB));
    CloseDatabase();
}

// What a kill left in the lane: the database alone whole, and after the start-up step one whole set.
void CheckLane(const QString& what) {
    QString problem;
    const QString raw = CheckDatabaseFile(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(what + QStringLiteral(": ") + problem));
    QVERIFY2(raw == QLatin1String("A") || raw == QLatin1String("B"),
             qPrintable(what + QStringLiteral(": ") + raw));

    QString error;
    QVERIFY2(FinishInterruptedRestore(&error), qPrintable(what + QStringLiteral(": ") + error));
    const QString marker = CheckDatabaseFile(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(what + QStringLiteral(": ") + problem));
    QVERIFY2(marker == QLatin1String("A") || marker == QLatin1String("B"),
             qPrintable(what + QStringLiteral(": ") + marker));
    QCOMPARE(Bytes(NoteFilePath()), marker.toUtf8() + "\r\n");
    QCOMPARE(ReadIni(QStringLiteral("Marker")), marker);
    QVERIFY2(Leftovers().isEmpty(),
             qPrintable(what + QStringLiteral(": ") + Leftovers().join(QLatin1Char(' '))));

    // The copies each restore keeps would fill the folder over so many runs.
    for (const QString& name : QDir(BackupFolder()).entryList({QStringLiteral("*before-restore*")}))
        QFile::remove(BackupFolder() + QLatin1Char('/') + name);
}
} // namespace

class TestRestoreCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedRestoreLeavesOldOrRestoredDataWhole() {
        TestServices services;
        LaneFolder lane;
        ServiceGuard<IProgramFolder> laneGuard(&lane);
        // Several program folders side by side, each with its own helper, so many kills fit in little time.
        constexpr int kLanes = 8;
        QList<std::shared_ptr<QTemporaryDir>> folders;
        for (int i = 0; i < kLanes; ++i) {
            // A kill cannot lose what the kernel already holds, so syncing to disk proves nothing here: in
            // memory (tmpfs) a restore takes milliseconds and many kills fit in little time.
            folders.append(
                QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                    ? std::make_shared<QTemporaryDir>(QStringLiteral("/dev/shm/quillon-restore-XXXXXX"))
                    : std::make_shared<QTemporaryDir>());
            QVERIFY(folders.last()->isValid());
            lane.path = folders.last()->path();
            PrepareLane();
            if (QTest::currentTestFailed())
                return;
        }

        // How long one restore takes while every lane restores at once.
        qint64 restoreMicros = 0;
        {
            QList<std::shared_ptr<QProcess>> helpers;
            for (const auto& folder : folders) {
                helpers.append(std::make_shared<QProcess>());
                helpers.last()->start(QStringLiteral(RESTORE_HELPER),
                                      {folder->path(), QStringLiteral("measure")});
            }
            for (const auto& helper : helpers) {
                QVERIFY(helper->waitForFinished(60000));
                QCOMPARE(helper->exitCode(), 0);
                restoreMicros += helper->readAllStandardOutput().trimmed().toLongLong();
            }
            restoreMicros /= kLanes;
        }
        QVERIFY(restoreMicros > 0);
        qInfo("one restore takes %lld us", restoreMicros);

        int duringSwap = 0;
        int duringStaging = 0;
        QRandomGenerator random(QRandomGenerator::global()->generate());
        int kills = 0;
        for (int round = 0; kills < kKills || ((duringSwap == 0 || duringStaging == 0) && kills < kMaxKills);
             ++round, kills += kLanes) {
            QList<std::shared_ptr<QProcess>> helpers;
            QList<qint64> delays;
            for (const auto& folder : folders) {
                // Anywhere from the start of the first restore to a little after its end.
                delays.append(random.bounded(restoreMicros * 3 / 2));
                helpers.append(std::make_shared<QProcess>());
                helpers.last()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                helpers.last()->start(QStringLiteral(RESTORE_HELPER),
                                      {folder->path(), QString::number(delays.last())});
            }
            for (int i = 0; i < kLanes; ++i) {
                QVERIFY(helpers[i]->waitForFinished(60000));
                QVERIFY2(helpers[i]->exitStatus() == QProcess::CrashExit,
                         "the helper ended before it was killed");
                lane.path = folders[i]->path();
                const QStringList left = Leftovers();
                if (left.contains(QStringLiteral(".restore-journal")))
                    ++duringSwap;
                else if (!left.isEmpty())
                    ++duringStaging;
                CheckLane(QStringLiteral("kill %1 after %2 us").arg(round * kLanes + i).arg(delays[i]));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        qInfo("%d kills: %d while staging, %d while swapping", kills, duringStaging, duringSwap);
        QVERIFY(duringSwap > 0);
        QVERIFY(duringStaging > 0);
    }
};

QTEST_GUILESS_MAIN(TestRestoreCrash)
#include "test_restore_crash.moc"
