/*
 * Tests the My Affairs window through its lists, menus, keys and editors, and checks the result in
 * the widgets, in the store and in gReminds, the shared list of today's reminders. A test builds
 * an AffairsWorld, seeds tasks and reminders, and then opens the window, which fills its lists;
 * later changes in the store show only after a refill. Today's reminders come from gReminds, so
 * LoadTodayReminds must run after the seeding and before the window opens, while other days are
 * read from the store. Modal editors are driven through WithModal.
 */
#include "AffairsWorld.h"

#include "app/mdMain.h"
#include "reminders/RemindCodes.h"
#include "reminders/TodayReminds.h"
#include "reminders/frmAdd.h"
#include "store/Setup.h"
#include "tasks/AffairsList.h"
#include "tasks/frmDayRemind.h"
#include "tasks/frmTaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimeEdit>

namespace {
// A Sunday, and the first day of the week as the window counts it: the week here runs from 15 to
// 21 March.
const QDate kToday = AffairsWorld::kToday;

// The My Affairs window, shown for a day and active, so focus and keys reach it as they reach a user's.
QPointer<frmDayRemind> OpenWindow(const QDate& day = kToday) {
    // Held in a QPointer because closing destroys the window; tests check that the pointer has
    // become null.
    QPointer<frmDayRemind> window = new frmDayRemind;
    // A valid day is shown with the time 8:00; an invalid one is passed on as a null QDateTime.
    window->ShowMe(day.isValid() ? QDateTime(day, QTime(8, 0)) : QDateTime());
    // A missed activation only warns. Tests that depend on focus then fail at their own checks.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
    return window;
}

// Aborts on a wrong name, so a renamed list stops the run at once and callers need no null check.
AffairsList* List(QWidget* window, const char* name) {
    auto* list = window->findChild<AffairsList*>(QString::fromLatin1(name));
    if (!list)
        qFatal("no list %s", name);
    return list;
}

// The same contract as List for other QObject types; the tests use it for actions and menus as
// well as widgets.
template <class W> W* Child(QWidget* parent, const char* name) {
    W* child = parent->findChild<W*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// Reads from top to bottom, so comparing the result also checks the order of the rows.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

// Sorts its own copy. Used where only the contents of a list are under test and not their order.
QStringList Sorted(QStringList texts) {
    texts.sort();
    return texts;
}

// Compares the whole cell text and returns the first match. Null means no such row, which the
// deletion tests use as a result in itself.
QTreeWidgetItem* RowWith(QTreeWidget* list, int column, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(column) == text)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// The position is in viewport coordinates, so the mouse events made from it must go to
// list->viewport() and not to the list.
QPoint Centre(QTreeWidget* list, QTreeWidgetItem* row) {
    return list->visualItemRect(row).center();
}

// The QVERIFYs here leave only this helper; the calling test carries on, although it is already
// marked as failed.
void ClickRow(QTreeWidget* list, QTreeWidgetItem* row) {
    QVERIFY(row);
    // After a modal editor the window is made active again, as the window manager does.
    if (!list->isActiveWindow()) {
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list->window()));
    }
    // Focus is then set explicitly, so the keys a test sends next reach this list whatever the
    // click did to the focus.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Centre(list, row));
    list->setFocus(Qt::MouseFocusReason);
    QVERIFY(list->hasFocus());
    QVERIFY(row->isSelected());
}

// Right button down on the row, then a click on the menu entry that opened.
void ChooseFromMenu(QWidget* window, QTreeWidget* list, QTreeWidgetItem* row, const char* action) {
    QVERIFY(row);
    // Press and release are sent separately and the code simply goes on afterwards, so the menu
    // has to open without blocking.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, Centre(list, row));
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, Centre(list, row));
    // The right click must also move the focus to the list.
    QVERIFY(list->hasFocus());
    QAction* entry = Child<QAction>(window, action);
    QMenu* menu = nullptr;
    // The window owns several menus, so the one that opened is recognised by being visible. The
    // entry must then belong to that menu, or its geometry would be meaningless.
    for (QMenu* candidate : window->findChildren<QMenu*>()) {
        if (candidate->isVisible())
            menu = candidate;
    }
    QVERIFY2(menu, "no menu opened");
    QVERIFY(menu->actions().contains(entry));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QVERIFY(!menu->isVisible());
}

// The accessible description of the first column puts into words the row's rank or state, such as
// "1 重要事务" or "已完成". A null row gives an empty string.
QString Described(QTreeWidgetItem* row) {
    return row ? row->data(0, Qt::AccessibleDescriptionRole).toString() : QString();
}

// Writes the type straight into the table, past clsRemind, so a test can use types in odd forms.
// Exactly one row must change, which also catches an unknown id.
void SetType(const QString& id, const QString& type) {
    QVERIFY(Execute(QStringLiteral("update tRemind set RemindType = ? where RemindID = ?"), {type, id}) == 1);
}

// The default condition is true for every row and so counts the whole table. A failed query gives
// -1, which cannot pass for an empty table.
int RemindRows(const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {}) {
    return AffairsWorld::CountRows(QStringLiteral("select RemindID from tRemind where ") + where, values);
}
} // namespace

