#include "Fakes.h"
#include "FakesControls.h"

#include "app/QtAppHost.h"
#include "app/mdMain.h"
#include "backup/Backup.h"
#include "mainwindow/Notes.h"
#include "mainwindow/ToDoList.h"
#include "memo/MemoStore.h"
#include "memo/frmMemo.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"
#include "settings/frmBackup.h"
#include "store/Database.h"
#include "store/IniFile.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QDate kDay(2009, 3, 15);

bool AddRemind(const QString& id, const QDate& day) {
    return Execute(QStringLiteral("insert into tRemind (RemindID, GroupID, RemindType, RemindTime, "
                                  "RemindDate, IsShowForm, FormType, RemindText, WorkType, WorkText, "
                                  "SoundFile, IsTask, pcSound, TypeValue, RemindAssort, IsDoRemind) values "
                                  "(?, '', ' 000', '10:00', ?, 1, 1, 'x', 0, 'File:', '', 0, '0', 0, '', 0)"),
                   {id, day.toString(QStringLiteral("yyyy-MM-dd"))}) == 1;
}

// Two days of backups: the 14th holds reminder "old", the 15th "old" and "new"; the database now holds
// "new" alone.
void MakeTwoDays() {
    QVERIFY(AddRemind(QStringLiteral("old"), kDay));
    QVERIFY(MakeDailyBackup(kDay.addDays(-1)));
    QVERIFY(AddRemind(QStringLiteral("new"), kDay));
    QVERIFY(MakeDailyBackup(kDay));
    QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("old")));
    QVERIFY(LoadTodayReminds());
}

bool WriteNotes(const QStringList& captions) {
    const std::optional<QByteArray> bytes = EncodeNotes(captions);
    QFile file(NoteFilePath());
    return bytes && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(*bytes) == bytes->size();
}

// The note file's entries as the next start reads them.
QStringList NoteLines() {
    cNotes notes;
    notes.GetNotes();
    QStringList lines;
    for (const cNotes::Ptr& note : notes)
        lines.append(note->Caption);
    return lines;
}

