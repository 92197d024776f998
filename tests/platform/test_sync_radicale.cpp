/*
 * Runs the sync end to end against a real CalDAV and CardDAV server. A test fills or edits one
 * device's tables, syncs the devices in a chosen order, and checks the summary line of each run
 * and then the stored rows. One database is open at a time and the query helpers read whichever
 * that is, so the order of calls decides which device a check looks at: Sync() leaves its device
 * open, CompareDevices() leaves the second one open. The server is shared by the whole class, and
 * a counter in the collection paths keeps tests and data rows apart.
 */
#include "Fakes.h"
#include "FaultProxy.h"
#include "Radicale.h"

#include "contacts/Person.h"
#include "contacts/VCard.h"
#include "dav/QtDavClient.h"
#include "dav/SyncAccount.h"
#include "reminders/clsRemind.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"
#include "sync/CalendarSyncItems.h"
#include "sync/SyncConflicts.h"
#include "tasks/TaskManager.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

// Two Quillon databases as two devices, syncing with one real Radicale on 127.0.0.1 that this program
// starts once and stops at its end. Each test has collections of its own.
namespace {
// The collection paths in NewAccount() spell this name out again, so the two have to change
// together.
const QString kUser = QStringLiteral("alice");
// All three server users share this password.
const QString kPassword = QStringLiteral("geheim");

// One device: its own program folder and database. Only one is open at a time.
struct Device {
    // Use() registers a pointer to this folder, so a Device has to live for as long as it is the
    // current one.
    TempProgramFolder folder;
};

// Makes the device current. The order matters: the old database is closed before the folder
// changes, and the folder is registered before DataFolder() and OpenDatabase() depend on it. A
// failed check returns from this helper, not from the test that called it.
void Use(Device& device) {
    CloseDatabase();
    Service<IProgramFolder>::Set(&device.folder);
    QString error;
    QVERIFY(QDir().mkpath(DataFolder()));
    QVERIFY2(OpenDatabase(&error), qPrintable(error));
}

// The default type " 001" stores a single row; "D005" stores a series of five, which
// firstSyncOfAnExistingDatabase counts. A series shares one UID, so it syncs as one item.
QString AddReminder(const QString& text, const QString& type = QStringLiteral(" 001"),
                    const QDate& day = QDate(2030, 5, 1), const QTime& time = QTime(9, 0),
                    qint16 workType = 0, const QString& workText = QString()) {
    return clsRemind().Add(type, time, day, 1, 1, text, workType, workText, QString(), 0, QStringLiteral("0"),
                           0, QStringLiteral("工作"));
}

// The two-line content makes each synced task carry a line break through the server and back.
void AddTask(const QString& name) {
    cTask task;
    task.TaskType = 2;
    task.TaskTime = QDateTime(QDate(2030, 5, 1), QTime(12, 0));
    task.TaskValue = 1;
    task.TaskName = name;
    task.TaskContent = QStringLiteral("第一行\n第二行");
    QVERIFY(!cTaskManager().Add(task).isEmpty());
}

// Without tags the field keeps its default instead of being set to an empty string.
void AddContact(const QString& name, const QString& tags = QString()) {
    cPersonFields person;
    person.personName = name;
    person.mobilePhone = QStringLiteral("13800000000");
    if (!tags.isEmpty())
        person.thetag = tags;
    QVERIFY(!cPerson().AddPerson(person).isEmpty());
}

// Runs a select on the open database and returns one text per row, its columns joined with '|'.
// The result is sorted, so expected lists must be written in sorted order and the row order of two
// databases does not matter. A failed select gives one "database error" line, which then shows up
// in the failed comparison.
QStringList Lines(const QString& statement) {
    QStringList lines;
    const std::optional<RecordSet> rows = Select(statement);
    if (!rows)
        return {QStringLiteral("database error")};
    for (const QSqlRecord& row : rows->rows) {
        QStringList values;
        for (int i = 0; i < row.count(); ++i)
            values.append(NullToText(row.value(i)));
        lines.append(values.join(QLatin1Char('|')));
    }
    lines.sort();
    return lines;
}

// Everything a device holds that syncs, without its own identifiers.
QStringList Dump() {
    // GroupID is reduced to 'single' or 'series', because its value may differ between devices
    // while being grouped may not. The UID is compared as it stands: it is what makes two rows the
    // same item on both sides.
    QStringList dump = Lines(
        QStringLiteral("select RemindText, RemindDate, RemindTime, RemindType, WorkType, WorkText, UID, "
                       "case when GroupID = '' or GroupID is null then 'single' else 'series' end "
                       "from tRemind"));
    dump +=
        Lines(QStringLiteral("select TaskName, TaskContent, TaskType, TaskValue, DoState, UID from tTask"));
    // Contacts are compared as vCard text, so the comparison covers what a vCard carries rather
    // than the raw columns.
    const std::optional<RecordSet> people = Select(QStringLiteral("select * from bus_person"));
    for (const QSqlRecord& row : people->rows)
        dump.append(QString::fromUtf8(WriteVCards({PersonFromRecord(row)})));
    // The three parts were appended one after another, so the whole list is sorted once more to
    // compare independently of row order.
    dump.sort();
    return dump;
}

// Takes a LIKE pattern and returns the first match. No match gives an empty string, which is how a
// test checks that a reminder is gone.
QString RemindTextOf(const QString& like) {
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select RemindText from tRemind where RemindText like ?"), {like});
    return rows && !rows->IsEmpty() ? rows->rows.first().value(0).toString() : QString();
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase before them and
// cleanupTestCase after. A slot with a _data partner runs once for each row and builds its devices
// and collections anew each time.
class TestSyncRadicale : public QObject {
    Q_OBJECT
    RadicaleServer radicale_;
    // Counts up for the whole run and is never reset, so a later data row cannot meet what an
    // earlier one left on the server.
    int collections_ = 0;

    // Three fresh collections for one test.
    SyncAccount NewAccount() {
        // Counted before use, so the first account gets /alice/reminders-1/, /alice/tasks-1/ and
        // /alice/contacts-1/. With the addresses filled in, the sync does not depend on discovery.
        ++collections_;
        SyncAccount account;
        account.url = radicale_.Url();
        account.user = kUser;
        account.password = kPassword;
        QtDavClient client(account.url, kUser, kPassword);
        QString error;
        account.calendarUrl = QStringLiteral("/alice/reminders-%1/").arg(collections_);
        account.tasksUrl = QStringLiteral("/alice/tasks-%1/").arg(collections_);
        account.addressBookUrl = QStringLiteral("/alice/contacts-%1/").arg(collections_);
        // The chain stops at the first collection that cannot be made. QVERIFY cannot be used in a
        // function that returns a value, so the error is logged and the account is returned all
        // the same.
        if (!client.MakeCalendar(account.calendarUrl, QStringLiteral("提醒"), QStringLiteral("VEVENT"),
                                 &error) ||
            !client.MakeCalendar(account.tasksUrl, QStringLiteral("任务"), QStringLiteral("VTODO"), &error) ||
            !client.MakeAddressBook(account.addressBookUrl, QStringLiteral("联系人"), &error))
            qWarning("could not make the collections: %s", qPrintable(error));
        return account;
    }

    // One sync of the device; the summary line, or the error.
    static QString Sync(Device& device, const SyncAccount& account, SyncRunResult* result = nullptr,
                        bool* ok = nullptr) {
        // The device stays open after the run, and many tests rely on this by querying right after
        // Sync().
        Use(device);
        SyncRunResult local;
        // Callers that need the conflicts, held actions or collection addresses pass a result of
        // their own; the others use the local one.
        SyncRunResult& out = result ? *result : local;
        QString error;
        // A new runner for each sync, so nothing held in the runner object carries over to the
        // next run.
        LazySyncRunner runner(QStringLiteral(SYNC_MODULE_FOLDER));
        const bool done = runner.Run(account, &out, &error);
        if (ok)
            *ok = done;
        // A failed run gives its error text here, so a comparison with an expected summary line
        // fails with the reason in view.
        return done ? out.summary.Line() : error;
    }

    // A and B both hold the same after A, B and A again synced.
    static void SyncBoth(Device& a, Device& b, const SyncAccount& account) {
        // The third run is needed because B may send something only after A has finished: A sends
        // x, B takes x and sends y, A takes y. The device passed first is open afterwards.
        bool ok = false;
        for (Device* device : {&a, &b, &a}) {
            const QString line = Sync(*device, account, nullptr, &ok);
            QVERIFY2(ok, qPrintable(line));
        }
    }

    // Leaves the second device open, so queries that follow a call read b, not a.
    static void CompareDevices(Device& a, Device& b) {
        Use(a);
        // Taken before the switch, since Dump() reads the open database.
        const QStringList first = Dump();
        Use(b);
        QCOMPARE(Dump(), first);
    }

private Q_SLOTS:
    // The first user owns the numbered collections, the second starts with none so that discovery
    // has nothing to find, and the third is there so that the 403 case can aim at another user's
    // path. If this fails, Qt Test skips the tests.
    void initTestCase() {
        QString error;
        QVERIFY2(radicale_.Start({{kUser, kPassword},
                                  {QStringLiteral("carol"), kPassword},
                                  {QStringLiteral("bob"), kPassword}},
                                 &error),
                 qPrintable(error));
    }

    // Runs after the last test, even when some have failed.
    void cleanupTestCase() { radicale_.Stop(); }

    void firstSyncOfAnExistingDatabase() {
        TestServices services;
        Device a;
        Device b;
        Use(a);
        AddReminder(QStringLiteral("交房租"));
        // Five rows in the table but one item on the server.
        AddReminder(QStringLiteral("晨跑"), QStringLiteral("D005"), QDate(2030, 5, 1), QTime(6, 30));
        AddTask(QStringLiteral("读完三本书"));
        AddContact(QStringLiteral("李雷"));
        AddContact(QStringLiteral("韩梅梅"), QStringLiteral("同学"));
        // No collections given: discovery finds none, so Quillon makes them.
        SyncAccount account;
        // A user of its own: the one NewAccount() uses may already have collections that discovery
        // would find.
        account.url = radicale_.Url();
        account.user = QStringLiteral("carol");
        account.password = kPassword;
        SyncRunResult first;
        // Two reminders, one of them a whole series, one task and two contacts make five uploads.
        QCOMPARE(Sync(a, account, &first), QStringLiteral("上传 5，下载 0，删除 0，冲突 0"));
        QCOMPARE(first.calendarUrl, QStringLiteral("/carol/quillon-reminders/"));
        QCOMPARE(first.tasksUrl, QStringLiteral("/carol/quillon-tasks/"));
        QCOMPARE(first.addressBookUrl, QStringLiteral("/carol/quillon-contacts/"));
        // The second device finds the collections the first one made.
        SyncRunResult second;
        // The account still names no collections, so this run has to discover them by itself.
        QCOMPARE(Sync(b, account, &second), QStringLiteral("上传 0，下载 5，删除 0，冲突 0"));
        QCOMPARE(second.calendarUrl, first.calendarUrl);
        QCOMPARE(second.addressBookUrl, first.addressBookUrl);
        CompareDevices(a, b);
        // Nothing changed: nothing goes either way, on both devices.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        QCOMPARE(Sync(b, account), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        Use(b);
        // The one series item was expanded into its five rows again on B.
        QCOMPARE(Lines(QStringLiteral("select count(*) from tRemind where RemindText = '晨跑'")),
                 QStringList{QStringLiteral("5")});
    }

    // Covers a change, an addition and a deletion made on both sides between two syncs. The edits
    // go straight to the tables with SQL, past the classes that added the rows, so the sync has to
    // notice them by itself.
    void aChangeOnEachSideReachesTheOther() {
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        AddReminder(QStringLiteral("开会"));
        AddReminder(QStringLiteral("取快递"));
        AddTask(QStringLiteral("学游泳"));
        AddContact(QStringLiteral("王五"));
        SyncBoth(a, b, account);

        Use(a);
        QCOMPARE(
            Execute(QStringLiteral("update tRemind set RemindText = '开会（改到三楼）' where RemindText = "
                                   "'开会'")),
            1);
        AddReminder(QStringLiteral("新的提醒"));
        Use(b);
        QCOMPARE(Execute(QStringLiteral("delete from tRemind where RemindText = '取快递'")), 1);
        // No where clause is needed, as there is one task; the row count of 1 confirms it. The
        // same holds for the contact below.
        QCOMPARE(Execute(QStringLiteral("update tTask set DoState = 1")), 1);
        QCOMPARE(Execute(QStringLiteral("update bus_person set mobilePhone = '13911112222'")), 1);

        // The reworded reminder and the new one.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 2，下载 0，删除 0，冲突 0"));
        // B sends its task and contact, takes A's two reminders, and passes one deletion on to the
        // server.
        QCOMPARE(Sync(b, account), QStringLiteral("上传 2，下载 2，删除 1，冲突 0"));
        // Deletions are counted in either direction: here the 1 is a row removed from A.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 0，下载 2，删除 1，冲突 0"));
        CompareDevices(a, b);
        QCOMPARE(RemindTextOf(QStringLiteral("开会%")), QStringLiteral("开会（改到三楼）"));
        QCOMPARE(RemindTextOf(QStringLiteral("取快递")), QString());
        QCOMPARE(Lines(QStringLiteral("select DoState from tTask")), QStringList{QStringLiteral("1")});
        QCOMPARE(Lines(QStringLiteral("select mobilePhone from bus_person")),
                 QStringList{QStringLiteral("13911112222")});
    }

    // Each row names the table and column to change on both devices, so the same conflict is
    // played through once for each kind of item.
    void bothChangedKeepsBoth_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("reminder") << "tRemind"
                                  << "RemindText";
        QTest::newRow("task") << "tTask"
                              << "TaskName";
        QTest::newRow("contact") << "bus_person"
                                 << "personName";
    }
    void bothChangedKeepsBoth() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        // All three kinds are stored but the data row changes one of them, so the counts below
        // also show that the unchanged ones stay out of it.
        Use(a);
        AddReminder(QStringLiteral("原来"));
        AddTask(QStringLiteral("原来"));
        AddContact(QStringLiteral("原来"));
        SyncBoth(a, b, account);
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // new value is bound.
        const QString update = QStringLiteral("update %1 set %2 = ?").arg(table, column);
        Use(a);
        QCOMPARE(Execute(update, {QStringLiteral("甲改的")}), 1);
        Use(b);
        QCOMPARE(Execute(update, {QStringLiteral("乙改的")}), 1);

        // A syncs first, which makes its version the server's and B's the one in conflict.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 1，下载 0，删除 0，冲突 0"));
        SyncRunResult result;
        // The server's version wins the item; B's own is kept as a copy, which goes up too.
        QCOMPARE(Sync(b, account, &result), QStringLiteral("上传 1，下载 0，删除 0，冲突 1"));
        // The single upload is the copy. Taking over the server's version is counted under the
        // conflict, not as a download, which is why the download count stays 0.
        QCOMPARE(result.summary.conflictList.size(), 1);
        QVERIFY(!result.summary.conflictList.first().copyUid.isEmpty());
        QCOMPARE(Sync(a, account), QStringLiteral("上传 0，下载 1，删除 0，冲突 0"));
        CompareDevices(a, b);
        const QString select = QStringLiteral("select %1 from %2").arg(column, table);
        // Sorted by character code, 乙 (U+4E59) comes before 甲 (U+7532).
        QCOMPARE(Lines(select),
                 (QStringList{QStringLiteral("乙改的（冲突副本）"), QStringLiteral("甲改的")}));
    }

