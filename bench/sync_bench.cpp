// The sync against a local Radicale at scale: a first sync of 10,000 reminders and 2,000 contacts, then a
// sync with one changed reminder and one with none, each with its time and the requests it sent. The floor
// is the same 12,000 items PUT one by one through the same client with nothing read or compared.
// Run by bench/sync.sh (release build, Radicale from scripts/packages.txt).
#include "BenchEnv.h"

#include "../tests/support/Radicale.h"
#include "calendar/CalendarRows.h"
#include "contacts/Person.h"
#include "dav/QtDavClient.h"
#include "dav/SyncAccount.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "sync/CalendarSyncItems.h"
#include "sync/ContactSyncItems.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {
// Radicale checks each new item's UID against every item already in the collection, so a first sync grows
// with the square of its size on the server's side; smaller sizes show the same per-item costs sooner.
int kReminders = 10000;
int kContacts = 2000;

void Fill() {
    Transaction transaction;
    QList<CalendarRemindRow> rows;
    const QStringList ids = GetNewRowIDs(QStringLiteral("tRemind"), QStringLiteral("RemindID"), kReminders);
    for (int i = 0; i < kReminders; ++i) {
        CalendarRemindRow row;
        row.RemindID = ids.at(i);
        row.RemindType = QStringLiteral(" 001");
        row.RemindDate = QDate(2030, 1, 1).addDays(i % 365);
        row.RemindTime = QTime(8, 0).addSecs(60 * (i % 600));
        row.RemindText = QStringLiteral("提醒 %1：带上材料去开会").arg(i);
        row.RemindAssort = QStringLiteral("工作");
        row.UID = NewCalendarUid();
        rows.append(row);
    }
    InsertRemindRows(rows, nullptr);
    for (int i = 0; i < kContacts; ++i) {
        cPersonFields person;
        person.personName = QStringLiteral("联系人%1").arg(i);
        person.mobilePhone = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        person.thetag = QStringLiteral("同事 北京");
        person.company = QStringLiteral("某某有限公司");
        cPerson().AddPerson(person);
    }
    transaction.Commit();
}

void Line(const QString& what, qint64 ms, int requests) {
    QTextStream(stdout) << what << QStringLiteral("：%1 ms，%2 个请求").arg(ms).arg(requests) << Qt::endl;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // bench/sync.sh [REMINDERS CONTACTS [--no-floor]]
    const QStringList args = app.arguments();
    if (args.size() >= 3) {
        kReminders = args.at(1).toInt();
        kContacts = args.at(2).toInt();
    }
    const bool floor = !args.contains(QStringLiteral("--no-floor"));
    RadicaleServer radicale;
    QString error;
    if (!radicale.Start({}, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    BenchEnv env;
    Fill();
    SyncAccount account;
    account.url = radicale.Url();
    account.user = QStringLiteral("bench");

    QtDavClient client(account.url, account.user, QString());
    client.SetTimeout(600000);
    QElapsedTimer timer;
    timer.start();
    SyncRunResult first;
    if (!RunSync(client, account, &first, &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }
    Line(QStringLiteral("首次同步（%1 个提醒、%2 个联系人，%3）")
             .arg(kReminders)
             .arg(kContacts)
             .arg(first.summary.Line()),
         timer.elapsed(), first.requests);
    account.calendarUrl = first.calendarUrl;
    account.tasksUrl = first.tasksUrl;
    account.addressBookUrl = first.addressBookUrl;

    Execute(
        QStringLiteral("update tRemind set RemindText = '改过的提醒' where RemindID = (select min(RemindID) "
                       "from tRemind)"));
    timer.restart();
    SyncRunResult one;
    RunSync(client, account, &one, &error);
    Line(QStringLiteral("改动一个提醒后同步（%1）").arg(one.summary.Line()), timer.elapsed(), one.requests);
    timer.restart();
    SyncRunResult none;
    RunSync(client, account, &none, &error);
    Line(QStringLiteral("没有改动时同步（%1）").arg(none.summary.Line()), timer.elapsed(), none.requests);

    if (!floor)
        return 0;
    // The floor: the same items PUT one after another into fresh collections, nothing read or compared.
    CalendarSyncItems reminders(CalendarSyncItems::Kind::Reminders, true);
    ContactSyncItems contacts;
    const QHash<QString, QByteArray> events = reminders.Hashes(&error).value_or(QHash<QString, QByteArray>());
    const QHash<QString, QByteArray> cards = contacts.Hashes(&error).value_or(QHash<QString, QByteArray>());
    client.MakeCalendar(QStringLiteral("/bench/floor-events/"), QStringLiteral("floor"),
                        QStringLiteral("VEVENT"), &error);
    client.MakeAddressBook(QStringLiteral("/bench/floor-cards/"), QStringLiteral("floor"), &error);
    const int before = client.RequestCount();
    timer.restart();
    for (auto it = events.cbegin(); it != events.cend(); ++it)
        client.Put(NewItemHref(QStringLiteral("/bench/floor-events/"), it.key(), QStringLiteral(".ics")),
                   *reminders.Serialize(it.key(), &error), reminders.ContentType(), QString());
    for (auto it = cards.cbegin(); it != cards.cend(); ++it)
        client.Put(NewItemHref(QStringLiteral("/bench/floor-cards/"), it.key(), QStringLiteral(".vcf")),
                   *contacts.Serialize(it.key(), &error), contacts.ContentType(), QString());
    Line(QStringLiteral("下限：同样的 %1 项逐个 PUT").arg(events.size() + cards.size()), timer.elapsed(),
         client.RequestCount() - before);
    return 0;
}