void ClickRow(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}
} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // A restore with the main window and the memo open: both show the restored to-do list and memo at once,
    // and quitting writes those back, not what the windows held before, so the data set stays the backup's.
    void restoreWithTheWindowsOpenKeepsTheRestoredSet() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        QVERIFY(WriteNotes({QStringLiteral("备份里的事"), QStringLiteral("第二件")}));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("备份里的备忘")));
        QVERIFY(AddRemind(QStringLiteral("old"), kDay));
        QVERIFY(MakeDailyBackup(kDay.addDays(-1)));
        // The day goes on.
        QVERIFY(WriteNotes({QStringLiteral("现在的事")}));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("现在的备忘")));
        QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("old")));
        QVERIFY(AddRemind(QStringLiteral("new"), kDay));
        gNotes = cNotes();
        QVERIFY(gNotes.GetNotes());
        QVERIFY(LoadTodayReminds());

        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        host.ShowMainWindow();
        QVERIFY(host.MainWindow());
        auto* toDo = host.MainWindow()->findChild<ToDoList*>(QStringLiteral("lvwToDo"));
        QVERIFY(toDo);
        QCOMPARE(toDo->topLevelItem(0)->text(0), QStringLiteral("现在的事"));
        QPointer<frmMemo> memo = frmMemo::ShowMemo();
        auto* memoText = memo->findChild<QPlainTextEdit*>(QStringLiteral("txtMyRemind"));
        QCOMPARE(memoText->toPlainText(), QStringLiteral("现在的备忘"));

        {
            frmBackup form(host.MainWindow());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            ClickRow(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup")), 0);
            services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
            QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
            QCOMPARE(services.messageBox.shown.size(), 2);
            QCOMPARE(services.messageBox.shown[1], QStringLiteral("已恢复 2009-03-14 的备份。"));
            QTest::keyClick(&form, Qt::Key_Escape);
        }

        // On screen: the backup's.
        QCOMPARE(toDo->topLevelItem(0)->text(0), QStringLiteral("备份里的事"));
        QCOMPARE(toDo->topLevelItem(1)->text(0), QStringLiteral("第二件"));
        QCOMPARE(memoText->toPlainText(), QStringLiteral("备份里的备忘"));
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("old"))));
        QVERIFY(!gReminds.Contains(RemindKey(QStringLiteral("new"))));

        // On disk after quitting: the backup's too.
        QuitApp();
        QVERIFY(host.ExitRequested());
        const QStringList lines = NoteLines();
        QCOMPARE(lines.mid(0, 2), (QStringList{QStringLiteral("备份里的事"), QStringLiteral("第二件")}));
        QCOMPARE(MemoTextFromStore(ReadIni(QStringLiteral("MyRemind"))), QStringLiteral("备份里的备忘"));
    }

    void listsEachDayWithSizeAndCounts() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        frmBackup form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("备份与恢复"));
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 2);
        QTreeWidgetItem* newest = list->topLevelItem(0);
        QCOMPARE(newest->text(0), QStringLiteral("2009-03-15"));
        QCOMPARE(
            newest->text(1),
            frmBackup::SizeText(QFileInfo(BackupFolder() + QStringLiteral("/dat-2009-03-15.db")).size()));
        QCOMPARE(newest->text(2), QStringLiteral("2"));
        QCOMPARE(newest->text(3), QStringLiteral("0"));
        QCOMPARE(newest->text(4), QStringLiteral("0"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("1"));
        auto* label = form.findChild<QLabel*>(QStringLiteral("lblBackup"));
        QVERIFY(label);
        QCOMPARE(label->buddy(), list);
    }

    void clickingRowAndRestoreAsksThenRestoresThatDay() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        frmBackup form;
        int restoredCalls = 0;
        form.restored = [&] { ++restoredCalls; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        auto* restore = form.findChild<QPushButton*>(QStringLiteral("cmdRestore"));
        QVERIFY(list && restore);

        ClickRow(list, 1);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("2009-03-14"));
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(restore, Qt::LeftButton);

        QCOMPARE(services.messageBox.shown.size(), 2);
        QVERIFY(services.messageBox.shown[0].contains(QStringLiteral("2009-03-14")));
        QCOMPARE(services.messageBox.shown[1], QStringLiteral("已恢复 2009-03-14 的备份。"));
        QCOMPARE(restoredCalls, 1);
        QCOMPARE(gReminds.Count(), 1);
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("old"))));
    }

    void answeringNoRestoresNothing() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        frmBackup form;
        form.show();
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        ClickRow(list, 1);
        services.messageBox.answers = {IMessageBox::Answer::No};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("new"))));
        QVERIFY(!gReminds.Contains(RemindKey(QStringLiteral("old"))));
        QVERIFY(QDir(BackupFolder()).entryList({QStringLiteral("*before-restore*")}).isEmpty());
    }

    void aDamagedBackupIsRefusedWithItsReason() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        QFile copy(BackupFolder() + QStringLiteral("/dat-2009-03-14.db"));
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("not a database");
        copy.close();
        frmBackup form;
        form.show();
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("—"));
        QVERIFY(!list->topLevelItem(1)->toolTip(0).isEmpty());
        ClickRow(list, 1);
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.size(), 2);
        QVERIFY2(services.messageBox.shown[1].startsWith(QStringLiteral("没有恢复 2009-03-14 的备份：")),
                 qPrintable(services.messageBox.shown[1]));
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("new"))));
        QVERIFY(!gReminds.Contains(RemindKey(QStringLiteral("old"))));
    }

    void keyboardAloneChoosesARowAndRestores() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        frmBackup form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("2009-03-14"));
        // Tab reaches 恢复 next, and the space bar presses it.
        QTest::keyClick(list, Qt::Key_Tab);
        auto* restore = form.findChild<QPushButton*>(QStringLiteral("cmdRestore"));
        QCOMPARE(QApplication::focusWidget(), restore);
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::keyClick(restore, Qt::Key_Space);
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("old"))));
        // Esc closes the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestBackupWindow)
#include "test_backupwindow.moc"
