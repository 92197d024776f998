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
// Kills at random moments, on top of one kill at every named step: they land inside a step (a copy cut
// short, a journal half-written). The seed is printed; QUILLON_RESTORE_SEED replays one.
constexpr int kRandomKills = 64;
constexpr int kLanes = 8;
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

// Program folders side by side, each restored by its own helper, so many kills fit in little time.
class Lanes {
public:
    Lanes() {
        for (int i = 0; i < kLanes; ++i) {
            // A kill cannot lose what the kernel already holds, so syncing to disk proves nothing here: in
            // memory (tmpfs) a restore takes milliseconds.
            folders_.append(
                QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                    ? std::make_shared<QTemporaryDir>(QStringLiteral("/dev/shm/quillon-restore-XXXXXX"))
                    : std::make_shared<QTemporaryDir>());
            QVERIFY(folders_.last()->isValid());
            lane_.path = folders_.last()->path();
            PrepareLane();
            if (QTest::currentTestFailed())
                return;
        }
    }
    QString Path(int i) const { return folders_[i]->path(); }
    // Makes lane `i` the program folder of this process.
    void Enter(int i) { lane_.path = Path(i); }

private:
    LaneFolder lane_;
    ServiceGuard<IProgramFolder> guard_{&lane_};
    QList<std::shared_ptr<QTemporaryDir>> folders_;
};

struct Phases {
    int staging = 0;
    int swapping = 0;

    // Counts the phase a kill left behind: staged files alone, or the journal.
    void Count() {
        const QStringList left = Leftovers();
        if (left.contains(QStringLiteral(".restore-journal")))
            ++swapping;
        else if (!left.isEmpty())
            ++staging;
    }
};

QString Marker() {
    QString problem;
    return CheckDatabaseFile(&problem);
}
} // namespace

class TestRestoreCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedAtEachStepLeavesOldOrRestoredDataWhole() {
        TestServices services;
        Lanes lanes;
        if (QTest::currentTestFailed())
            return;
        struct Kill {
            RestoreStep step;
            QString before;
        };
        // Every step, restoring A over B and B over A.
        QList<Kill> kills;
        for (int step = 0; step < kRestoreStepCount; ++step) {
            kills.append({RestoreStep(step), QStringLiteral("B")});
            kills.append({RestoreStep(step), QStringLiteral("A")});
        }
        Phases phases;
        for (qsizetype first = 0; first < kills.size(); first += kLanes) {
            QList<std::shared_ptr<QProcess>> helpers;
            for (qsizetype i = first; i < std::min(first + kLanes, kills.size()); ++i) {
                const int lane = int(i - first);
                lanes.Enter(lane);
                if (Marker() != kills[i].before) {
                    QString error;
                    QVERIFY2(OpenDatabase(&error), qPrintable(error));
                    QVERIFY(MarkEverything(kills[i].before));
                    CloseDatabase();
                }
                const QDate day = kills[i].before == QLatin1String("B") ? kDayA : kDayB;
                helpers.append(std::make_shared<QProcess>());
                helpers.last()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                helpers.last()->start(QStringLiteral(RESTORE_HELPER),
                                      {lanes.Path(lane), QStringLiteral("step"),
                                       QString::fromLatin1(RestoreStepName(kills[i].step)),
                                       day.toString(Qt::ISODate)});
            }
            for (qsizetype i = first; i < first + helpers.size(); ++i) {
                const int lane = int(i - first);
                const Kill& kill = kills[i];
                const QString what = QStringLiteral("killed at %1 restoring over %2")
                                         .arg(QString::fromLatin1(RestoreStepName(kill.step)), kill.before);
                QVERIFY(helpers[lane]->waitForFinished(60000));
                QVERIFY2(helpers[lane]->exitStatus() == QProcess::CrashExit,
                         qPrintable(what + QStringLiteral(": the helper was not killed")));
                lanes.Enter(lane);
                const bool decided = kill.step >= RestoreStep::JournalWritten;
                const bool journal = decided && kill.step < RestoreStep::JournalRemoved;
                QVERIFY2(Leftovers().contains(QStringLiteral(".restore-journal")) == journal,
                         qPrintable(what));
                phases.Count();
                CheckLane(what);
                if (QTest::currentTestFailed())
                    return;
                const QString restored =
                    kill.before == QLatin1String("B") ? QStringLiteral("A") : QStringLiteral("B");
                QCOMPARE(Marker(), decided ? restored : kill.before);
            }
        }
        qInfo("%lld kills at named steps: %d while staging, %d while swapping",
              static_cast<long long>(kills.size()), phases.staging, phases.swapping);
        QVERIFY(phases.staging > 0);
        QVERIFY(phases.swapping > 0);
    }

    void killedAtRandomMomentsLeavesDataWhole() {
        TestServices services;
        Lanes lanes;
        if (QTest::currentTestFailed())
            return;

        // How long one restore takes while every lane restores at once.
        qint64 restoreMicros = 0;
        {
            QList<std::shared_ptr<QProcess>> helpers;
            for (int i = 0; i < kLanes; ++i) {
                helpers.append(std::make_shared<QProcess>());
                helpers.last()->start(QStringLiteral(RESTORE_HELPER),
                                      {lanes.Path(i), QStringLiteral("measure")});
            }
            for (const auto& helper : helpers) {
                QVERIFY(helper->waitForFinished(60000));
                QCOMPARE(helper->exitCode(), 0);
                restoreMicros += helper->readAllStandardOutput().trimmed().toLongLong();
            }
            restoreMicros /= kLanes;
        }
        QVERIFY(restoreMicros > 0);

        bool given = false;
        const quint32 seed = qEnvironmentVariableIsSet("QUILLON_RESTORE_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QUILLON_RESTORE_SEED", &given))
                                 : QRandomGenerator::global()->generate();
        qInfo("one restore takes %lld us; seed %u (QUILLON_RESTORE_SEED=%u replays it)", restoreMicros, seed,
              seed);
        QRandomGenerator random(seed);
        Phases phases;
        for (int round = 0; round * kLanes < kRandomKills; ++round) {
            QList<std::shared_ptr<QProcess>> helpers;
            QList<qint64> delays;
            for (int i = 0; i < kLanes; ++i) {
                // Anywhere from the start of the first restore to a little after its end.
                delays.append(random.bounded(restoreMicros * 3 / 2));
                helpers.append(std::make_shared<QProcess>());
                helpers.last()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                helpers.last()->start(QStringLiteral(RESTORE_HELPER),
                                      {lanes.Path(i), QString::number(delays.last())});
            }
            for (int i = 0; i < kLanes; ++i) {
                QVERIFY(helpers[i]->waitForFinished(60000));
                QVERIFY2(helpers[i]->exitStatus() == QProcess::CrashExit,
                         "the helper ended before it was killed");
                lanes.Enter(i);
                phases.Count();
                CheckLane(QStringLiteral("seed %1, kill %2 after %3 us")
                              .arg(seed)
                              .arg(round * kLanes + i)
                              .arg(delays[i]));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        qInfo("%d kills at random: %d while staging, %d while swapping", kRandomKills, phases.staging,
              phases.swapping);
    }
};

QTEST_GUILESS_MAIN(TestRestoreCrash)
#include "test_restore_crash.moc"