    // The last column lists the texts left on both devices once the choice has been synced, in the
    // sorted order Lines() returns. The choice travels as an int and is cast back in the test.
    void aConflictIsSettledAsTheUserChooses_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("after");
        const QStringList local{QStringLiteral("乙改的")};
        const QStringList server{QStringLiteral("甲改的")};
        const QStringList both{QStringLiteral("乙改的（冲突副本）"), QStringLiteral("甲改的")};
        QTest::newRow("reminder, 保留本机") << "tRemind"
                                            << "RemindText" << int(ConflictChoice::KeepLocal) << local;
        QTest::newRow("reminder, 保留服务器") << "tRemind"
                                              << "RemindText" << int(ConflictChoice::KeepServer) << server;
        QTest::newRow("reminder, 两者都保留") << "tRemind"
                                              << "RemindText" << int(ConflictChoice::KeepBoth) << both;
        QTest::newRow("task, 保留本机") << "tTask"
                                        << "TaskName" << int(ConflictChoice::KeepLocal) << local;
        QTest::newRow("contact, 保留本机") << "bus_person"
                                           << "personName" << int(ConflictChoice::KeepLocal) << local;
        QTest::newRow("contact, 保留服务器") << "bus_person"
                                             << "personName" << int(ConflictChoice::KeepServer) << server;
    }
    void aConflictIsSettledAsTheUserChooses() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, choice);
        QFETCH(QStringList, after);
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        AddReminder(QStringLiteral("原来"));
        AddTask(QStringLiteral("原来"));
        AddContact(QStringLiteral("原来"));
        SyncBoth(a, b, account);
        const QString update = QStringLiteral("update %1 set %2 = ?").arg(table, column);
        Use(a);
        QCOMPARE(Execute(update, {QStringLiteral("甲改的")}), 1);
        Use(b);
        QCOMPARE(Execute(update, {QStringLiteral("乙改的")}), 1);
        Sync(a, account);
        SyncRunResult result;
        QCOMPARE(Sync(b, account, &result), QStringLiteral("上传 1，下载 0，删除 0，冲突 1"));
        // B, where the conflict arose, is still the open device and stays so until the choice has
        // been applied.
        const SyncConflict conflict = result.summary.conflictList.first();
        QString error;
        const std::optional<ConflictVersions> versions = ReadConflictVersions(conflict, &error);
        QVERIFY2(versions, qPrintable(error));
        QVERIFY(versions->server.contains(QStringLiteral("甲改的")));
        // The local version already carries the copy mark, because the sync stored it as a copy.
        // Keeping the local version must remove the mark again: the expected text is plain 乙改的.
        QVERIFY(versions->local.contains(QStringLiteral("乙改的（冲突副本）")));
        QVERIFY2(ResolveConflict(conflict, ConflictChoice(choice), &error), qPrintable(error));
        // B goes first this time, since the choice was made there and has to reach the server
        // before A can take it.
        SyncBoth(b, a, account);
        CompareDevices(a, b);
        QCOMPARE(Lines(QStringLiteral("select %1 from %2").arg(column, table)), after);
    }

    // A syncs first in both rows; what differs is whether the deletion or the change reaches the
    // server first.
    void deleteAgainstChangeKeepsTheChange_data() {
        QTest::addColumn<bool>("deletedOnA");
        QTest::newRow("deleted on the device that syncs first") << true;
        QTest::newRow("changed on the device that syncs first") << false;
    }
    void deleteAgainstChangeKeepsTheChange() {
        QFETCH(bool, deletedOnA);
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        AddReminder(QStringLiteral("体检"));
        AddContact(QStringLiteral("赵六"));
        SyncBoth(a, b, account);
        Use(deletedOnA ? a : b);
        QCOMPARE(Execute(QStringLiteral("delete from tRemind")), 1);
        QCOMPARE(Execute(QStringLiteral("delete from bus_person")), 1);
        Use(deletedOnA ? b : a);
        QCOMPARE(Execute(QStringLiteral("update tRemind set RemindText = '体检（带上报告）'")), 1);
        QCOMPARE(Execute(QStringLiteral("update bus_person set personName = '赵六六'")), 1);

        // Both runs are done before the branch, as their order is the same in either case and only
        // the expected counts differ.
        const QString first = Sync(a, account);
        const QString second = Sync(b, account);
        if (deletedOnA) {
            // A's two deletions reach the server. B then finds its two changed items gone there
            // and keeps them, which counts as two conflicts and not as uploads.
            QCOMPARE(first, QStringLiteral("上传 0，下载 0，删除 2，冲突 0"));
            QCOMPARE(second, QStringLiteral("上传 0，下载 0，删除 0，冲突 2"));
        } else {
            // A's two changes reach the server. B had deleted both items, and gets the changed
            // versions back, again counted as conflicts with no download.
            QCOMPARE(first, QStringLiteral("上传 2，下载 0，删除 0，冲突 0"));
            QCOMPARE(second, QStringLiteral("上传 0，下载 0，删除 0，冲突 2"));
        }
        // Where A had deleted the items, this run brings them back to it. What moves depends on
        // the data row, so no fixed summary is expected.
        QCOMPARE(Sync(a, account).isEmpty(), false);
        CompareDevices(a, b);
        QCOMPARE(RemindTextOf(QStringLiteral("体检%")), QStringLiteral("体检（带上报告）"));
        QCOMPARE(Lines(QStringLiteral("select personName from bus_person")),
                 QStringList{QStringLiteral("赵六六")});
    }

    void aSeriesWithOneChangedOccurrence() {
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        AddReminder(QStringLiteral("吃药"), QStringLiteral("D005"), QDate(2030, 6, 1), QTime(8, 0));
        // Offset 2 picks the third occurrence by date. Changing both its text and its time makes
        // it an exception inside a series that is otherwise regular.
        QCOMPARE(
            Execute(QStringLiteral("update tRemind set RemindText = '吃药（饭后）', RemindTime = '20:30' "
                                   "where RemindDate = (select RemindDate from tRemind order by RemindDate "
                                   "limit 1 offset 2)")),
            1);
        const QStringList before = Dump();
        // Five rows, one of them different, still go up as one item.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 1，下载 0，删除 0，冲突 0"));
        QCOMPARE(Sync(b, account), QStringLiteral("上传 0，下载 1，删除 0，冲突 0"));
        // B is open after its sync, so this compares B's rows with the dump taken on A.
        QCOMPARE(Dump(), before);
        QCOMPARE(
            Lines(QStringLiteral("select RemindTime from tRemind where RemindText = '吃药（饭后）'")).size(),
            1);
        // Changing another occurrence on B goes back as a change of the one item.
        QCOMPARE(Execute(QStringLiteral("update tRemind set RemindText = '吃药（停一天）' where RemindDate = "
                                        "(select max(RemindDate) from tRemind)")),
                 1);
        QCOMPARE(Sync(b, account), QStringLiteral("上传 1，下载 0，删除 0，冲突 0"));
        QCOMPARE(Sync(a, account), QStringLiteral("上传 0，下载 1，删除 0，冲突 0"));
        CompareDevices(a, b);
        // Two occurrences have been changed by now, and the series still has its five rows: none
        // was split off or doubled.
        QCOMPARE(Lines(QStringLiteral("select count(*) from tRemind")), QStringList{QStringLiteral("5")});
    }

    // Fills many fields with Chinese text, several tags and a note with a line break, which a
    // vCard has to escape, and checks that they come back unchanged.
    void aChineseContactWithTags() {
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        cPersonFields person;
        person.personName = QStringLiteral("欧阳娜娜");
        person.sex = QStringLiteral("女");
        person.birthday = QDate(1990, 2, 28);
        person.subjection = QStringLiteral("大学同学");
        person.thetag = QStringLiteral("同学 北京 篮球队");
        person.address = QStringLiteral("海淀区中关村大街1号");
        person.city = QStringLiteral("北京");
        person.company = QStringLiteral("北京某某科技有限公司");
        person.memorandum = QStringLiteral("喜欢喝茶；生日前一周提醒\n第二行");
        QVERIFY(!cPerson().AddPerson(person).isEmpty());
        QCOMPARE(Sync(a, account), QStringLiteral("上传 1，下载 0，删除 0，冲突 0"));
        QCOMPARE(Sync(b, account), QStringLiteral("上传 0，下载 1，删除 0，冲突 0"));
        const std::optional<RecordSet> rows = Select(QStringLiteral("select * from bus_person"));
        QCOMPARE(rows->RecordCount(), 1);
        // Both sides are written out as vCards, so the stored record is measured against the
        // fields first entered, not against another database.
        QCOMPARE(WriteVCards({PersonFromRecord(rows->rows.first())}), WriteVCards({person}));
        // The tag text is split at its spaces, and B's tag table has to be filled by the sync
        // itself, each tag counted once.
        QCOMPARE(
            Lines(QStringLiteral("select tag_name, tag_count from bus_tag")),
            (QStringList{QStringLiteral("北京|1"), QStringLiteral("同学|1"), QStringLiteral("篮球队|1")}));
        // Taking the contact on B did not alter it on the server, so A has nothing to fetch.
        QCOMPARE(Sync(a, account), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
    }

    // A shut-down or open-file action from the server is stored only once the user said yes on this machine.
    void anActionFromTheServerWaitsForConsent() {
        TestServices services;
        Device a;
        Device b;
        SyncAccount account = NewAccount();
        Use(a);
        // Work type 5 is the shut-down, and 2 with a File: text is the file to open. Both must
        // survive the trip without being stored on B at first.
        AddReminder(QStringLiteral("下班关机"), QStringLiteral(" 001"), QDate(2030, 5, 1), QTime(18, 0), 5);
        AddReminder(QStringLiteral("打开周报"), QStringLiteral(" 001"), QDate(2030, 5, 1), QTime(17, 0), 2,
                    QStringLiteral("File:/home/a/周报.odt"));
        QCOMPARE(Sync(a, account), QStringLiteral("上传 2，下载 0，删除 0，冲突 0"));
        SyncRunResult result;
        QCOMPARE(Sync(b, account, &result), QStringLiteral("上传 0，下载 2，删除 0，冲突 0"));
        // keepActions is still at its default here: both reminders arrive, but with work type 0,
        // and their actions are reported in heldActions.
        QCOMPARE(result.heldActions.size(), 2);
        QCOMPARE(Lines(QStringLiteral("select WorkType from tRemind")),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        // Held back here is not a change here: the server keeps the actions.
        QCOMPARE(Sync(b, account), QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        Use(a);
        // A's own actions are untouched by what B held back.
        QCOMPARE(Lines(QStringLiteral("select WorkType from tRemind")),
                 (QStringList{QStringLiteral("2"), QStringLiteral("5")}));

        // The user said yes: the reminders come again, with their actions.
        Use(b);
        QString error;
        // An unchanged reminder is not downloaded again, as the sync just before showed, so
        // consent alone would bring nothing. The reminders are released first, then the account
        // allows the actions, and the next run downloads both again.
        QVERIFY2(ReleaseUnchangedReminders(account.calendarUrl, &error), qPrintable(error));
        account.keepActions = true;
        SyncRunResult again;
        QCOMPARE(Sync(b, account, &again), QStringLiteral("上传 0，下载 2，删除 0，冲突 0"));
        QVERIFY(again.heldActions.isEmpty());
        CompareDevices(a, b);
    }

    // The message is a part the error text has to contain, not the whole of it.
    void aRefusingServerLosesNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("401 wrong password") << "401"
                                            << "服务器拒绝了用户名或密码（401）。";
        QTest::newRow("403 another user's collection") << "403"
                                                       << "（403）";
        QTest::newRow("507 storage full") << "507"
                                          << "服务器的存储空间已满（507），未能保存。";
        QTest::newRow("connection dropped half-way") << "drop"
                                                     << "连接";
    }
    void aRefusingServerLosesNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(a);
        AddReminder(QStringLiteral("旧的"));
        AddContact(QStringLiteral("旧人"));
        SyncBoth(a, b, account);
        // Leaves a new reminder, a new task and a changed contact waiting on A, so a refused run
        // has something of each kind to lose.
        Use(a);
        AddReminder(QStringLiteral("新的"));
        AddTask(QStringLiteral("新任务"));
        QCOMPARE(Execute(QStringLiteral("update bus_person set personName = '改过的人'")), 1);
        const QStringList before = Dump();

        // Stands between the sync and the server for the 507 and dropped-connection rows. The 401
        // and 403 rows go to the real server, with a wrong password or another user's path.
        FaultProxy proxy(radicale_.Port());
        SyncAccount refused = account;
        if (fault == QLatin1String("401")) {
            refused.password = QStringLiteral("wrong");
        } else if (fault == QLatin1String("403")) {
            refused.calendarUrl = QStringLiteral("/bob/");
        } else {
            refused.url = proxy.Url();
            proxy.Make(fault == QLatin1String("507") ? FaultProxy::Fault::FullStorage
                                                     : FaultProxy::Fault::DropAnswer,
                       2);
        }
        // Starts as true, so the check below holds only if the sync itself reported the failure.
        bool ok = true;
        const QString error = Sync(a, refused, nullptr, &ok);
        QVERIFY(!ok);
        QVERIFY2(error.contains(message), qPrintable(error));
        // The local rows must be exactly as before the refused run.
        QCOMPARE(Dump(), before);

        // With the server answering again, everything goes up and reaches the other device.
        bool synced = false;
        // Back to the untouched account: right password, own collections, no proxy. Success is
        // checked rather than counts, as part of the work may have gone through before the fault.
        QString line = Sync(a, account, nullptr, &synced);
        QVERIFY2(synced, qPrintable(line));
        line = Sync(b, account, nullptr, &synced);
        QVERIFY2(synced, qPrintable(line));
        CompareDevices(a, b);
        QCOMPARE(Lines(QStringLiteral("select personName from bus_person")),
                 QStringList{QStringLiteral("改过的人")});
    }

    void aSyncKilledAtRandomPointsIsCompletedByTheNext() {
        TestServices services;
        Device a;
        Device b;
        const SyncAccount account = NewAccount();
        Use(b);
        // B contributes 9 items: 8 reminders and a contact. A adds 22: 12 reminders, a series, 4
        // tasks and 5 contacts.
        for (int i = 0; i < 8; ++i)
            AddReminder(QStringLiteral("乙的提醒 %1").arg(i));
        AddContact(QStringLiteral("乙的联系人"));
        Use(a);
        for (int i = 0; i < 12; ++i)
            AddReminder(QStringLiteral("甲的提醒 %1").arg(i));
        AddReminder(QStringLiteral("甲的系列"), QStringLiteral("W004"));
        for (int i = 0; i < 4; ++i)
            AddTask(QStringLiteral("甲的任务 %1").arg(i));
        for (int i = 0; i < 5; ++i)
            AddContact(QStringLiteral("甲的联系人 %1").arg(i), QStringLiteral("朋友"));
        // The helper process works on A's folder, so this process lets go of the database first.
        CloseDatabase();
        // B goes first, so A's runs both send and take.
        {
            bool ok = false;
            const QString line = Sync(b, account, nullptr, &ok);
            QVERIFY2(ok, qPrintable(line));
            CloseDatabase();
        }

        // The same points every run, so a failure can be repeated.
        QRandomGenerator random(24);
        // Passed by position, so the order has to match what the helper expects.
        const QStringList arguments = {a.folder.Path(),       account.url.toString(), account.user,
                                       account.password,      account.calendarUrl,    account.tasksUrl,
                                       account.addressBookUrl};
        int killed = 0;
        for (int round = 0; round < 6; ++round) {
            // The upper bound is excluded: the kill comes after 1 to 39 lines of output.
            const int at = random.bounded(1, 40);
            QProcess helper;
            helper.start(QStringLiteral(SYNC_ONCE_BINARY), arguments);
            QVERIFY(helper.waitForStarted());
            int requests = 0;
            // Counts each line the helper prints as one request and stops at the chosen one. The
            // loop also ends if the helper finishes by itself or prints nothing for 30 seconds.
            while (requests < at && helper.state() == QProcess::Running) {
                // Lines already buffered are checked first, as waitForReadyRead() waits for new
                // data and could otherwise stall on output that has already arrived.
                if (!helper.canReadLine() && !helper.waitForReadyRead(30000))
                    break;
                while (helper.canReadLine() && requests < at) {
                    helper.readLine();
                    ++requests;
                }
            }
            // A helper that finished before its point was reached is not counted as killed.
            if (helper.state() == QProcess::Running) {
                helper.kill(); // SIGKILL: no clean-up of any kind
                ++killed;
            }
            // Waits until the process is really gone, so two helpers never work on A's database at
            // once.
            helper.waitForFinished();
        }
        // Without a single kill the test would prove nothing about interrupted runs.
        QVERIFY(killed > 0);
        // The next run completes what the killed ones began.
        QProcess last;
        // The completing run uses the same helper, left alone this time, and must exit with 0
        // within two minutes.
        last.start(QStringLiteral(SYNC_ONCE_BINARY), arguments);
        QVERIFY(last.waitForFinished(120000));
        QCOMPARE(last.exitCode(), 0);

        bool ok = false;
        QString line = Sync(b, account, nullptr, &ok);
        QVERIFY2(ok, qPrintable(line));
        line = Sync(a, account, nullptr, &ok);
        // All zeros: the last helper run had already moved everything both ways, and B's sync sent
        // nothing new.
        QCOMPARE(line, QStringLiteral("上传 0，下载 0，删除 0，冲突 0"));
        // B is open afterwards, so the counts below are B's; the comparison makes them hold for A
        // too.
        CompareDevices(a, b);
        // Nothing doubled, nothing lost, no conflict copies out of a run that was cut short.
        QCOMPARE(Lines(QStringLiteral("select count(distinct UID) from tRemind")),
                 QStringList{QStringLiteral("21")});
        // The totals follow from the setup: 8 + 12 single reminders and one series give 21 UIDs,
        // counted as distinct because a series has several rows; then 4 tasks, and 5 + 1 contacts.
        QCOMPARE(Lines(QStringLiteral("select count(*) from tTask")), QStringList{QStringLiteral("4")});
        QCOMPARE(Lines(QStringLiteral("select count(*) from bus_person")), QStringList{QStringLiteral("6")});
        // A half-finished upload could look like a change from another device, so any copy mark
        // here would mean the sync had quarrelled with itself.
        QCOMPARE(Lines(QStringLiteral("select count(*) from tRemind where RemindText like '%冲突副本%'")),
                 QStringList{QStringLiteral("0")});
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSyncRadicale)
#include "test_sync_radicale.moc"
