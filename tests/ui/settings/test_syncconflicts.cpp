/*
 * Checks the window in which a user settles sync conflicts, using reminders in a test database. A
 * test stores reminders under known UIDs, describes the conflict by those UIDs, opens the window
 * and clicks one of the three choices. The result is then read from tRemind as text and UID, and
 * the window must close and delete itself once its list is empty.
 */
#include "Fakes.h"

#include "reminders/clsRemind.h"
#include "settings/frmSyncConflicts.h"
#include "store/Database.h"
#include "sync/SyncConflicts.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// A reminder stored under a UID of the test's choosing.
void AddReminder(const QString& text, const QString& uid) {
    // Add gives back the new RemindID, or an empty text if nothing was stored. The UID is not
    // among its arguments, so the update below sets it; exactly one row must change.
    const QString id =
        clsRemind().Add(QStringLiteral(" 001"), QTime(9, 0), QDate(2030, 5, 1), 1, 1, text, 0, QString(),
                        QString(), 0, QStringLiteral("0"), 0, QStringLiteral("工作"));
    QVERIFY(!id.isEmpty());
    QCOMPARE(Execute(QStringLiteral("update tRemind set UID = ? where RemindID = ?"), {uid, id}), 1);
}

// Gives "text|UID" for each reminder. Sorting makes the result independent of the order in which
// the database returns the rows.
QStringList Reminders() {
    QStringList lines;
    const std::optional<RecordSet> rows = Select(QStringLiteral("select RemindText, UID from tRemind"));
    for (const QSqlRecord& row : rows->rows)
        lines.append(row.value(0).toString() + QLatin1Char('|') + row.value(1).toString());
    lines.sort();
    return lines;
}
} // namespace

class TestSyncConflicts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothVersionsSideBySideAndTheChoiceIsCarriedOut_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("after");
        // The text of the copy u2 moves into u1 without its suffix, and the copy is gone.
        QTest::newRow("保留本机") << "cmdKeepLocal" << QStringList{QStringLiteral("乙改的|u1")};
        // u1 stays as it is and the copy u2 is deleted.
        QTest::newRow("保留服务器") << "cmdKeepServer" << QStringList{QStringLiteral("甲改的|u1")};
        // Nothing changes. The expected lines stand in sorted order, 乙 before 甲, as Reminders
        // returns them.
        QTest::newRow("两者都保留") << "cmdKeepBoth"
                                    << QStringList{QStringLiteral("乙改的（冲突副本）|u2"),
                                                   QStringLiteral("甲改的|u1")};
    }
    void bothVersionsSideBySideAndTheChoiceIsCarriedOut() {
        QFETCH(QString, button);
        QFETCH(QStringList, after);
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddReminder(QStringLiteral("甲改的"), QStringLiteral("u1"));
        AddReminder(QStringLiteral("乙改的（冲突副本）"), QStringLiteral("u2"));
        // u1 is the reminder with the server's version, u2 the copy that keeps the local one.
        SyncConflict conflict{
            QStringLiteral("/alice/cal/"), QStringLiteral("u1"), QStringLiteral("u2"), false, false,
            QStringLiteral("reminders")};
        QPointer<frmSyncConflicts> window = ShowSyncConflicts({conflict});
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("同步冲突"));
        auto* list = window->findChild<QListWidget*>(QStringLiteral("lstConflicts"));
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("甲改的"));
        QVERIFY(window->findChild<QPlainTextEdit*>(QStringLiteral("txtServer"))
                    ->toPlainText()
                    .contains(QStringLiteral("SUMMARY:甲改的")));
        QVERIFY(window->findChild<QPlainTextEdit*>(QStringLiteral("txtLocal"))
                    ->toPlainText()
                    .contains(QStringLiteral("SUMMARY:乙改的（冲突副本）")));
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        QCOMPARE(Reminders(), after);
        // Settled: nothing is left, so the window closes and goes.
        QVERIFY(!window || !window->isVisible());
        // A window deleted with deleteLater goes when control returns to the event loop, which
        // does not happen within a test, so the pending deletions are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    void aDeletionAgainstAChangeIsListedAndOnlyTakenOff() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        AddReminder(QStringLiteral("体检"), QStringLiteral("u1"));
        // One side deleted the reminder, so there is no copy and the second UID is empty. With no
        // two versions to choose from, cmdKeepBoth is the one button left, and it just takes the
        // entry off the list.
        SyncConflict conflict{QStringLiteral("/alice/cal/"), QStringLiteral("u1"), QString(), true, false,
                              QStringLiteral("reminders")};
        QPointer<frmSyncConflicts> window = ShowSyncConflicts({conflict});
        auto* list = window->findChild<QListWidget*>(QStringLiteral("lstConflicts"));
        QVERIFY(list->item(0)->text().contains(QStringLiteral("已保留修改")));
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdKeepLocal"))->isEnabled());
        QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("cmdKeepServer"))->isEnabled());
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdKeepBoth")), Qt::LeftButton);
        // The changed reminder was kept before the window opened, and settling the entry must not
        // touch it.
        QCOMPARE(Reminders(), QStringList{QStringLiteral("体检|u1")});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }
};

// Supplies main for this test program; the moc file follows because the Q_OBJECT class is defined
// in this source file.
QTEST_MAIN(TestSyncConflicts)
#include "test_syncconflicts.moc"
