/*
 * Drives the backup window with clicks and keys and checks what it lists, asks, restores and
 * undoes. The helpers fill the database, the note file and the memo setting, MakeDailyBackup
 * stores a copy under a given day, and the outcome is read back from the reminders in memory, the
 * row counts, the note file or the open widgets. Message boxes take their answers from a list that
 * must be set before the click. A confirmed restore or undo uses two of them, one for the question
 * and one for the closing message, and the indexes into the shown messages follow from that.
 */
#include "Fakes.h"
#include "FakesControls.h"

#include "app/QtAppHost.h"
#include "app/mdMain.h"
#include "backup/Backup.h"
#include "contacts/Person.h"
#include "mainwindow/Notes.h"
#include "mainwindow/ToDoList.h"
#include "mainwindow/frmMain.h"
#include "memo/MemoStore.h"
#include "memo/frmMemo.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"
#include "settings/frmBackup.h"
#include "settings/frmSetup.h"
#include "store/Database.h"
#include "store/IniFile.h"
#include "tasks/TaskManager.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {
const QDate kDay(2009, 3, 15);

// Inserts one reminder for 10:00 on the given day, with the id and the day bound as parameters and
// fixed values in the other columns. True only if exactly one row was inserted.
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
    // The day passed here labels the backup and has nothing to do with the reminder's date: "old"
    // is due on the 15th but sits in the copy of the 14th.
    QVERIFY(MakeDailyBackup(kDay.addDays(-1)));
    QVERIFY(AddRemind(QStringLiteral("new"), kDay));
    QVERIFY(MakeDailyBackup(kDay));
    QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("old")));
    // Brings the reminders in memory in line with the table. The cases that expect no restore rely
    // on finding "new" there and not "old".
    QVERIFY(LoadTodayReminds());
}

// Replaces the whole note file with these entries. False if they cannot be encoded, the file does
// not open or fewer bytes are written than were encoded.
bool WriteNotes(const QStringList& captions) {
    const std::optional<QByteArray> bytes = EncodeNotes(captions);
    QFile file(NoteFilePath());
    return bytes && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(*bytes) == bytes->size();
}

// The note file's entries as the next start reads them.
QStringList NoteLines() {
    // A local list is filled from the file, so the global one keeps what it holds and cannot hide
    // a difference between memory and disk.
    cNotes notes;
    notes.GetNotes();
    QStringList lines;
    for (const cNotes::Ptr& note : notes)
        lines.append(note->Caption);
    return lines;
}

// Every text a window shows in its lists, grids and labels, one per line.
QString Shown(const QWidget* window) {
    QStringList texts;
    QList<QTreeWidget*> lists = window->findChildren<QTreeWidget*>();
    // findChildren does not return the widget it is called on, and the to-do list is itself passed
    // in as the window, so it is added by hand.
    if (auto* self = qobject_cast<const QTreeWidget*>(window))
        lists.prepend(const_cast<QTreeWidget*>(self));
    for (const QTreeWidget* list : lists) {
        // The iterator also visits nested items, which a loop over the top-level rows would miss.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(list)); *it; ++it) {
            for (int column = 0; column < (*it)->columnCount(); ++column)
                texts.append((*it)->text(column));
        }
    }
    for (const QTableWidget* grid : window->findChildren<QTableWidget*>()) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                // A cell that never got an item yields null.
                if (const QTableWidgetItem* item = grid->item(row, column))
                    texts.append(item->text());
            }
        }
    }
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts.append(label->text());
    for (const QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        texts.append(edit->toPlainText());
    return texts.join(QLatin1Char('\n'));
}