class TestDayRemind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void layoutAndColumns() {
        AffairsWorld world;
        QPointer<frmDayRemind> window = OpenWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("我的事务"));
        QVERIFY(window->IsCanEdit());
        for (const char* name : {"lvwTaskWeek", "lvwTaskMonth", "lvwTask"}) {
            AffairsList* list = List(window, name);
            QCOMPARE(list->headerItem()->text(0), QStringLiteral("目标"));
            QCOMPARE(list->headerItem()->text(1), QStringLiteral("属性"));
            QCOMPARE(list->headerItem()->text(2), QStringLiteral("内容"));
        }
        // The three task panels side by side, week, month, year, of one width.
        const int week = List(window, "lvwTaskWeek")->width();
        // Two pixels of difference are allowed because three panels cannot always share a width
        // evenly: 1000 pixels would split into 333, 333 and 334.
        QVERIFY(qAbs(List(window, "lvwTaskMonth")->width() - week) <= 2);
        QVERIFY(qAbs(List(window, "lvwTask")->width() - week) <= 2);
        QVERIFY(List(window, "lvwTaskWeek")->x() < List(window, "lvwTaskMonth")->x());
        QVERIFY(List(window, "lvwTaskMonth")->x() < List(window, "lvwTask")->x());
        AffairsList* reminds = List(window, "lvwThis");
        QCOMPARE(reminds->columnCount(), 4);
        // The extra parentheses keep the preprocessor from splitting the braced lists at their
        // commas into further macro arguments.
        QCOMPARE((QStringList{reminds->headerItem()->text(0), reminds->headerItem()->text(1),
                              reminds->headerItem()->text(2), reminds->headerItem()->text(3)}),
                 (QStringList{"提醒时间", "提醒方式", "分类", "提醒内容"}));
        QCOMPARE(List(window, "lvwPast")->headerItem()->text(0), QStringLiteral("过期事务"));
        QCOMPARE(Child<QCheckBox>(window, "chkDoes")->toolTip(), QStringLiteral("显示已处理完的事务"));
        QCOMPARE(Child<QLabel>(window, "lblToday")->text(), QStringLiteral("今日"));
    }

    void tasksOfTheWeekMonthAndYearOfTheWindowsDay() {
        AffairsWorld world;
        // The two week tasks sit on either side of the boundary: Saturday the 21st at 23:59 is the
        // last minute of this week, and Sunday the 22nd at 0:00 is the first of the next.
        AffairsWorld::AddTask(kWeekTask, QDateTime(QDate(2009, 3, 21), QTime(23, 59)), QStringLiteral("周六"),
                              0);
        AffairsWorld::AddTask(kWeekTask, QDateTime(QDate(2009, 3, 22), QTime(0, 0)), QStringLiteral("下周"));
        // The first day of March and the last of February test the month boundary in the same way.
        AffairsWorld::AddTask(kMonthTask, QDateTime(QDate(2009, 3, 1), QTime(9, 0)), QStringLiteral("三月"),
                              1);
        AffairsWorld::AddTask(kMonthTask, QDateTime(QDate(2009, 2, 28), QTime(9, 0)), QStringLiteral("二月"));
        // 31 December and 1 January are the two ends of the year; the January task is marked done
        // and so stays hidden at first.
        AffairsWorld::AddTask(kYearTask, QDateTime(QDate(2009, 12, 31), QTime(9, 0)), QStringLiteral("今年"),
                              2);
        const QString done = AffairsWorld::AddTask(kYearTask, QDateTime(QDate(2009, 1, 1), QTime(9, 0)),
                                                   QStringLiteral("做完"));
        QVERIFY(cTaskManager().ChangeState(done, 1));
        // Apostrophe, percent sign, tab, an emoji outside the 16-bit range and 10,000 further
        // characters: the name must come back whole, neither cut short nor breaking a statement.
        const QString awkward = QStringLiteral("it's 100% \t😀 ") + QString(10000, QChar(u'长'));
        AffairsWorld::AddTask(kYearTask, QDateTime(QDate(2009, 5, 1), QTime(9, 0)), awkward, 3,
                              QStringLiteral("O'Neil"));

        QPointer<frmDayRemind> window = OpenWindow();
        QCOMPARE(Column(List(window, "lvwTaskWeek"), 0), QStringList{"周六"});
        QCOMPARE(Column(List(window, "lvwTaskMonth"), 0), QStringList{"三月"});
        // 今年 has the value 2 and comes before the long name with 3, although its date is later.
        // The value therefore ranks before the date.
        QCOMPARE(Column(List(window, "lvwTask"), 0), (QStringList{"今年", awkward}));
        QTreeWidgetItem* row = List(window, "lvwTaskMonth")->topLevelItem(0);
        QCOMPARE(row->text(1), QStringLiteral("工作"));
        QCOMPARE(row->text(2), QStringLiteral("三月 备注"));
        // The task was added with the value 1, which the description gives together with its name.
        QCOMPARE(Described(row), QStringLiteral("1 重要事务"));
        QVERIFY(!row->icon(0).isNull());
        QCOMPARE(List(window, "lvwTask")->topLevelItem(1)->text(1), QStringLiteral("O'Neil"));

        // Done tasks join when "已完成事务" is ticked.
        QTest::mouseClick(Child<QCheckBox>(window, "chkDoes"), Qt::LeftButton);
        // 做完 and the long name share the value 3; the done task has the earlier date and was also
        // added first.
        QCOMPARE(Column(List(window, "lvwTask"), 0), (QStringList{"今年", "做完", awkward}));

        // Another day moves the three periods.
        window->ShowMe(QDateTime(QDate(2009, 3, 22), QTime(8, 0)));
        // From Sunday the 22nd the week list holds only the task that was just outside before.
        QCOMPARE(Column(List(window, "lvwTaskWeek"), 0), QStringList{"下周"});
        window->ShowMe(QDateTime(QDate(2009, 2, 1), QTime(8, 0)));
        QCOMPARE(Column(List(window, "lvwTaskMonth"), 0), QStringList{"二月"});
    }

    void todaysReminderListIsTheSharedListAndOtherDaysTheStore() {
        AffairsWorld world;
        // "0" opens the window on the single-day range, so that the first comparison is not about
        // a whole week.
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        // " 000" makes a reminder for one day only; "D003" makes a daily one for three days, here
        // 15, 16 and 17 March.
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(9, 0), QStringLiteral("once"));
        AffairsWorld::AddRemind(QStringLiteral("D003"), kToday, QTime(10, 0), QStringLiteral("daily"));
        const QString done =
            AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(11, 0), QStringLiteral("done"));
        QVERIFY(clsRemind().SetIsDoRemind(done, DoRemind::Done));
        // Loaded after the three reminders are added and one is marked done, so that gReminds
        // holds them in their final state.
        QVERIFY(LoadTodayReminds());
        // This record is put into gReminds alone and has no row in the store. If it shows, the
        // list for today was taken from gReminds.
        gReminds.Add(QStringLiteral("M1"), QStringLiteral(" "), cMoment::TimeOfDay(QTime(12, 0)),
                     cMoment::Day(kToday), QStringLiteral("memory only"), 1, 1, 0, QString(), QString(), 0, 0,
                     0, QStringLiteral("家"), QString(), RemindKey(QStringLiteral("M1")));

        QPointer<frmDayRemind> window = OpenWindow();
        QVERIFY(Child<QRadioButton>(window, "optDay")->isChecked());
        AffairsList* list = List(window, "lvwThis");
        // With both boxes unticked the daily reminder and the done one are left out.
        QCOMPARE(Column(list, 3), (QStringList{"once", "memory only"}));
        QCOMPARE(Column(list, 0), (QStringList{"03月15 09:00", "03月15 12:00"}));
        QCOMPARE(Column(list, 1), (QStringList{"只当天提醒", "只当天提醒"}));
        QCOMPARE(Column(list, 2), (QStringList{"工作", "家"}));
        QCOMPARE(Described(list->topLevelItem(0)), QStringLiteral("未完成"));

        QTest::mouseClick(Child<QCheckBox>(window, "chkGroup"), Qt::LeftButton);
        QCOMPARE(Column(list, 3), (QStringList{"once", "daily", "memory only"}));
        QCOMPARE(RowWith(list, 3, QStringLiteral("daily"))->text(1), QStringLiteral("每天提醒"));
        QTest::mouseClick(Child<QCheckBox>(window, "chkDoes"), Qt::LeftButton);
        // With both boxes ticked all four show, in order of time: 9, 10, 11 and 12 o'clock.
        QCOMPARE(Column(list, 3), (QStringList{"once", "daily", "done", "memory only"}));
        QCOMPARE(Described(RowWith(list, 3, QStringLiteral("done"))), QStringLiteral("已完成"));

        // Another day comes from the store: no memory-only record there.
        window->ShowMe(QDateTime(kToday.addDays(1), QTime(8, 0)));
        // 16 March is the second of the three daily dates; the one-day reminders of the 15th are
        // gone.
        QCOMPARE(Column(list, 3), QStringList{"daily"});
        QCOMPARE(Column(list, 0), QStringList{"03月16 10:00"});

        // The week around the day, then the month.
        QTest::mouseClick(Child<QRadioButton>(window, "optWeek"), Qt::LeftButton);
        // The week of the 16th holds the one-day reminder, the done one and three daily rows, five
        // in all. The memory-only record is missing although its day lies in that week, so the
        // range is read from the store.
        QCOMPARE(Sorted(Column(list, 3)), Sorted({"once", "daily", "daily", "daily", "done"}));
        QTest::mouseClick(Child<QRadioButton>(window, "optMonth"), Qt::LeftButton);
        // The five rows all lie in March, so the month gives the same number.
        QCOMPARE(Column(list, 3).size(), 5);
    }

    // Only the first letter of the type decides the label, in either case. X and the unknown
    // letter Q both get the label of a one-day reminder.
    void recurrenceLabelsByTheTypesFirstLetter_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("X") << "X"
                           << "只当天提醒";
        QTest::newRow("D") << "D010"
                           << "每天提醒";
        QTest::newRow("A") << "A001"
                           << "软件启动时";
        QTest::newRow("lower-case w") << "w005"
                                      << "每周提醒";
        QTest::newRow("M") << "M012"
                           << "每月提醒";
        QTest::newRow("Y") << "y003"
                           << "每年提醒";
        QTest::newRow("other letter") << "Q001"
                                      << "只当天提醒";
    }
    void recurrenceLabelsByTheTypesFirstLetter() {
        QFETCH(QString, type);
        QFETCH(QString, label);
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        // Placed on tomorrow, so the window reads it from the store and nothing has to be loaded
        // into gReminds.
        const QString id = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(1), QTime(9, 0),
                                                   QStringLiteral("kind"));
        // Changed before the window opens. The row was added as a one-day reminder and stays
        // listed with chkGroup unticked, whatever type is written over it.
        SetType(id, type);
        QPointer<frmDayRemind> window = OpenWindow(kToday.addDays(1));
        QTreeWidgetItem* row = RowWith(List(window, "lvwThis"), 3, QStringLiteral("kind"));
        QVERIFY(row);
        QCOMPARE(row->text(1), label);
    }

    void filtersAreReadAtOpeningAndStoredAtClosing_data() {
        QTest::addColumn<QString>("showCase"); // empty: never stored
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("stored");
        // A setting that was never stored opens on the week and is written as "1" at closing.
        QTest::newRow("never stored") << ""
                                      << "optWeek"
                                      << "1";
        QTest::newRow("0") << "0"
                           << "optDay"
                           << "0";
        QTest::newRow("2") << "2"
                           << "optMonth"
                           << "2";
        // An out-of-range value falls back to the day, and closing replaces the "5" with "0".
        QTest::newRow("5") << "5"
                           << "optDay"
                           << "0";
    }
    void filtersAreReadAtOpeningAndStoredAtClosing() {
        QFETCH(QString, showCase);
        QFETCH(QString, option);
        QFETCH(QString, stored);
        AffairsWorld world;
        if (!showCase.isEmpty())
            world.services.userSettings.values.insert(QStringLiteral("ShowCase"), showCase);
        // The two tick boxes are kept through SetSetup, the range in the user settings. ShowGroup
        // is left unset here and must read as unticked.
        QVERIFY(SetSetup(QStringLiteral("ShowDoes"), QStringLiteral("1")));
        QPointer<frmDayRemind> window = OpenWindow();
        QVERIFY(window->findChild<QRadioButton*>(option)->isChecked());
        QVERIFY(!Child<QCheckBox>(window, "chkGroup")->isChecked());
        QVERIFY(Child<QCheckBox>(window, "chkDoes")->isChecked());
        // Both boxes are flipped, so the values found after closing differ from those at opening
        // and must have been written by the window.
        QTest::mouseClick(Child<QCheckBox>(window, "chkGroup"), Qt::LeftButton);
        QTest::mouseClick(Child<QCheckBox>(window, "chkDoes"), Qt::LeftButton);
        window->CloseMe();
        // Closing only schedules the deletion. Sending the deferred-delete events here destroys
        // the window now, so the null check on the next line is meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window); // closing unloads the window
        QCOMPARE(world.services.userSettings.values.value(QStringLiteral("ShowCase")), stored);
        QCOMPARE(GetSetup(QStringLiteral("ShowGroup")), QStringLiteral("1"));
        QCOMPARE(GetSetup(QStringLiteral("ShowDoes")), QStringLiteral("0"));
    }

    void insertInATaskListStartsATaskOfThatListOnTheMainWindowsDay_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("kind");
        QTest::newRow("week") << "lvwTaskWeek"
                              << "周任务";
        QTest::newRow("month") << "lvwTaskMonth"
                               << "月任务";
        QTest::newRow("year") << "lvwTask"
                              << "年任务";
    }
    void insertInATaskListStartsATaskOfThatListOnTheMainWindowsDay() {
        QFETCH(QString, list);
        QFETCH(QString, kind);
        AffairsWorld world;
        // The main window stands on the 18th while My Affairs shows the 15th, so the editor's date
        // tells which of the two it was given.
        world.mainFrame.date = QDateTime(QDate(2009, 3, 18), QTime(8, 0));
        QPointer<frmDayRemind> window = OpenWindow();
        auto* target = window->findChild<AffairsList*>(list);
        target->setFocus();
        // The key click opens the editor and does not return until it is closed; the second
        // function runs in between.
        WithModal<frmTaskEdit>([&] { QTest::keyClick(target, Qt::Key_Insert); },
                               [&](frmTaskEdit* editor) {
                                   QCOMPARE(Child<QComboBox>(editor, "cboKind")->currentText(), kind);
                                   QCOMPARE(Child<QDateEdit>(editor, "dtpDate")->date(), QDate(2009, 3, 18));
                                   // QTest::keyClicks would not carry Chinese characters, hence
                                   // TypeText.
                                   TypeText(Child<QLineEdit>(editor, "txtName"), QStringLiteral("新任务"));
                                   QTest::mouseClick(Child<QWidget>(editor, "cmdOK"), Qt::LeftButton);
                               });
        // An empty condition selects the tasks without restriction, and Item counts from 1. The
        // clock stands at 14:31:02, and the saved time has the seconds dropped.
        const cTasks tasks = cTaskManager().GetTask(cTaskCondition());
        QCOMPARE(tasks.Count(), 1);
        // The main window's day at the present minute.
        QCOMPARE(tasks.Item(1)->TaskTime, QDateTime(QDate(2009, 3, 18), QTime(14, 31)));
        // The lists were filled again when the editor closed.
        QCOMPARE(Column(target, 0), QStringList{"新任务"});
    }

    void insertInTheReminderListStartsAReminder() {
        AffairsWorld world;
        world.mainFrame.date = QDateTime(QDate(2009, 3, 18), QTime(8, 0));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* list = List(window, "lvwThis");
        list->setFocus();
        WithModal<frmAdd>([&] { QTest::keyClick(list, Qt::Key_Insert); },
                          [](frmAdd* editor) {
                              QCOMPARE(Child<QDateEdit>(editor, "dtpDate")->date(), QDate(2009, 3, 18));
                              // The day comes from the main window but the time from the clock,
                              // without its two seconds.
                              QCOMPARE(Child<QTimeEdit>(editor, "dtpTime")->time(), QTime(14, 31));
                              TypeText(Child<QPlainTextEdit>(editor, "txtText"), QStringLiteral("新提醒"));
                              // Closing without OK must save nothing, which the row count at the
                              // end confirms.
                              editor->CloseMe();
                          });
        // Nothing was saved; the missed list takes no Insert.
        List(window, "lvwPast")->setFocus();
        // Sent outside WithModal on purpose: no editor may open here, and one that did would wait
        // with nobody to close it.
        QTest::keyClick(List(window, "lvwPast"), Qt::Key_Insert);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(RemindRows(), 0);
    }

    void aReminderSavedFromTheWindowShowsInItsList() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        // A new reminder takes the main window's day. It has to equal the day shown, or the saved
        // reminder would not appear in this list.
        world.mainFrame.date = QDateTime(kToday.addDays(1), QTime(8, 0));
        QPointer<frmDayRemind> window = OpenWindow(kToday.addDays(1));
        AffairsList* list = List(window, "lvwThis");
        // A double click on an empty reminder list starts a reminder too.
        WithModal<frmAdd>([&] { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
                          [](frmAdd* editor) {
                              TypeText(Child<QPlainTextEdit>(editor, "txtText"), QStringLiteral("明天的事"));
                              QTest::mouseClick(Child<QWidget>(editor, "cmdOK"), Qt::LeftButton);
                          });
        QCOMPARE(Column(list, 3), QStringList{"明天的事"});
        // The time is the clock's 14:31, which the editor offered and the test left alone.
        QCOMPARE(Column(list, 0), QStringList{"03月16 14:31"});
    }

    void doubleClickStartsANewTaskOrEditsTheSelectedOne() {
        AffairsWorld world;
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* month = List(window, "lvwTaskMonth");
        QVERIFY(!month->SelectedRow());
        WithModal<frmTaskEdit>(
            [&] { QTest::mouseDClick(month->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
            [](frmTaskEdit* editor) {
                // The kind follows the list that was double-clicked, the month list here.
                QCOMPARE(Child<QComboBox>(editor, "cboKind")->currentText(), QStringLiteral("月任务"));
                QCOMPARE(Child<QLineEdit>(editor, "txtName")->text(), QString());
                TypeText(Child<QLineEdit>(editor, "txtName"), QStringLiteral("双击新建"));
                QTest::mouseClick(Child<QWidget>(editor, "cmdOK"), Qt::LeftButton);
            });
        QCOMPARE(Column(month, 0), QStringList{"双击新建"});
        // Selects the row first, because the double click edits the selected task.
        ClickRow(month, month->topLevelItem(0));
        WithModal<frmTaskEdit>(
            [&] {
                QTest::mouseDClick(month->viewport(), Qt::LeftButton, {},
                                   Centre(month, month->topLevelItem(0)));
            },
            [](frmTaskEdit* editor) {
                auto* name = Child<QLineEdit>(editor, "txtName");
                QCOMPARE(name->text(), QStringLiteral("双击新建"));
                // Without the selection the new text would be added to the old name.
                name->selectAll();
                TypeText(name, QStringLiteral("改过了"));
                QTest::mouseClick(Child<QWidget>(editor, "cmdOK"), Qt::LeftButton);
            });
        QCOMPARE(Column(month, 0), QStringList{"改过了"});
        // Still one task: the edit changed the record in place and did not add a second.
        QCOMPARE(cTaskManager().GetTask(cTaskCondition()).Count(), 1);
    }

    void deletingATaskAsksNothingAndWalksDownTheList() {
        AffairsWorld world;
        for (const char* name : {"一", "二", "三"})
            AffairsWorld::AddTask(kYearTask, QDateTime(kToday, QTime(9, 0)), QString::fromUtf8(name));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* year = List(window, "lvwTask");
        // Starts from the middle row, so the first delete has a row below it and the second has
        // none.
        ClickRow(year, year->topLevelItem(1));
        QTest::keyClick(year, Qt::Key_Delete);
        QCOMPARE(Column(year, 0), (QStringList{"一", "三"}));
        // After 二 goes, 三 moves up into its place and is selected. Deleting 三, then the last row,
        // moves the selection back to 一.
        QCOMPARE(year->SelectedRow()->text(0), QStringLiteral("三"));
        QTest::keyClick(year, Qt::Key_Delete);
        QCOMPARE(year->SelectedRow()->text(0), QStringLiteral("一"));
        window->Delete(); // the toolbar's way
        QCOMPARE(year->topLevelItemCount(), 0);
        QCOMPARE(cTaskManager().GetTask(cTaskCondition()).Count(), 0);
        QCOMPARE(world.services.messageBox.shown, QStringList());
    }

    void deletingOneReminderOfASeries_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rowsLeft");
        QTest::addColumn<bool>("rowShown");
        // The answer travels as an int and is cast back where it is queued. The series has five
        // rows, so Yes leaves 0, No leaves 4 and Cancel leaves 5.
        QTest::newRow("Yes: the whole series") << int(IMessageBox::Answer::Yes) << 0 << false;
        QTest::newRow("No: this one") << int(IMessageBox::Answer::No) << 4 << false;
        QTest::newRow("Cancel: nothing") << int(IMessageBox::Answer::Cancel) << 5 << true;
    }
    void deletingOneReminderOfASeries() {
        QFETCH(int, answer);
        QFETCH(int, rowsLeft);
        QFETCH(bool, rowShown);
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        // Rows of a series are hidden unless this is on, and the test has to click one.
        QVERIFY(SetSetup(QStringLiteral("ShowGroup"), QStringLiteral("1")));
        // Two days before the window's day to two days after it.
        const QString first = AffairsWorld::AddRemind(QStringLiteral("D005"), kToday.addDays(-2),
                                                      QTime(10, 0), QStringLiteral("series"));
        // A reminder outside the series; it must survive all three answers.
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(11, 0), QStringLiteral("other"));
        QVERIFY(LoadTodayReminds());
        // One row of the series falls on today, and with the other reminder that makes two records
        // out of the six in the store.
        QCOMPARE(gReminds.Count(), 2);
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* list = List(window, "lvwThis");
        ClickRow(list, RowWith(list, 3, QStringLiteral("series")));
        // The question is asked while the key press is being handled, so its answer must be
        // waiting beforehand.
        world.services.messageBox.answers = {IMessageBox::Answer(answer)};
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(world.services.messageBox.shown,
                 QStringList{QStringLiteral("这是一个周期性提醒，您是否要删除所有的提醒吗？")});
        QCOMPARE(world.services.messageBox.buttons,
                 QList<IMessageBox::Buttons>{IMessageBox::Buttons::YesNoCancelDefaultNo});
        QCOMPARE(world.services.messageBox.icons, QList<IMessageBox::Icon>{IMessageBox::Icon::Question});
        // The id of the first reminder serves as the GroupID of the whole series, so this counts
        // exactly its remaining rows.
        QCOMPARE(RemindRows(QStringLiteral("GroupID = ?"), {first}), rowsLeft);
        QCOMPARE(RowWith(list, 3, QStringLiteral("series")) != nullptr, rowShown);
        // Yes and No both remove today's row, and with it the record in gReminds; only Cancel
        // keeps both records.
        QCOMPARE(gReminds.Count(), rowShown ? 2 : 1);
        QVERIFY(RowWith(list, 3, QStringLiteral("other")));
        QCOMPARE(RemindRows(QStringLiteral("RemindText = 'other'")), 1);
        if (!rowShown) // the row that took the deleted one's place is selected
            QCOMPARE(list->SelectedRow()->text(3), QStringLiteral("other"));
    }

    void deletingASeriesFromAnotherDayStopsTodaysReminder() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        QVERIFY(SetSetup(QStringLiteral("ShowGroup"), QStringLiteral("1")));
        AffairsWorld::AddRemind(QStringLiteral("D005"), kToday, QTime(10, 0), QStringLiteral("series"));
        QVERIFY(LoadTodayReminds());
        QCOMPARE(gReminds.Count(), 1);
        // The series runs from 15 to 19 March and the window shows the 17th, so the row clicked is
        // not today's.
        QPointer<frmDayRemind> window = OpenWindow(kToday.addDays(2));
        AffairsList* list = List(window, "lvwThis");
        ClickRow(list, RowWith(list, 3, QStringLiteral("series")));
        world.services.messageBox.answers = {IMessageBox::Answer::Yes};
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(RemindRows(), 0);
        // The window's list came from the store, yet today's record must leave gReminds too, or
        // the deleted series would stay in the shared list.
        QCOMPARE(gReminds.Count(), 0);
    }

    void deletingASingleReminderOfTodayTakesItOutOfTodaysList() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(10, 0), QStringLiteral("first"));
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(11, 0), QStringLiteral("second"));
        QVERIFY(LoadTodayReminds());
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* list = List(window, "lvwThis");
        ClickRow(list, list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Delete);
        // A reminder that belongs to no series is deleted without a question.
        QCOMPARE(world.services.messageBox.shown, QStringList());
        QCOMPARE(Column(list, 3), QStringList{"second"});
        QCOMPARE(gReminds.Count(), 1);
        // Checks which record is left and not just how many: the row clicked was the one at 10:00.
        QCOMPARE(gReminds.Item(1)->RemindText, QStringLiteral("second"));
        QCOMPARE(RemindRows(), 1);
    }

    void recordsDeletedElsewhere() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        const QString task =
            AffairsWorld::AddTask(kYearTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("gone"));
        const QString remind = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(1), QTime(9, 0),
                                                       QStringLiteral("gone"));
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(1), QTime(10, 0),
                                QStringLiteral("kept"));
        // Opened before the records are deleted, so the window keeps showing rows whose records no
        // longer exist. Tomorrow is used so that the reminders come from the store.
        QPointer<frmDayRemind> window = OpenWindow(kToday.addDays(1));
        QVERIFY(cTaskManager().Del(task));
        QVERIFY(clsRemind().Del(remind));

        // Delete finds nothing and does nothing, in a task list and in the reminder list.
        AffairsList* year = List(window, "lvwTask");
        ClickRow(year, year->topLevelItem(0));
        QTest::keyClick(year, Qt::Key_Delete);
        QCOMPARE(year->topLevelItemCount(), 1);
        AffairsList* reminds = List(window, "lvwThis");
        ClickRow(reminds, RowWith(reminds, 3, QStringLiteral("gone")));
        QTest::keyClick(reminds, Qt::Key_Delete);
        // The row stays because Delete found no record and did not refill the list.
        QCOMPARE(Column(reminds, 3), (QStringList{"gone", "kept"}));
        // Edit finds nothing and fills the lists again, without a word and without an editor.
        window->Edit();
        // The reminder list still had the focus, so Edit looked for the missing reminder; the
        // refill that followed cleared the stale task as well.
        QCOMPARE(Column(reminds, 3), QStringList{"kept"});
        QCOMPARE(year->topLevelItemCount(), 0);
        const QString later =
            AffairsWorld::AddTask(kYearTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("gone too"));
        // Brings the new task into the list before it is deleted behind the window's back. The
        // second round then repeats the Edit check for a task.
        window->LoadData();
        QVERIFY(cTaskManager().Del(later));
        ClickRow(year, year->topLevelItem(0));
        window->Edit();
        QCOMPARE(year->topLevelItemCount(), 0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(world.services.messageBox.shown, QStringList());
    }

    void markingAMonthTaskDoneTakesItOutOfTheMonthListOnly_data() {
        QTest::addColumn<bool>("showDone");
        QTest::newRow("done hidden") << false;
        QTest::newRow("done shown") << true;
    }
    void markingAMonthTaskDoneTakesItOutOfTheMonthListOnly() {
        QFETCH(bool, showDone);
        AffairsWorld world;
        // Set before the window opens, because the tick boxes take their state at that moment.
        QVERIFY(SetSetup(QStringLiteral("ShowDoes"), showDone ? QStringLiteral("1") : QStringLiteral("0")));
        const QString first =
            AffairsWorld::AddTask(kMonthTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("月一"));
        AffairsWorld::AddTask(kMonthTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("月二"));
        AffairsWorld::AddTask(kYearTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("年"));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* month = List(window, "lvwTaskMonth");
        ChooseFromMenu(window, month, month->topLevelItem(0), "mnuTaskDone");
        // Read back from the store by id, since with done tasks hidden there is no row left to
        // look at.
        QCOMPARE(AffairsWorld::ReadTask(first).DoState, qint16(1));
        // With done tasks shown the row stays in its place; with them hidden only 月二 remains.
        QCOMPARE(Column(month, 0), (showDone ? QStringList{"月一", "月二"} : QStringList{"月二"}));
        QCOMPARE(Column(List(window, "lvwTask"), 0), QStringList{"年"});
        QCOMPARE(world.services.messageBox.shown, QStringList());
    }

    void aTaskThatCannotBeMarkedSaysSo() {
        AffairsWorld world;
        AffairsWorld::AddTask(kWeekTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("周"));
        QPointer<frmDayRemind> window = OpenWindow();
        // Dropped after the window has opened, so the row is there to click but the update fails.
        QVERIFY(Execute(QStringLiteral("drop table tTask")) >= 0);
        AffairsList* week = List(window, "lvwTaskWeek");
        ChooseFromMenu(window, week, week->topLevelItem(0), "mnuTaskDone");
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("未能设置成功！")});
        QCOMPARE(world.services.messageBox.icons, QList<IMessageBox::Icon>{IMessageBox::Icon::Warning});
        // A failed mark must not remove the row, or the list would show a change that was not
        // stored.
        QCOMPARE(Column(week, 0), QStringList{"周"});
    }

    void markingAReminderDoneKeepsItsRowAndMarksTodaysRecord() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        // At 16:00 it is still ahead of the clock's 14:31.
        const QString id =
            AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(16, 0), QStringLiteral("later"));
        QVERIFY(LoadTodayReminds());
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* list = List(window, "lvwThis");
        QVERIFY(!Child<QAction>(window, "mnuRemindDoing")->isVisible());
        ChooseFromMenu(window, list, list->topLevelItem(0), "mnuRemindDone");
        QCOMPARE(Child<QAction>(window, "mnuRemindDone")->text(), QStringLiteral("已完成(&O)"));
        // Done items are hidden by default, yet the row stays: marking changes it in place and
        // does not refill the list.
        QCOMPARE(Column(list, 3), QStringList{"later"});
        QCOMPARE(Described(list->topLevelItem(0)), QStringLiteral("已完成"));
        // The state has to be written twice, to today's shared record, found under RemindKey(id),
        // and to the store.
        QCOMPARE(gReminds.Item(RemindKey(id))->IsDoRemind, qint16(DoRemind::Done));
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(DoRemind::Done));
    }

    // The missed list is read when the window is first shown, not when it is built; shown again (restored
    // from the task bar) it is not read again.
    void theMissedListIsFilledWhenTheWindowIsShown() {
        AffairsWorld world;
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-2), QTime(9, 30),
                                QStringLiteral("早"));
        // Built but not shown yet, which is why OpenWindow is not used here.
        QPointer<frmDayRemind> window = new frmDayRemind;
        AffairsList* past = List(window, "lvwPast");
        QCOMPARE(past->topLevelItemCount(), 0);
        // Added between building and showing. It can appear only if the list is read at the time
        // of showing.
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(10, 0),
                                QStringLiteral("晚"));
        window->ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A row starts with the day of the month and the time, so 13 March at 9:30 reads "13日
        // 09:30". Sorting leaves the order out of the check.
        QCOMPARE(Sorted(Column(past, 0)), (QStringList{"13日 09:30 早", "14日 10:00 晚"}));
        AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(11, 0),
                                QStringLiteral("又"));
        window->hide();
        window->show();
        // The third reminder is in the store by now; a count of 2 shows that the list was not read
        // again.
        QCOMPARE(past->topLevelItemCount(), 2);
        window->CloseMe();
    }

    void aMissedReminderMarkedSeenKeepsItsRowUntilTheWindowOpensAgain() {
        AffairsWorld world;
        world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
        const QString id = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(8, 0),
                                                   QStringLiteral("missed it's"));
        // Opened on the reminder's own day, so it appears both in the missed list and in the
        // reminder list.
        QPointer<frmDayRemind> window = OpenWindow(kToday.addDays(-1));
        AffairsList* past = List(window, "lvwPast");
        QCOMPARE(Column(past, 0), QStringList{"14日 08:00 missed it's"});
        ChooseFromMenu(window, past, past->topLevelItem(0), "mnuPastKnow");
        // Acknowledged is a state of its own, different from Done. The tick in the missed row
        // stands for done and therefore stays off.
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(DoRemind::Acknowledged));
        QCOMPARE(Column(past, 0), QStringList{"14日 08:00 missed it's"});
        QCOMPARE(past->topLevelItem(0)->checkState(0), Qt::Unchecked);
        // Seen is not done: the reminder list still shows it with done items hidden.
        QCOMPARE(Column(List(window, "lvwThis"), 3), QStringList{"missed it's"});

        // Delete does nothing here.
        QTest::keyClick(past, Qt::Key_Delete);
        // The toolbar's way of deleting must do as little here as the key.
        window->Delete();
        QCOMPARE(past->topLevelItemCount(), 1);
        QCOMPARE(RemindRows(), 1);

        window->CloseMe();
        // Destroys the closed window now, so the next OpenWindow starts with a new one that reads
        // the missed list afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        window = OpenWindow();
        // The acknowledged reminder is no longer counted as missed.
        QCOMPARE(List(window, "lvwPast")->topLevelItemCount(), 0);
    }

    void aMissedReminderMarkedHandledIsDone() {
        AffairsWorld world;
        const QString id = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-3), QTime(8, 0),
                                                   QStringLiteral("old"));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* past = List(window, "lvwPast");
        ChooseFromMenu(window, past, past->topLevelItem(0), "mnuPastDone");
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(DoRemind::Done));
        // The row stays after being marked, which lets the same row be used for the failing case
        // below.
        QCOMPARE(past->topLevelItemCount(), 1);
        // With the table gone the next mark cannot be stored and must end in a message.
        QVERIFY(Execute(QStringLiteral("drop table tRemind")) >= 0);
        ChooseFromMenu(window, past, past->topLevelItem(0), "mnuPastKnow");
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("设置失败，请重试！")});
    }

    void tickingAMissedRow() {
        AffairsWorld world;
        // At 8:00 today it is already past by the clock's 14:31, so it counts as missed on the
        // same day.
        const QString id = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday, QTime(8, 0),
                                                   QStringLiteral("this morning"));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* past = List(window, "lvwPast");
        QTreeWidgetItem* row = past->topLevelItem(0);
        ClickRow(past, row);
        // Space toggles the tick of the current row, and the tick is stored at once: done when
        // set, not done when cleared, with grey and black text to match.
        QTest::keyClick(past, Qt::Key_Space);
        QCOMPARE(row->checkState(0), Qt::Checked);
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(DoRemind::Done));
        QCOMPARE(row->foreground(0).color(), QColor(Qt::gray));
        QTest::keyClick(past, Qt::Key_Space);
        QCOMPARE(row->checkState(0), Qt::Unchecked);
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(DoRemind::NotDone));
        QCOMPARE(row->foreground(0).color(), QColor(Qt::black));

        // A tick the store does not take is taken back, silently.
        QVERIFY(Execute(QStringLiteral("drop table tRemind")) >= 0);
        QTest::keyClick(past, Qt::Key_Space);
        QCOMPARE(row->checkState(0), Qt::Unchecked);
        // Unlike a failed menu choice, a failed tick shows no message; the tick going back is the
        // only sign.
        QCOMPARE(world.services.messageBox.shown, QStringList());
    }

    void theMenuKeyOpensTheMenuOfTheSelectedRow() {
        AffairsWorld world;
        AffairsWorld::AddTask(kYearTask, QDateTime(kToday, QTime(9, 0)), QStringLiteral("年"));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* year = List(window, "lvwTask");
        year->setFocus();
        // The menu key reaches a widget as the platform's context-menu event of keyboard reason (the
        // offscreen platform has no keyboard to make it). No row selected: no menu.
        const auto menuKey = [year] {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), year->mapToGlobal(QPoint(1, 1)),
                                  Qt::NoModifier);
            // Delivered synchronously, so the menu's state can be checked directly after the call.
            QApplication::sendEvent(year, &key);
        };
        menuKey();
        QVERIFY(!Child<QMenu>(window, "mnuTask")->isVisible());
        ClickRow(year, year->topLevelItem(0));
        menuKey();
        QMenu* menu = Child<QMenu>(window, "mnuTask");
        QVERIFY(menu->isVisible());
        // Down highlights the first entry and Return triggers it. The DoState of 1 checked below
        // shows that this entry marks the task done.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // Done tasks are hidden by default, so the marked task leaves the list.
        QCOMPARE(year->topLevelItemCount(), 0);
        QCOMPARE(cTaskManager().GetTask(cTaskCondition()).Item(1)->DoState, qint16(1));
    }

    void aDoubleClickInTheMissedListEditsTheReminder() {
        AffairsWorld world;
        const QString id = AffairsWorld::AddRemind(QStringLiteral(" 000"), kToday.addDays(-1), QTime(8, 0),
                                                   QStringLiteral("missed"));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* past = List(window, "lvwPast");
        ClickRow(past, past->topLevelItem(0));
        WithModal<frmAdd>(
            [&] {
                // The position is worked out again inside `open`, at the moment of the double
                // click.
                QTest::mouseDClick(past->viewport(), Qt::LeftButton, {}, Centre(past, past->topLevelItem(0)));
            },
            [](frmAdd* editor) {
                QCOMPARE(Child<QPlainTextEdit>(editor, "txtText")->toPlainText(), QStringLiteral("missed"));
                // An existing reminder opens on its own day, yesterday, and not on the main
                // window's day as a new one does.
                QCOMPARE(Child<QDateEdit>(editor, "dtpDate")->date(), kToday.addDays(-1));
                editor->CloseMe();
            });
        // Closing the editor without OK leaves the one record in place.
        QCOMPARE(RemindRows(QStringLiteral("RemindID = ?"), {id}), 1);
    }

    void listsWriteTheirHints() {
        AffairsWorld world;
        QPointer<frmDayRemind> window = OpenWindow();
        // A marker text: if it is still there after a focus change, the list wrote no hint.
        world.mainFrame.help = QStringLiteral("before");
        List(window, "lvwTaskMonth")->setFocus();
        // The month list writes no hint of its own, unlike the year list and the reminder list
        // below.
        QCOMPARE(world.mainFrame.help, QStringLiteral("before"));
        List(window, "lvwTask")->setFocus();
        QVERIFY(world.mainFrame.help.startsWith(QStringLiteral("    如果您初次使用本系统")));
        QVERIFY(world.mainFrame.help.contains(QStringLiteral("\n    点“新建”或按“Insert”可以增加事务安排")));
        List(window, "lvwThis")->setFocus();
        QCOMPARE(world.mainFrame.help,
                 QStringLiteral("    点“新建”或按“Insert”可以增加事务安排；按“Del”可以删除当前选择的提醒；"
                                "按鼠标右键可设置此事务是否已完成。"));
    }

    void headerClicksSortTheList() {
        AffairsWorld world;
        // Added in an order that is neither ascending nor descending, so each sort changes the
        // list visibly.
        for (const char* name : {"b", "a", "c"})
            AffairsWorld::AddTask(kMonthTask, QDateTime(kToday, QTime(9, 0)), QString::fromLatin1(name));
        QPointer<frmDayRemind> window = OpenWindow();
        AffairsList* month = List(window, "lvwTaskMonth");
        QCOMPARE(Column(month, 0), (QStringList{"b", "a", "c"}));
        QHeaderView* header = month->header();
        // Five pixels inside the first section at half height, in the coordinates of the header's
        // viewport, which receives the clicks.
        const QPoint first(header->sectionViewportPosition(0) + 5, header->height() / 2);
        // Never sorted counts as the first column ascending: the first click turns it round.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(Column(month, 0), (QStringList{"c", "b", "a"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(Column(month, 0), (QStringList{"a", "b", "c"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(Column(month, 0), (QStringList{"c", "b", "a"}));
        // Only the sorted column carries an icon in its header.
        QVERIFY(!month->headerItem()->icon(0).isNull());
        QVERIFY(month->headerItem()->icon(1).isNull());
        // A refill keeps the order.
        window->LoadData();
        // LoadData reads the tasks in stored order b, a, c again, so the descending order must be
        // applied anew after the refill.
        QCOMPARE(Column(month, 0), (QStringList{"c", "b", "a"}));
    }
};

QTEST_MAIN(TestDayRemind)
#include "test_dayremind.moc"
