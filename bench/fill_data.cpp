// Fills the program folder of the caller's XDG folders with reminders, contacts and tasks, for
// bench/startup.sh:
//   quillon_bench_fill <reminders> <contacts> [<tasks>]
// The reminders span ten years with today in the middle, as BenchEnv's FillReminders spreads them; the
// tasks three years with today in the middle.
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
    bool tasksOk = arguments.size() == 3;
    const int reminders = arguments.value(1).toInt(&remindersOk);
    const int contacts = arguments.value(2).toInt(&contactsOk);
    const int tasks = arguments.size() == 4 ? arguments.value(3).toInt(&tasksOk) : 0;
    if (arguments.size() < 3 || arguments.size() > 4 || !remindersOk || !contactsOk || !tasksOk ||
        reminders < 10 || contacts < 0 || tasks < 0) {
        std::fprintf(stderr, "usage: %s <reminders, at least 10> <contacts> [<tasks>]\n", argv[0]);
        return 2;
    }
    const QString folder = XdgProgramFolder().Path();
    BenchEnv env(folder);
    FillReminders(reminders, QDate::currentDate().addDays(-kReminderDays / 2));
    FillContacts(env, contacts);
    FillTasks(env, tasks, QDateTime(QDate::currentDate().addDays(-365 - 183), QTime(8, 0)));
    std::printf("%d reminders, %d contacts and %d tasks in %s\n", reminders, contacts, tasks,
                qPrintable(folder));
    return 0;
}
