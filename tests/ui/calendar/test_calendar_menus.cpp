/*
 * Drives calendar import and export through the menus of the My Affairs window and the main
 * window, with fakes in place of the file dialog, the message box and the clock. A test first
 * builds a World, puts a path into the fake file dialog, works the menu, then compares the
 * messages shown with the rows in tRemind and the list on screen. The path has to be set before
 * the menu entry is chosen. Windows that run their own event loop are answered by timers armed
 * beforehand.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "TestData.h"
#include "WindowCleanup.h"

#include "calendar/CalendarExport.h"
#include "mainwindow/frmMain.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "tasks/AffairsList.h"
#include "tasks/frmDayRemind.h"
#include "widgets/ChildWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <ctime>
#include <functional>

namespace {
// The one "now" that the clock, the main frame and the opened window share. The calendars used
// here are checked against 9 January 2024, so changing it changes which reminders count as
// today's.
const QDateTime kNow(QDate(2024, 1, 9), QTime(8, 0));

// Reports the same moment as the fake clock, so code asking either one agrees on today; help texts
// and to-do saves are dropped.
class FakeMainFrame final : public IMainFrame {
public:
    QDateTime CurrentDate() const override { return kNow; }
    void SetHelpText(const QString&) override {}
    void SaveToDo() override {}
};

// Order matters here: each guard is declared after the fake whose address it takes, so it is
// destroyed before that fake.
struct World {
    TestServices services;
    FakeFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};
    FakeMainFrame mainFrame;
    ServiceGuard<IMainFrame> mainFrameGuard{&mainFrame};

    World() {
        services.clock.now = kNow;
        if (!services.OpenDatabase())
            qFatal("no database");
    }
    // Runs before any member is destroyed, so windows still open go away while the database, the
    // dialogs and the main frame they may use are there. The list of today's reminders is cleared
    // so that the next test starts with none.
    ~World() {
        DeleteTopLevelWindows();
        ClearTodayReminds();
    }
};

// Reads the first cell of the first row as a number, so it serves for any query with a single
// value, not just count(*). The statement has to succeed and give at least one row; neither is
// checked here.
int Count(const QString& statement) {
    return Select(statement)->rows.first().value(0).toInt();
}

// Right button on the list's empty space (or on a row), then a click on the entry of the menu that opened.
void ChooseFromListMenu(QWidget* window, QTreeWidget* list, const QPoint& at, const char* action) {
    // The lookup below starts only after both calls have returned, so the menu has to open without
    // blocking in an event loop of its own.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    QAction* entry = window->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY(entry);
    QMenu* menu = nullptr;
    // The window owns several menus, and the visible one is the one just opened.
    for (QMenu* candidate : window->findChildren<QMenu*>()) {
        if (candidate->isVisible())
            menu = candidate;
    }
    QVERIFY2(menu, "no menu opened");
    // The click position comes from this menu's layout, which means nothing for an entry that
    // belongs to another menu.
    QVERIFY(menu->actions().contains(entry));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
}

// Runs `answer` on the modal window of type T as soon as it shows.
template <typename T> class WhenOpen {
public:
    // An interval of 0 fires on each turn of the event loop, including the nested loop of a modal
    // window. Create the object before the call that opens the window, because that call may not
    // return until the window is closed.
    explicit WhenOpen(std::function<void(T*)> answer) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            // Modal windows of other types give null in the cast, and a window can be modal before
            // it is visible; in both cases the next turn looks again.
            if (!window || !window->isVisible())
                return;
            // Stopped before the answer runs: an answer that lets events through would otherwise
            // be started a second time on the same window.
            timer_.stop();
            ran = true;
            answer(window);
        });
        timer_.start();
    }
    // Set before the answer is called, so it tells that the window appeared even when a check
    // inside the answer ends it early.
    bool ran = false;

private:
    QTimer timer_;
};

// A calendar of `events` events, one a day, long enough to read that the progress shows.
QString WriteLongCalendar(const QTemporaryDir& dir, int events) {
    // Each event gets its own UID and its own day, so none repeats another: event 0 starts on
    // 20240101 at 09:00, event 366 on 20250101, as 2024 has 366 days. Lines end in CRLF, as
    // iCalendar asks.
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Long//EN\r\n";
    for (int i = 0; i < events; ++i) {
        const QDate day = QDate(2024, 1, 1).addDays(i);
        text += "BEGIN:VEVENT\r\nUID:long-" + QByteArray::number(i) +
                "@test\r\nDTSTAMP:20240101T000000Z\r\n" +
                "DTSTART:" + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                "T090000\r\nSUMMARY:Event " + QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    const QString path = dir.filePath(QStringLiteral("long.ics"));
    QFile file(path);
    // A short write counts as failure too. The file is closed, and so flushed, when it goes out of
    // scope on return.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the long calendar");
    return path;
}

// My Affairs with the rows of series shown ("周期性事务").
QPointer<frmDayRemind> OpenAffairs() {
    // Written before the window is constructed, so the setting is in place whenever the window
    // reads it.
    SetSetup(QStringLiteral("ShowGroup"), QStringLiteral("1"));
    QPointer<frmDayRemind> window = new frmDayRemind;
    window->ShowMe(kNow);
    // Failing to become active only warns, since the clicks of these tests are sent straight to
    // the list's viewport.
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the window did not become active");
    return window;
}
} // namespace

class TestCalendarMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The variable alone may not reach the C library's time functions once they have read a
        // zone; tzset makes them read it again. It runs before the first test handles a calendar
        // time.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        QString error;
        // A failure in initTestCase makes Qt Test skip the tests of the class.
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // From the empty reminder list of My Affairs: the file chosen, its reminders in the list, the summary
    // said.
    void myAffairsImportsAndShowsTheSummary() {
        World world;
        QPointer<frmDayRemind> window = OpenAffairs();
        auto* list = window->findChild<AffairsList*>(QStringLiteral("lvwThis"));
        QCOMPARE(list->topLevelItemCount(), 0);
        world.fileDialog.chosen = TestDataPath(QStringLiteral("DesktopThunderbird.ics"));
        ChooseFromListMenu(window, list, QPoint(5, 5), "mnuImportCalendar");
        QCOMPARE(world.fileDialog.lastFilter, QStringLiteral("iCalendar 文件 (*.ics)"));
        QCOMPARE(world.services.messageBox.shown, QStringList{"导入提醒 2 个、任务 0 个，跳过 0 个。"});
        // The summary counts reminders, the table counts rows: the 2 reminders of this file take 6
        // rows.
        QCOMPARE(Count(QStringLiteral("select count(*) from tRemind")), 6);
        // The window shows 9 January: the first meeting is in its list at once.
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("Team meeting"));
    }

    // The second column is the WorkType expected in the table: "是" keeps the 5 from the file, "否"
    // stores the reminder with 0.
    void aCalendarWithActionsAsksAndNoKeepsThemOut_data() {
        QTest::addColumn<IMessageBox::Answer>("answer");
        QTest::addColumn<int>("workType");
        QTest::newRow("否") << IMessageBox::Answer::No << 0;
        QTest::newRow("是") << IMessageBox::Answer::Yes << 5;
    }
    void aCalendarWithActionsAsksAndNoKeepsThemOut() {
        QFETCH(IMessageBox::Answer, answer);
        QFETCH(int, workType);
        World world;
        // The file is produced by the program's own WriteCalendar from one row with WorkType 5, so
        // the action has to survive writing and reading before the question can come up.
        CalendarRows rows;
        CalendarRemindRow shutdown;
        shutdown.RemindType = QStringLiteral(" 001");
        shutdown.RemindTime = QTime(23, 0);
        shutdown.RemindDate = QDate(2024, 1, 9);
        shutdown.RemindText = QStringLiteral("下班关机");
        shutdown.WorkType = 5;
        shutdown.UID = QStringLiteral("shutdown@elsewhere");
        rows.reminds.append(shutdown);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("actions.ics"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WriteCalendar(rows, QStringLiteral("Asia/Shanghai"), kNow));
        // Closed before the import opens the same path, so the whole text is on disk.
        file.close();

        QPointer<frmDayRemind> window = OpenAffairs();
        auto* list = window->findChild<AffairsList*>(QStringLiteral("lvwThis"));
        world.fileDialog.chosen = path;
        world.services.messageBox.answers = {answer};
        ChooseFromListMenu(window, list, QPoint(5, 5), "mnuImportCalendar");
        // The question comes first, the summary second; only the question takes the prepared
        // answer.
        QCOMPARE(world.services.messageBox.shown.size(), 2);
        QVERIFY(world.services.messageBox.shown.first().contains(QStringLiteral("“下班关机”：关机")));
        QCOMPARE(world.services.messageBox.buttons.first(), IMessageBox::Buttons::YesNoDefaultNo);
        QCOMPARE(Count(QStringLiteral("select WorkType from tRemind")), workType);
        // Holds for both answers: "否" leaves out the action, not the reminder.
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    void myAffairsExportsFromARowsMenu() {
        World world;
        // One reminder of type D003 from 9 January fills three list rows, yet the export counts 1
        // reminder and writes a single event with COUNT=3.
        clsRemind().Add(QStringLiteral("D003"), QTime(9, 0), kNow.date(), 1, 1, QStringLiteral("晨会"), 0,
                        QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
        QPointer<frmDayRemind> window = OpenAffairs();
        auto* list = window->findChild<AffairsList*>(QStringLiteral("lvwThis"));
        QCOMPARE(list->topLevelItemCount(), 3); // the week of the series
        // Selects the row first; the right click below then lands on the same row instead of on
        // empty space.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        QTemporaryDir dir;
        world.fileDialog.chosen = dir.filePath(QStringLiteral("mine.ics"));
        ChooseFromListMenu(window, list, list->visualItemRect(list->topLevelItem(0)).center(),
                           "mnuExportCalendar");
        QCOMPARE(world.fileDialog.lastFilter, QStringLiteral("iCalendar 文件 (*.ics)"));
        QCOMPARE(
            world.services.messageBox.shown,
            QStringList{QStringLiteral("已导出提醒 1 个、任务 0 个到“%1”。").arg(world.fileDialog.chosen)});
        const QByteArray written = FileBytes(world.fileDialog.chosen);
        QVERIFY(written.contains("RRULE:FREQ=DAILY;COUNT=3"));
        QVERIFY(written.contains("SUMMARY:晨会"));
    }

    // The main window offers both under the settings button's drop-down.
    void mainWindowImportsFromTheSettingsDropDown() {
        World world;
        frmMain window;
        window.ShowWindow();
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        auto* button = qobject_cast<QToolButton*>(
            toolbar->widgetForAction(window.findChild<QAction*>(QStringLiteral("Setup"))));
        QVERIFY(button && button->popupMode() == QToolButton::MenuButtonPopup);
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("mnuExportCalendar"))->text(),
                 QStringLiteral("导出日历(iCalendar)..."));
        world.fileDialog.chosen = TestDataPath(QStringLiteral("WebGoogleCalendar.ics"));
        bool clicked = false;
        // The button does not return from the click until its menu is closed, so the choice has to
        // be queued first and runs inside the menu's event loop.
        QTimer::singleShot(0, &window, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* entry = window.findChild<QAction*>(QStringLiteral("mnuImportCalendar"));
            QCOMPARE(entry->text(), QStringLiteral("导入日历(iCalendar)..."));
            clicked = true;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        });
        // Four pixels from the right edge is the arrow part of the button; a click further left
        // would trigger the button's own action.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
        // Stays false if the menu did not open or a check in the lambda ended it early.
        QVERIFY(clicked);
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().startsWith(
            QStringLiteral("导入提醒 2 个、任务 0 个，跳过 1 个。")));
        QVERIFY(
            world.services.messageBox.shown.first().contains(QStringLiteral("事件“Dropped review”已取消")));
        // Counts distinct UIDs because one imported reminder can take several rows.
        QCOMPARE(Count(QStringLiteral("select count(distinct UID) from tRemind")), 2);
    }

    // A long read shows a progress modal to the window, with "取消"; the window answers meanwhile. A cancel
    // stores nothing and says so; let run, the import ends with its summary.
    void aLongImportShowsProgressThatCancels_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("取消") << true;
        QTest::newRow("run through") << false;
    }
    void aLongImportShowsProgressThatCancels() {
        QFETCH(bool, cancel);
        World world;
        frmMain window;
        window.ShowWindow();
        QTemporaryDir dir;
        constexpr int kEvents = 6000;
        world.fileDialog.chosen = WriteLongCalendar(dir, kEvents);
        // -1 means the count was never taken, which keeps a progress window that did not show from
        // passing as 0 rows.
        int storedMeanwhile = -1;
        WhenOpen<QProgressDialog> progress([&](QProgressDialog* dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("dlgImportProgress"));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("导入日历"));
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            QCOMPARE(dialog->parentWidget(), &window);
            QVERIFY(dialog->labelText().startsWith(QStringLiteral("正在")));
            // Read while the import is under way: rows may only become visible once it is
            // complete, which is what lets a cancel leave nothing behind.
            storedMeanwhile = Count(QStringLiteral("select count(*) from tRemind"));
            auto* button = dialog->findChild<QPushButton*>();
            QVERIFY(button);
            QCOMPARE(button->text(), QStringLiteral("取消"));
            if (cancel)
                QTest::mouseClick(button, Qt::LeftButton);
        });
        window.findChild<QAction*>(QStringLiteral("mnuImportCalendar"))->trigger();
        QVERIFY(progress.ran);
        QCOMPARE(storedMeanwhile, 0);
        QVERIFY(!window.findChild<QProgressDialog*>());
        if (cancel) {
            QCOMPARE(world.services.messageBox.shown,
                     QStringList{QStringLiteral("导入已取消，没有导入任何内容。")});
            QCOMPARE(Count(QStringLiteral("select count(*) from tRemind")), 0);
        } else {
            QCOMPARE(world.services.messageBox.shown,
                     QStringList{QStringLiteral("导入提醒 %1 个、任务 0 个，跳过 0 个。").arg(kEvents)});
            // Each event is a single one, so here rows and reminders agree: 6000 of both.
            QCOMPARE(Count(QStringLiteral("select count(*) from tRemind")), kEvents);
        }
    }

    void aBadFileSaysWhyAndImportsNothing() {
        World world;
        frmMain window;
        window.ShowWindow();
        world.fileDialog.chosen = TestDataPath(QStringLiteral("TruncatedCalendar.ics"));
        window.findChild<QAction*>(QStringLiteral("mnuImportCalendar"))->trigger();
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        // The message names the chosen file, and the table stays empty although part of the
        // calendar may be readable.
        QVERIFY(world.services.messageBox.shown.first().contains(world.fileDialog.chosen));
        QCOMPARE(world.services.messageBox.icons.first(), IMessageBox::Icon::Warning);
        QCOMPARE(Count(QStringLiteral("select count(*) from tRemind")), 0);
    }
};

// Provides main() with the QApplication the windows need, and runs the private slots in the order
// they are declared.
QTEST_MAIN(TestCalendarMenus)
#include "test_calendar_menus.moc"
