// Runs one sync of the database in a program folder, as a device would, and says each request before it
// is sent, so a test can kill it (kill -9) at a chosen point of the run.
// Arguments: program folder, server address, user, password, calendar, task list, address book.
#include "Fakes.h"

#include "dav/QtDavClient.h"
#include "dav/SyncAccount.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
class GivenFolder final : public IProgramFolder {
public:
    explicit GivenFolder(const QString& path) : path_(path) {}
    QString Path() const override { return path_; }

private:
    QString path_;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: sync_once folder url user password calendar tasks addressbook\n");
        return 2;
    }
    TestServices services;
    GivenFolder folder(args.at(1));
    ServiceGuard<IProgramFolder> folderGuard(&folder);
    QString error;
    if (!OpenDatabase(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SyncAccount account;
    account.url = QUrl(args.at(2));
    account.user = args.at(3);
    account.password = args.at(4);
    account.calendarUrl = args.at(5);
    account.tasksUrl = args.at(6);
    account.addressBookUrl = args.at(7);
    QtDavClient client(account.url, account.user, account.password);
    client.SetRequestObserver([](const QByteArray& verb) {
        std::printf("%s\n", verb.constData());
        std::fflush(stdout);
    });
    SyncRunResult result;
    const bool done = RunSync(client, account, &result, &error);
    std::printf("%s\n", qPrintable(done ? result.summary.Line() : error));
    CloseDatabase();
    return done ? 0 : 1;
}
