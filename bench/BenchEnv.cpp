/*
 * Gives a benchmark its surroundings and fills its database with made-up rows. Building a BenchEnv
 * registers its members as the services and then opens the database; destroying it undoes both, so
 * the fill functions need a living BenchEnv. The values they supply follow from the row's index,
 * which makes runs comparable, and a failed insert ends the process.
 */
#include "BenchEnv.h"

#include "contacts/Person.h"
#include "store/Database.h"
#include "tasks/TaskManager.h"

#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

BenchEnv::BenchEnv() {
    Open();
}

BenchEnv::BenchEnv(const QString& programFolder) {
    // Set before Open, since an empty `given` makes Path() fall back to the temporary folder.
    folder_.given = programFolder;
    Open();
}

void BenchEnv::Open() {
    Service<IClock>::Set(&clock_);
    Service<IProgramFolder>::Set(&folder_);
    Service<IMessageBox>::Set(&box_);
    Service<IUserSettings>::Set(&settings_);
    QString error;
    if (!OpenDatabase(&error)) {
        std::fprintf(stderr, "OpenDatabase failed: %s\n", qPrintable(error));
        std::abort();
    }
}

BenchEnv::~BenchEnv() {
    // Closed while the services are still registered; clearing them afterwards keeps pointers to
    // this object's members from outliving it.
    CloseDatabase();
    Service<IClock>::Set(nullptr);
    Service<IProgramFolder>::Set(nullptr);
    Service<IMessageBox>::Set(nullptr);
    Service<IUserSettings>::Set(nullptr);
}

void FillReminders(int rows, const QDate& firstDay) {
    Transaction transaction;
    QSqlQuery insert(gConn());
    insert.prepare(
        QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, RemindDate, "
                       "IsShowForm, FormType, RemindText, WorkType, WorkText, SoundFile, IsTask, "
                       "pcSound, TypeValue, RemindAssort, IsDoRemind) "
                       "values (?, ?, ?, ?, ?, 1, 1, ?, 0, 'File:', '', 0, '0', ?, '', ?)"));
    for (int i = 0; i < rows; ++i) {
        // Multiplied before dividing, in 64 bits: a million rows would overflow an int. Row 50,000
        // of 100,000 falls on day 1826.
        const QDate day = firstDay.addDays(qint64(i) * kReminderDays / rows);
        QString type = QStringLiteral(" 000");
        QString group;
        if (i % 20 == 0) {
            type = QStringLiteral("D030");
            // Thirty series rows share a group: 0, 20 and so on to 580 are G0, and 600 starts G1.
            group = QStringLiteral("G%1").arg(i / 600);
        }
        // A non-zero `rows` must be at least 5, or this divisor is zero. With 100,000 rows it
        // picks 7, 20007, 40007, 60007 and 80007.
        if (i % (rows / 5) == 7)
            type = QStringLiteral("A001");
        if (i % (rows / 4) == 11)
            type = QStringLiteral("D");
        const bool past = day < firstDay.addDays(kReminderDays / 2);
        // Positions count the placeholders, not the columns, because some columns have literal
        // values.
        insert.bindValue(0, QStringLiteral("%1").arg(i, 17, 10, QLatin1Char('0')));
        insert.bindValue(1, group);
        insert.bindValue(2, type);
        // 37 shares no factor with 1440, so 1440 successive rows take every minute once; row 40
        // gets 00:40.
        insert.bindValue(3, QTime(0, 0).addSecs((i * 37 % 1440) * 60).toString(QStringLiteral("HH:mm")));
        insert.bindValue(4, day.toString(QStringLiteral("yyyy-MM-dd")));
        insert.bindValue(5, QStringLiteral("提醒 %1").arg(i));
        insert.bindValue(6, i % 1000 == 3 ? 1 : 0);
        insert.bindValue(7, past && i % 100 != 0 ? 1 : 0);
        if (!insert.exec())
            std::abort();
    }
    insert.finish();
    transaction.Commit();
}

void FillContacts(BenchEnv& env, int count) {
    {
        Transaction transaction;
        cPerson store;
        for (int i = 0; i < count; ++i) {
            env.SetNow(QDateTime(QDate(2008, 1, 1), QTime(8, 0)).addSecs(i));
            cPersonFields fields;
            fields.personName = QStringLiteral("联系人 %1").arg(i, 5, 10, QLatin1Char('0'));
            fields.sex = QStringLiteral("男");
            fields.subjection = QStringLiteral("组 %1").arg(i % 20);
            // The three tags can coincide: contact 1 gets 1, 7 and 13, but contact 50 gets tag50
            // three times.
            fields.thetag =
                QStringLiteral("tag%1 tag%2 tag%3").arg(i % 100).arg((i * 7) % 100).arg((i * 13) % 100);
            fields.mobilePhone = QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
            fields.memorandum = QStringLiteral("备注 ").repeated(20);
            if (store.AddPerson(fields).isEmpty())
                std::abort();
        }
        if (!transaction.Commit())
            std::abort();
    }
}

void FillTasks(BenchEnv& env, int count, const QDateTime& start) {
    const qint64 spreadSecs = 3LL * 365 * 24 * 3600;
    Transaction transaction;
    cTaskManager store;
    for (int i = 0; i < count; ++i) {
        env.SetNow(start.addSecs(i));
        cTask task;
        task.TaskType = static_cast<qint16>(i % 3);
        // `i` stays below `count`, so the last task falls just short of the three years.
        task.TaskTime = start.addSecs(spreadSecs * i / count);
        task.TaskValue = static_cast<qint16>(i % 4);
        task.TaskName = QStringLiteral("目标 %1").arg(i);
        task.TaskPrament = QStringLiteral("工作");
        if (store.Add(task).isEmpty())
            std::abort();
    }
    if (!transaction.Commit())
        std::abort();
}
