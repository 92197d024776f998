// Restores backups in the program folder given as the first argument, until it is killed.
//   <folder> measure                 prints how long one restore takes, in microseconds
//   <folder> <microseconds>          restores two backups in turn and sends itself SIGKILL that many
//                                    microseconds after the database is open
//   <folder> step <name> yyyy-MM-dd  restores that day's backup and sends itself SIGKILL as the restore
//                                    passes the named step; ends with 3 when it never got there
#include "Fakes.h"

#include "backup/Backup.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
RestoreStep killAt = RestoreStep::Reopened;

void KillAtStep(RestoreStep step) {
    if (step == killAt)
        std::raise(SIGKILL);
}

class GivenFolder final : public IProgramFolder {
public:
    QString path;
    QString Path() const override { return path; }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool atStep = argc == 5 && qstrcmp(argv[2], "step") == 0;
    if (argc != 3 && !atStep) {
        std::fprintf(stderr, "usage: %s <program folder> measure|<microseconds>|step <name> <day>\n",
                     argv[0]);
        return 2;
    }
    GivenFolder folder;
    folder.path = QString::fromLocal8Bit(argv[1]);
    FakeClock clock;
    FakeMessageBox messageBox;
    FakeUserSettings userSettings;
    ServiceGuard<IProgramFolder> folderGuard(&folder);
    ServiceGuard<IClock> clockGuard(&clock);
    ServiceGuard<IMessageBox> messageBoxGuard(&messageBox);
    ServiceGuard<IUserSettings> settingsGuard(&userSettings);

    QString error;
    if (!OpenDatabase(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (atStep) {
        int step = 0;
        while (step < kRestoreStepCount && qstrcmp(RestoreStepName(RestoreStep(step)), argv[3]) != 0)
            ++step;
        if (step == kRestoreStepCount) {
            std::fprintf(stderr, "no restore step %s\n", argv[3]);
            return 2;
        }
        killAt = RestoreStep(step);
        SetRestoreStepHook(KillAtStep);
        if (!RestoreBackup(QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate), &error)) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(error));
            return 1;
        }
        CloseDatabase();
        return 3;
    }
    const QList<QDate> days = {QDate(2009, 3, 1), QDate(2009, 3, 2)};
    const bool measure = qstrcmp(argv[2], "measure") == 0;
    if (!measure) {
        const long microseconds = std::strtol(argv[2], nullptr, 10);
        std::thread([microseconds] {
            std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
            std::raise(SIGKILL);
        }).detach();
    }
    QElapsedTimer timer;
    timer.start();
    const int rounds = measure ? 6 : 100000;
    for (int i = 0; i < rounds; ++i) {
        if (!RestoreBackup(days[i % 2], &error)) {
            std::fprintf(stderr, "restore %d failed: %s\n", i, qPrintable(error));
            return 1;
        }
    }
    if (measure)
        std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed() / 1000 / rounds));
    CloseDatabase();
    return 0;
}
