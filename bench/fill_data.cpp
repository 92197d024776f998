// Fills the program folder of the caller's XDG folders with reminders and contacts, for bench/startup.sh:
//   quillon_bench_fill <reminders> <contacts>
// The reminders span ten years with today in the middle, as BenchEnv's FillReminders spreads them.
#include "BenchEnv.h"

#include "services/ProgramFolder.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool remindersOk = false;
    bool contactsOk = false;
    const int reminders = arguments.value(1).toInt(&remindersOk);
    const int contacts = arguments.value(2).toInt(&contactsOk);
    if (arguments.size() != 3 || !remindersOk || !contactsOk || reminders < 10 || contacts < 0) {
        std::fprintf(stderr, "usage: %s <reminders, at least 10> <contacts>\n", argv[0]);
        return 2;
    }
    const QString folder = XdgProgramFolder().Path();
    BenchEnv env(folder);
    FillReminders(reminders, QDate::currentDate().addDays(-kReminderDays / 2));
    FillContacts(env, contacts);
    std::printf("%d reminders and %d contacts in %s\n", reminders, contacts, qPrintable(folder));
    return 0;
}