// A reminder at 10:00 of `day`, a task of its week and a contact, all named with `word`; the to-do list
// and the memo too.
void AddDataNamed(const QString& word, const QDate& day) {
    QVERIFY(AddRemind(word + QStringLiteral("的提醒"), day));
    // AddRemind writes the same short text for every reminder, so the text is set to the id here;
    // the windows can then be searched for it.
    QVERIFY(Execute(QStringLiteral("update tRemind set RemindText = ? where RemindID = ?"),
                    {word + QStringLiteral("的提醒"), word + QStringLiteral("的提醒")}) == 1);
    cTask task;
    task.TaskType = kWeekTask;
    task.TaskTime = QDateTime(day, QTime(18, 0));
    task.TaskValue = 3;
    task.TaskName = word + QStringLiteral("的任务");
    task.TaskPrament = QStringLiteral("工作");
    // Add returns the new task's id, and an empty one counts as failure; the contact below is
    // checked in the same way.
    QVERIFY(!cTaskManager().Add(task).isEmpty());
    cPersonFields person;
    person.personName = word + QStringLiteral("的人");
    person.sex = QStringLiteral("男");
    // The group this contact belongs to, which has to be clicked in the contact list before the
    // name shows.
    person.subjection = QStringLiteral("公司");
    QVERIFY(!cPerson().AddPerson(person).isEmpty());
    QVERIFY(WriteNotes({word + QStringLiteral("的事")}));
    QVERIFY(WriteIni(QStringLiteral("MyRemind"), word + QStringLiteral("的备忘")));
}

// Empties the three tables and nothing else: the note file, the memo and the reminders in memory
// stay as they are. Deleting from an empty table gives 0 rows, which is accepted.
void RemoveAllData() {
    for (const char* table : {"tRemind", "tTask", "bus_person"})
        QVERIFY(Execute(QStringLiteral("delete from %1").arg(QLatin1String(table))) >= 0);
}

