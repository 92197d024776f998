// Restores two backups in turn, for ever, in the program folder given as the first argument, until it is
// killed. With a second argument "measure" it prints how long one restore takes, in microseconds; with a
// number it sends itself SIGKILL that many microseconds after the database is open.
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
class GivenFolder final : public IProgramFolder {
public:
    QString path;
    QString Path() const override { return path; }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> measure|<microseconds>\n", argv[0]);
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