// Clicks the middle of a top-level row, counted from 0. The rectangle is in viewport coordinates
// and the viewport receives a list's mouse events, so the click goes there. The row must be in
// view.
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

    // Opened from the settings, the backup window blocks the settings alone: a reminder popping up
    // meanwhile takes a click. First, while no test has quit the program yet: after QuitApp every dialog's
    // own event loop ends at once.
    void aPopUpStaysAnswerableWhileTheBackupWindowIsOpen() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        auto* setup = new frmSetup;
        setup->ShowMe();
        QVERIFY(QTest::qWaitForWindowExposed(setup));
        // Stays false if the popup never appears or its click is dropped, so both make the case
        // fail.
        bool answered = false;
        Qt::WindowModality modality = Qt::NonModal;
        // The click that opens the backup window does not return until that window closes. All the
        // work in between is therefore done from this timer, which fires on each pass of the event
        // loop.
        QTimer whenOpen;
        whenOpen.setInterval(0);
        QObject::connect(&whenOpen, &QTimer::timeout, [&] {
            auto* backup = qobject_cast<frmBackup*>(QApplication::activeModalWidget());
            // The window may not be up yet; the timer simply tries again on the next pass.
            if (!backup || !backup->isVisible())
                return;
            // Must come before anything that waits: waiting runs events, and a timer still active
            // would enter this function again and open a second popup.
            whenOpen.stop();
            modality = backup->windowModality();
            auto remind = std::make_shared<cRemind>();
            remind->RemindText = QStringLiteral("开会");
            remind->RemindTime = cMoment::TimeOfDay(QTime(9, 0));
            // The pointer turns null if the popup deletes itself, and the delete further down then
            // does nothing.
            QPointer<RemindPopup> popup = new frmRemindShow;
            popup->ShowMe(remind);
            if (QTest::qWaitForWindowExposed(popup)) {
                // Whichever choice is not taken yet, clicked through the window system as a mouse does, so
                // that a window blocked by a modal one would drop the click.
                auto* choice = popup->findChild<QRadioButton*>(QStringLiteral("optKnow"));
                // Clicking the choice already made would leave it checked even if the click were
                // lost, so the other one is taken.
                if (choice->isChecked())
                    choice = popup->findChild<QRadioButton*>(QStringLiteral("optSnooze"));
                // A click sent to the window handle needs window coordinates, hence mapTo. The
                // point lies 8 pixels from the left edge at half height.
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                                  choice->mapTo(popup, QPoint(8, choice->height() / 2)));
                answered = choice->isChecked();
            }
            delete popup.data();
            // Ends the dialog's loop and so lets the click on the button return.
            backup->reject();
        });
        // Has to run before the click below, which blocks.
        whenOpen.start();
        auto* open = setup->findChild<QPushButton*>(QStringLiteral("cmdBackup"));
        QVERIFY(open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(answered);
        // A window-modal dialog blocks its parent windows alone. An application-modal one would
        // also have blocked the popup.
        QCOMPARE(modality, Qt::WindowModal);
        delete setup;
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
        // Stored under the day before, so the messages that follow name the 14th although the
        // clock says the 15th.
        QVERIFY(MakeDailyBackup(kDay.addDays(-1)));
        // The day goes on.
        QVERIFY(WriteNotes({QStringLiteral("现在的事")}));
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), QStringLiteral("现在的备忘")));
        QVERIFY(DelByKey(QStringLiteral("tRemind"), QStringLiteral("RemindID"), QStringLiteral("old")));
        QVERIFY(AddRemind(QStringLiteral("new"), kDay));
        // The note file was rewritten behind the global list's back, so the list is emptied and
        // read again before the main window is built; the reminders follow for the same reason.
        gNotes = cNotes();
        QVERIFY(gNotes.GetNotes());
        QVERIFY(LoadTodayReminds());

        QtAppHost host;
        // Makes this host the program's host for the case, so that QuitApp reaches it and
        // ExitRequested can be checked at the end.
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
            // The form lives in its own block and is gone before the windows are checked, so what
            // they show does not depend on it.
            frmBackup form(host.MainWindow());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            ClickRow(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup")), 0);
            // Yes answers the question, Ok closes the message that reports the result.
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
        // Only the first two entries are compared; the list may hold more after them.
        QCOMPARE(lines.mid(0, 2), (QStringList{QStringLiteral("备份里的事"), QStringLiteral("第二件")}));
        QCOMPARE(MemoTextFromStore(ReadIni(QStringLiteral("MyRemind"))), QStringLiteral("备份里的备忘"));
    }

    // The question before a restore says what is replaced by what: the counts now and in the backup, with
    // "否" for Enter.
    void restoreAsksWithTheCountsNowAndInTheBackup() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        // MakeTwoDays leaves one reminder and this adds one more, a task and a contact: 2, 1 and 1
        // now, against 1, 0 and 0 in the copy of the 14th.
        AddDataNamed(QStringLiteral("现在"), kDay);
        frmBackup form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The newest backup is on top, so row 1 is the 14th.
        ClickRow(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup")), 1);
        services.messageBox.answers = {IMessageBox::Answer::No};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.size(), 1);
        const QStringList lines = services.messageBox.shown[0].split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0],
                 QStringLiteral("用 2009-03-14 的备份替换现在的全部提醒、任务、联系人、待办事项和设置吗？"));
        QCOMPARE(lines[1], QStringLiteral("当前：提醒 2、任务 1、联系人 1；备份：提醒 1、任务 0、联系人 0"));
        // Enter picks the default button, so a hasty key press keeps the present data.
        QCOMPARE(services.messageBox.defaults, QList<IMessageBox::Answer>{IMessageBox::Answer::No});
        QCOMPARE(CurrentCounts().reminders, 2);
    }

    // "立即备份" beside "恢复": a second copy of the day, listed at once on top and chosen, restorable as
    // any.
    void backupNowListsTheDaysNextCopyAndRestoresIt() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(16, 30));
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        frmBackup form;
        form.show();
        // Key focus needs an active window; the Tab steps below depend on it.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        auto* now = form.findChild<QPushButton*>(QStringLiteral("cmdBackupNow"));
        QVERIFY(now);
        QCOMPARE(now->text(), QStringLiteral("立即备份(&N)"));
        QCOMPARE(now->parentWidget(),
                 form.findChild<QPushButton*>(QStringLiteral("cmdRestore"))->parentWidget());

        AddDataNamed(QStringLiteral("下午"), kDay);
        QTest::mouseClick(now, Qt::LeftButton);
        // Two copies from MakeTwoDays and the new one.
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        // The 15th already has a copy, so this one gets number 2 in the list and _02 in its file
        // name, while the first keeps its plain name.
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2009-03-15 (2)"));
        // "new" and the afternoon's reminder make two.
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2"));
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("1"));
        QCOMPARE(list->topLevelItem(0)->text(4), QStringLiteral("1"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2009-03-15"));
        QVERIFY(QFile::exists(BackupFolder() + QStringLiteral("/dat-2009-03-15_02.db")));
        // A backup that succeeds shows no message; the new row is the only sign of it.
        QVERIFY(services.messageBox.shown.isEmpty());

        // From the list, Tab reaches 恢复 and then 立即备份, and the space bar makes a third one.
        ClickRow(list, 0);
        QTest::keyClick(list, Qt::Key_Tab);
        // The first Tab has moved the focus to the restore button, so the second is sent to
        // whichever widget has it now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), now);
        QTest::keyClick(now, Qt::Key_Space);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2009-03-15 (3)"));

        // Wipes the tables so that the task counted below can only come from the backup.
        RemoveAllData();
        // With the third copy on top, row 1 is now "2009-03-15 (2)".
        ClickRow(list, 1);
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.size(), 2);
        QCOMPARE(services.messageBox.shown[1], QStringLiteral("已恢复 2009-03-15 (2) 的备份。"));
        QCOMPARE(CurrentCounts().tasks, 1);
        // This reminder was never loaded into memory in this case, so finding it shows that the
        // restore reloads the reminders as well as the table.
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("下午的提醒"))));
    }

    void aFailedBackupNowSaysWhy() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(16, 30));
        QVERIFY(services.OpenDatabase());
        // A file where the folder should be.
        QVERIFY(WriteNotes({QStringLiteral("x")}));
        // With a plain file at that path the folder cannot be created, so the backup has to fail.
        QFile blocker(BackupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        frmBackup form;
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdBackupNow")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY2(services.messageBox.shown[0].startsWith(QStringLiteral("没有备份：")),
                 qPrintable(services.messageBox.shown[0]));
        QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"))->topLevelItemCount(), 0);
    }

    // "撤销上次恢复" puts back what the restore replaced, after a question with both counts and "否" for
    // Enter; until a restore was made there is nothing to undo.
    void undoPutsBackWhatTheRestoreReplaced() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        AddDataNamed(QStringLiteral("现在"), kDay);
        QVERIFY(LoadTodayReminds());
        frmBackup form;
        int restoredCalls = 0;
        // Counts the calls to the window's hook, which is expected after a restore and after an
        // undo but not after a refused question.
        form.restored = [&] { ++restoredCalls; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* undo = form.findChild<QPushButton*>(QStringLiteral("cmdUndo"));
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("撤销上次恢复(&U)"));
        QVERIFY(!undo->isEnabled());

        ClickRow(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup")), 1);
        // Moves the clock just before the restore, because the undo's question and closing message
        // name the moment of the restore, 09:05:07, and not the time the window was opened.
        services.clock.now = QDateTime(kDay, QTime(9, 5, 7));
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(CurrentCounts().reminders, 1);
        QVERIFY(undo->isEnabled());

        // 否 keeps the restored data.
        services.messageBox.answers = {IMessageBox::Answer::No};
        QTest::mouseClick(undo, Qt::LeftButton);
        // Two messages from the restore and one question from the undo, so the question has index
        // 2.
        QCOMPARE(services.messageBox.shown.size(), 3);
        // After the restore the data is the copy of the 14th: 1, 0 and 0. What it replaced was 2,
        // 1 and 1. value() gives an empty string if the line is missing, so the comparison fails
        // without a crash.
        QCOMPARE(services.messageBox.shown[2].split(QLatin1Char('\n')).value(1),
                 QStringLiteral("当前：提醒 1、任务 0、联系人 0；恢复前：提醒 2、任务 1、联系人 1"));
        QVERIFY(services.messageBox.shown[2].startsWith(QStringLiteral("撤销 2009-03-15 09:05:07 的恢复")));
        QCOMPARE(services.messageBox.defaults.value(2), IMessageBox::Answer::No);
        QCOMPARE(CurrentCounts().reminders, 1);

        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(undo, Qt::LeftButton);
        // The confirmed undo adds a question and a closing message to the three already shown.
        QCOMPARE(services.messageBox.shown.size(), 5);
        QCOMPARE(services.messageBox.shown[4], QStringLiteral("已撤销 2009-03-15 09:05:07 的恢复。"));
        // One call for the restore and one for the confirmed undo; the refused one adds none.
        QCOMPARE(restoredCalls, 2);
        QCOMPARE(CurrentCounts().reminders, 2);
        QCOMPARE(CurrentCounts().tasks, 1);
        QCOMPARE(CurrentCounts().contacts, 1);
        QVERIFY(gReminds.Contains(RemindKey(QStringLiteral("现在的提醒"))));
        // The undo covers the note file as well as the tables.
        QCOMPARE(NoteLines().value(0), QStringLiteral("现在的事"));
    }

    // After a restore, and after its undo, every open window shows the data now in place at once: My
    // Affairs, the schedule grid, the contact list, the to-do list and the memo.
    void everyOpenWindowShowsTheRestoredDataAtOnce() {
        TestServices services;
        services.clock.now = QDateTime(kDay, QTime(9, 0));
        QVERIFY(services.OpenDatabase());
        AddDataNamed(QStringLiteral("备份"), kDay);
        QVERIFY(MakeDailyBackup(kDay));
        // Without this the first set's rows would stay beside the second set, and no window could
        // show one set alone.
        RemoveAllData();
        AddDataNamed(QStringLiteral("现在"), kDay);
        gNotes = cNotes();
        QVERIFY(gNotes.GetNotes());
        QVERIFY(LoadTodayReminds());

        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        host.ShowMainWindow();
        frmMain* main = host.MainWindow();
        QVERIFY(main);
        main->OpenMyAffairs(QDateTime(kDay, QTime(9, 0)));
        main->OpenScheduleGrid(QDateTime(kDay, QTime(9, 0)));
        main->OpenContacts();
        QPointer<frmMemo> memo = frmMemo::ShowMemo();
        QWidget* affairs = main->findChild<QWidget*>(QStringLiteral("frmDayRemind"));
        QWidget* grid = main->findChild<QWidget*>(QStringLiteral("frmDayView"));
        QWidget* contacts = main->findChild<QWidget*>(QStringLiteral("frmNetworkingList"));
        QWidget* toDo = main->findChild<QWidget*>(QStringLiteral("lvwToDo"));
        QVERIFY(affairs && grid && contacts && toDo && memo);
        // Pairs each window with the ending of a text it must show. My Affairs appears twice
        // because it lists both reminders and tasks.
        const QList<std::pair<QWidget*, QString>> windows = {
            {affairs, QStringLiteral("的提醒")}, {affairs, QStringLiteral("的任务")},
            {grid, QStringLiteral("的提醒")},    {contacts, QStringLiteral("的人")},
            {toDo, QStringLiteral("的事")},      {memo, QStringLiteral("的备忘")},
        };
        // Checks every pair for one set's text and for the absence of the other's, so a window
        // that adds the new rows without removing the old ones fails too. For the contact list the
        // first call looks for "现在的人" and rejects "备份的人".
        const auto showsOnly = [&](const QString& word, const QString& other) {
            for (const auto& [window, what] : windows) {
                const QString shown = Shown(window);
                QVERIFY2(shown.contains(word + what) && !shown.contains(other + what),
                         qPrintable(window->objectName() + QStringLiteral(" for ") + word + what +
                                    QStringLiteral(":\n") + shown));
            }
        };
        // The contact list shows the group the user clicks.
        auto* groups = contacts->findChild<QTreeWidget*>(QStringLiteral("tvwSubjection"));
        // The group can lie below the top level, hence the recursive search.
        const QList<QTreeWidgetItem*> company =
            groups->findItems(QStringLiteral("公司"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!company.isEmpty());
        // The group must be inside the viewport, or the click on its rectangle would miss it.
        groups->scrollToItem(company.first());
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {},
                          groups->visualItemRect(company.first()).center());
        // Taken before the restore as a starting point, so that the later checks prove a change.
        showsOnly(QStringLiteral("现在"), QStringLiteral("备份"));

        frmBackup form(main);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickRow(form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup")), 0);
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        QCOMPARE(services.messageBox.shown.value(1), QStringLiteral("已恢复 2009-03-15 的备份。"));
        showsOnly(QStringLiteral("备份"), QStringLiteral("现在"));

        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdUndo")), Qt::LeftButton);
        // Messages 0 and 1 belong to the restore, 2 and 3 to the undo.
        QVERIFY2(services.messageBox.shown.value(3).startsWith(QStringLiteral("已撤销")),
                 qPrintable(services.messageBox.shown.value(3)));
        showsOnly(QStringLiteral("现在"), QStringLiteral("备份"));
        form.close();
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
        // The expected text comes from the window's own SizeText, so this checks that the column
        // belongs to the right file, not how a size is written.
        QCOMPARE(
            newest->text(1),
            frmBackup::SizeText(QFileInfo(BackupFolder() + QStringLiteral("/dat-2009-03-15.db")).size()));
        // The copy of the 15th was made while "old" and "new" were both in the table; no tasks or
        // contacts were added.
        QCOMPARE(newest->text(2), QStringLiteral("2"));
        QCOMPARE(newest->text(3), QStringLiteral("0"));
        QCOMPARE(newest->text(4), QStringLiteral("0"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("1"));
        auto* label = form.findChild<QLabel*>(QStringLiteral("lblBackup"));
        QVERIFY(label);
        // The label's shortcut key moves the focus to its buddy, so the list can be reached from
        // the keyboard.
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
        // The restore replaces and does not merge: "old" is back and "new" is gone, which leaves
        // one.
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
        // The copy kept for an undo is not written until the question is answered with Yes.
        QVERIFY(QDir(BackupFolder()).entryList({QStringLiteral("*before-restore*")}).isEmpty());
    }

    void aDamagedBackupIsRefusedWithItsReason() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        MakeTwoDays();
        // Overwritten before the window is created, so the damage is already there when the list
        // is filled.
        QFile copy(BackupFolder() + QStringLiteral("/dat-2009-03-14.db"));
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        copy.write("not a database");
        copy.close();
        frmBackup form;
        form.show();
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lvwBackup"));
        // The counts cannot be read, so a dash stands in their place, and the row's tooltip must
        // not be empty.
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("—"));
        QVERIFY(!list->topLevelItem(1)->toolTip(0).isEmpty());
        ClickRow(list, 1);
        services.messageBox.answers = {IMessageBox::Answer::Yes, IMessageBox::Answer::Ok};
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdRestore")), Qt::LeftButton);
        // The question still comes first; the refusal with its reason takes the place of the
        // closing message.
        QCOMPARE(services.messageBox.shown.size(), 2);
        QVERIFY2(services.messageBox.shown[1].startsWith(QStringLiteral("没有恢复 2009-03-14 的备份：")),
                 qPrintable(services.messageBox.shown[1]));
        // A refused restore leaves the reminders in memory as they were.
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
        // The list has the focus from the start, so a keyboard user can choose at once.
        QVERIFY(list->hasFocus());
        // One step down reaches the second row, so the newest backup was the current one when the
        // window opened.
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
