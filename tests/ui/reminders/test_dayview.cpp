#include "Fakes.h"
#include "FakesControls.h"

#include "app/QtAppHost.h"

#include "app/mdMain.h"
#include "mainwindow/frmMain.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDayView.h"
#include "services/ProgramFolder.h"
#include "store/Database.h"
#include "store/OfficialDays.h"

#include <QApplication>
#include <QDateEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {
const QDate kToday(2009, 3, 15);
const QColor kYellow(255, 255, 0);
const QColor kWhite(Qt::white);

struct World {
    TestServices services;
    // Where the reminder editor opened each time: its day and time of day. Each is left with Esc, or saved
    // with `saveText` typed as its text when that is set.
    QList<QDateTime> editorOpenedAt;
    QString saveText;
    QTimer editorWatch;
    frmDayView window;

    World() {
        services.clock.now = QDateTime(kToday, QTime(7, 5));
        if (!services.OpenDatabase())
            qFatal("no database");
        editorWatch.setInterval(0);
        QObject::connect(&editorWatch, &QTimer::timeout, [this] {
            auto* editor = qobject_cast<frmAdd*>(QApplication::activeModalWidget());
            if (!editor || !editor->isVisible())
                return;
            editorOpenedAt.append(
                QDateTime(editor->findChild<QDateEdit*>(QStringLiteral("dtpDate"))->date(),
                          editor->findChild<QTimeEdit*>(QStringLiteral("dtpTime"))->time()));
            if (saveText.isEmpty()) {
                QTest::keyClick(editor, Qt::Key_Escape);
                return;
            }
            auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("txtText"));
            text->setFocus();
            QTest::keyClicks(text, saveText);
            QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton, {},
                              QPoint(5, 5));
        });
        editorWatch.start();
    }
    ~World() { ClearTodayReminds(); }
    QString Add(const QDate& day, const QTime& time, const QString& text) {
        return clsRemind().Add(QStringLiteral(" "), time, day, 1, 1, text, 0, QString(), QString(), 0,
                               QStringLiteral("0"), 0, QString());
    }
    QTableWidget* Day() const { return window.findChild<QTableWidget*>(QStringLiteral("hgThis")); }
    QTableWidget* Month() const { return window.findChild<QTableWidget*>(QStringLiteral("hgMonth")); }
    QString Cell(int row) const { return Day()->item(row, 1)->text(); }
    QColor Colour(int row) const { return Day()->item(row, 1)->background().color(); }
    QPoint CellCentre(int row) const { return Day()->visualRect(Day()->model()->index(row, 1)).center(); }
    QPoint InWindow(int row) const { return Day()->viewport()->mapTo(&window, CellCentre(row)); }
    void DoubleClick(int row) {
        Day()->scrollToItem(Day()->item(row, 1));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, InWindow(row));
    }
    // Opens the grid's pop-up menu on a row with the right mouse button and chooses an entry.
    QStringList ChooseFromMenu(int row, const QString& entry, bool* enabled = nullptr) {
        Day()->scrollToItem(Day()->item(row, 1));
        QStringList entries;
        // The menu opens once the right button is pressed; answer it as soon as it is there.
        auto* answer = new QTimer(&window);
        answer->setInterval(0);
        QObject::connect(answer, &QTimer::timeout, answer, [&entries, enabled, entry, answer] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            answer->deleteLater();
            answer->stop();
            for (QAction* action : menu->actions()) {
                entries.append(action->text());
                if (action->text() == QStringLiteral("显示/修改") && enabled)
                    *enabled = action->isEnabled();
            }
            for (QAction* action : menu->actions()) {
                if (action->text() == entry && action->isEnabled()) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        answer->start();
        // Through the window system, as a real mouse, so the right button raises the context menu.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, InWindow(row));
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, InWindow(row));
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, InWindow(row));
        return entries;
    }
};
} // namespace

class TestDayView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void pagesLabelsAndFirstRowInView() {
        World world;
        world.window.ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QCOMPARE(world.window.windowTitle(), QStringLiteral("日程安排"));
        auto* tabs = world.window.findChild<QTabWidget*>(QStringLiteral("tabDays"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("天"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("月"));
        QTableWidget* day = world.Day();
        QCOMPARE(day->rowCount(), 96);
        QCOMPARE(day->item(32, 0)->text(), QStringLiteral("08:00"));
        QCOMPARE(day->item(35, 0)->text(), QStringLiteral("08:00"));
        QCOMPARE(day->item(95, 0)->text(), QStringLiteral("23:00"));
        QCOMPARE(day->rowSpan(32, 0), 4);
        QCOMPARE(day->rowSpan(0, 0), 4);
        QCOMPARE(day->rowAt(0), 32);
        // A day without reminders: column 1 empty and white everywhere.
        for (int row = 0; row < 96; ++row) {
            QVERIFY(world.Cell(row).isEmpty());
            QCOMPARE(world.Colour(row), kWhite);
        }
        QCOMPARE(world.window.GridDate().date(), kToday);
    }

    void todayShowsTodaysListByHour() {
        World world;
        world.Add(kToday, QTime(8, 20), QStringLiteral("八点二十"));
        for (int minute : {0, 10, 30, 40, 50})
            world.Add(kToday, QTime(9, minute), QStringLiteral("九点%1").arg(minute));
        world.Add(kToday, QTime(23, 30), QStringLiteral("夜里"));
        world.Add(kToday, QTime(12, 0), QString(41, QLatin1Char('x')));
        world.Add(kToday, QTime(13, 0), QString(40, QLatin1Char('y')));
        QVERIFY(LoadTodayReminds());
        // Stored after today's list was read: the page shows the list, not the table.
        world.Add(kToday, QTime(10, 0), QStringLiteral("not in today's list"));

        world.window.ShowMe(QDateTime());
        QCOMPARE(world.Cell(32), QStringLiteral("08:20 八点二十"));
        QCOMPARE(world.Colour(32), kYellow);
        QCOMPARE(world.Cell(33), QString());
        QCOMPARE(world.Colour(33), kWhite);
        QCOMPARE(world.Cell(36), QStringLiteral("09:00 九点0"));
        QCOMPARE(world.Cell(39), QStringLiteral("09:40 九点40"));
        for (int row = 40; row < 44; ++row) // the fifth of the hour is not shown, nor the one not listed
            QVERIFY(world.Cell(row).isEmpty());
        QCOMPARE(world.Cell(92), QStringLiteral("23:30 夜里"));
        QCOMPARE(world.Cell(48),
                 QStringLiteral("12:00 ") + QString(37, QLatin1Char('x')) + QStringLiteral("..."));
        QCOMPARE(world.Cell(52), QStringLiteral("13:00 ") + QString(40, QLatin1Char('y')));
    }

    void anotherDayIsReadFromTheStoreAndRefillsOnShowMe() {
        World world;
        world.Add(QDate(2009, 3, 20), QTime(8, 20), QStringLiteral("那天"));
        world.window.ShowMe(QDateTime(QDate(2009, 3, 20), QTime(11, 0)));
        QCOMPARE(world.Cell(32), QStringLiteral("08:20 那天"));
        world.window.ShowMe(QDateTime(QDate(2009, 3, 21), QTime(11, 0)));
        QVERIFY(world.Cell(32).isEmpty());
        QCOMPARE(world.Colour(32), kWhite);
    }

    // August 2009 begins on a Saturday and has 31 days: the last two days lie in the sixth week.
    void monthPage() {
        World world;
        world.Add(QDate(2009, 8, 31), QTime(8, 0), QStringLiteral("早"));
        world.Add(QDate(2009, 8, 31), QTime(20, 0), QStringLiteral("晚"));
        world.window.ShowMe(QDateTime(QDate(2009, 8, 10), QTime(9, 0)));
        QTableWidget* month = world.Month();
        QCOMPARE(month->columnCount(), 7);
        QCOMPARE(month->rowCount(), 6);
        QCOMPARE(month->horizontalHeaderItem(0)->text(), QStringLiteral("周日"));
        QCOMPARE(month->horizontalHeaderItem(6)->text(), QStringLiteral("周六"));
        QCOMPARE(month->item(0, 5)->text(), QString());
        QCOMPARE(month->item(0, 6)->text(), QStringLiteral("08月01日\n十一"));
        QCOMPARE(month->item(5, 0)->text(), QStringLiteral("08月30日\n十一"));
        QCOMPARE(month->item(5, 0)->background().color(), kWhite);
        QCOMPARE(month->item(5, 1)->text(), QStringLiteral("08月31日\n十二\n晚\n早"));
        QCOMPARE(month->item(5, 1)->background().color(), kYellow);
        QVERIFY(month->wordWrap());
        // The weeks share the height (to the pixel a division leaves over).
        QVERIFY(qAbs(month->rowHeight(0) - month->rowHeight(5)) <= 1);
    }

    // February 2026 begins on a Sunday: 立春 on the 4th, 除夕 on the 16th, 春节 on the 17th, 初五 on the
    // 21st; a reminder's lines come after the lunar one.
    void monthPageShowsLunarDays() {
        World world;
        world.Add(QDate(2026, 2, 17), QTime(8, 0), QStringLiteral("拜年"));
        world.window.ShowMe(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        QTableWidget* month = world.Month();
        QCOMPARE(month->item(0, 0)->text(), QStringLiteral("02月01日\n十四"));
        QCOMPARE(month->item(0, 3)->text(), QStringLiteral("02月04日\n立春"));
        QCOMPARE(month->item(2, 1)->text(), QStringLiteral("02月16日 休\n除夕"));
        QCOMPARE(month->item(2, 2)->text(), QStringLiteral("02月17日 休\n春节\n拜年"));
        QCOMPARE(month->item(2, 6)->text(), QStringLiteral("02月21日 休\n初五"));
        QCOMPARE(month->item(3, 3)->text(), QStringLiteral("02月25日\n初九"));
        // Past 2100 the days keep their dates and lose only the lunar line.
        world.window.ShowMe(QDateTime(QDate(2101, 1, 10), QTime(9, 0)));
        QCOMPARE(month->item(0, 6)->text(), QStringLiteral("01月01日"));
    }

    // 春节 2026: off from Sunday 15 to Monday 23 February, the Saturdays 14 and 28 worked; a day entered
    // by hand in a year the program does not have is marked as well.
    void monthPageMarksDaysOffAndMakeUpWorkdays() {
        World world;
        world.window.ShowMe(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        QTableWidget* month = world.Month();
        QCOMPARE(month->item(1, 6)->text(), QStringLiteral("02月14日 班\n廿七"));
        QCOMPARE(month->item(2, 0)->text(), QStringLiteral("02月15日 休\n廿八"));
        QCOMPARE(month->item(3, 1)->text(), QStringLiteral("02月23日 休\n初七"));
        QCOMPARE(month->item(3, 2)->text(), QStringLiteral("02月24日\n初八"));
        QCOMPARE(month->item(3, 6)->text(), QStringLiteral("02月28日 班\n十二"));
        QCOMPARE(month->item(1, 0)->text(), QStringLiteral("02月08日\n廿一")); // an ordinary Sunday
        QVERIFY(SetOfficialDay({QDate(2031, 1, 4), false, QStringLiteral("元旦")}));
        world.window.ShowMe(QDateTime(QDate(2031, 1, 10), QTime(9, 0)));
        QVERIFY(month->item(0, 6)->text().startsWith(QStringLiteral("01月04日 班\n")));
    }

    void deletingOnAnotherDayLeavesTodaysListAlone() {
        World world;
        const QString today = world.Add(kToday, QTime(8, 20), QStringLiteral("今天"));
        const QString other = world.Add(QDate(2009, 3, 20), QTime(8, 20), QStringLiteral("那天"));
        QVERIFY(LoadTodayReminds());
        world.window.ShowMe(QDateTime(QDate(2009, 3, 20), QTime(11, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        bool showEnabled = true;
        const QStringList entries = world.ChooseFromMenu(32, QStringLiteral("删除"), &showEnabled);
        QCOMPARE(entries, QStringList({QStringLiteral("新增提醒"), QStringLiteral("显示/修改"),
                                       QStringLiteral("删除")}));
        QVERIFY(!showEnabled);
        QVERIFY(world.Cell(32).isEmpty());
        QCOMPARE(world.Colour(32), kWhite);
        QCOMPARE(clsRemind().GetByID(other)->Count(), 0);
        QCOMPARE(clsRemind().GetByID(today)->Count(), 1);
        QCOMPARE(gReminds.Count(), 1);
        QVERIFY(gReminds.Contains(RemindKey(today)));
    }

    // Two reminders at the same minute: the one in the chosen cell goes, not the first of that minute.
    void deletingTodayRemovesFromTodaysList() {
        World world;
        const QString first = world.Add(kToday, QTime(8, 20), QStringLiteral("第一"));
        const QString second = world.Add(kToday, QTime(8, 20), QStringLiteral("第二"));
        QVERIFY(LoadTodayReminds());
        world.window.ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QCOMPARE(world.Cell(33), QStringLiteral("08:20 第二"));
        world.ChooseFromMenu(33, QStringLiteral("删除"));
        QVERIFY(world.Cell(33).isEmpty());
        QCOMPARE(world.Cell(32), QStringLiteral("08:20 第一"));
        QVERIFY(!gReminds.Contains(RemindKey(second)));
        QVERIFY(gReminds.Contains(RemindKey(first)));
        QCOMPARE(clsRemind().GetByID(second)->Count(), 0);
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    void failedDeleteSaysSoAndKeepsTheCell() {
        World world;
        const QString id = world.Add(QDate(2009, 3, 20), QTime(8, 20), QStringLiteral("那天"));
        world.window.ShowMe(QDateTime(QDate(2009, 3, 20), QTime(11, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QVERIFY(clsRemind().Del(id)); // gone behind the window's back
        world.ChooseFromMenu(32, QStringLiteral("删除"));
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("没有删除成功")});
        QCOMPARE(world.Cell(32), QStringLiteral("08:20 那天"));
        QCOMPARE(world.Colour(32), kYellow);
    }

    void deletingAnEmptyCellDoesNothing() {
        World world;
        world.window.ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        world.ChooseFromMenu(40, QStringLiteral("删除"));
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    void addingOpensTheEditorAtTheRowsHour() {
        World world;
        world.Add(QDate(2009, 3, 20), QTime(14, 20), QStringLiteral("占用"));
        world.window.ShowMe(QDateTime(QDate(2009, 3, 20), QTime(11, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QTableWidget* day = world.Day();
        // Double-clicking a cell that holds a reminder does nothing.
        world.DoubleClick(56);
        QCOMPARE(day->currentRow(), 56);
        QVERIFY(world.editorOpenedAt.isEmpty());
        // An empty cell of the 14:00 block opens the editor at 14:00 of the grid's day.
        world.DoubleClick(58);
        QCOMPARE(world.editorOpenedAt, QList<QDateTime>{QDateTime(QDate(2009, 3, 20), QTime(14, 0))});
        // "新增提醒" adds at the row's hour whether or not the cell is taken.
        world.ChooseFromMenu(56, QStringLiteral("新增提醒"));
        QCOMPARE(world.editorOpenedAt.size(), 2);
        QCOMPARE(world.editorOpenedAt.last(), QDateTime(QDate(2009, 3, 20), QTime(14, 0)));
        // A reminder stored behind the grid's back shows from the next refill on.
        world.Add(QDate(2009, 3, 20), QTime(14, 30), QStringLiteral("新的"));
        QVERIFY(world.Cell(57).isEmpty());
        QCOMPARE(clsRemind().GetTheseRemind(QDate(2009, 3, 20), PeriodKind::Day)->Count(),
                 2); // Esc wrote nothing
        world.window.LoadData();
        QCOMPARE(world.Cell(57), QStringLiteral("14:30 新的"));
    }

    void aReminderAddedFromTheGridShowsAtOnce_data() {
        QTest::addColumn<QDate>("day");
        QTest::newRow("today, from today's list") << kToday;
        QTest::newRow("another day, from the store") << QDate(2009, 3, 20);
    }
    void aReminderAddedFromTheGridShowsAtOnce() {
        QFETCH(QDate, day);
        World world;
        world.window.ShowMe(QDateTime(day, QTime(11, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        world.saveText = QStringLiteral("lunch");
        world.DoubleClick(49); // an empty cell of the 12:00 block
        QCOMPARE(world.editorOpenedAt, QList<QDateTime>{QDateTime(day, QTime(12, 0))});
        QCOMPARE(world.Cell(48), QStringLiteral("12:00 lunch"));
        QCOMPARE(world.Colour(48), kYellow);
        QCOMPARE(world.Month()->findItems(QStringLiteral("lunch"), Qt::MatchContains).size(), 1);
    }

    // The hour's label sits at the top of its block of four rows, beside the quarter it names.
    void hourLabelsHeadTheirBlock() {
        World world;
        world.window.resize(480, 800);
        world.window.ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        QTableWidget* day = world.Day();
        const QRect block = day->visualRect(day->model()->index(32, 0));
        QVERIFY(block.height() >= 4 * day->rowHeight(32) - 1);
        const QImage picture = day->viewport()->grab(block).toImage();
        const QRgb background = picture.pixel(1, block.height() / 2);
        // The rows of the picture where the label's ink is.
        int first = -1;
        int last = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) != background) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        QVERIFY(first >= 0);
        QVERIFY2(last < day->rowHeight(32) + 1,
                 qPrintable(QStringLiteral("ink down to row %1 of %2").arg(last).arg(block.height())));
    }

    // The month page frames today's cell, and only in the month that holds today.
    void monthFramesToday() {
        World world;
        world.Add(kToday, QTime(8, 0), QStringLiteral("有事"));
        world.window.resize(720, 560);
        world.window.ShowMe(QDateTime());
        QVERIFY(QTest::qWaitForWindowExposed(&world.window));
        world.window.findChild<QTabWidget*>(QStringLiteral("tabDays"))->setCurrentIndex(1);
        QTableWidget* month = world.Month();
        // The 15th of March 2009 is a Sunday in the third week; the 16th lies beside it.
        const auto edges = [month](int row, int column) {
            const QRect cell = month->visualRect(month->model()->index(row, column));
            const QImage picture = month->viewport()->grab(cell).toImage();
            const int w = picture.width();
            const int h = picture.height();
            return QList<QColor>{picture.pixelColor(1, h / 2), picture.pixelColor(w - 2, h / 2),
                                 picture.pixelColor(w / 2, 1), picture.pixelColor(w / 2, h - 2)};
        };
        // 15 March 2009 is the 19th of the second lunar month.
        QCOMPARE(month->item(2, 0)->text(), QStringLiteral("03月15日\n十九\n有事"));
        const QList<QColor> today = edges(2, 0);
        for (const QColor& edge : today) {
            QCOMPARE(edge, today.first());
            QVERIFY(edge != kWhite && edge != kYellow);
        }
        for (const QColor& edge : edges(2, 1))
            QCOMPARE(edge, kWhite);
        QCOMPARE(month->item(2, 0)->data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("今天"));

        world.window.ShowMe(QDateTime(QDate(2009, 4, 15), QTime(9, 0)));
        for (int row = 0; row < month->rowCount(); ++row) {
            for (int column = 0; column < 7; ++column) {
                const QColor colour = month->item(row, column)->background().color();
                for (const QColor& edge : edges(row, column))
                    QCOMPARE(edge, colour);
            }
        }
    }

    // One unreadable row (the stores leave it out) does not keep the day's other reminders from the grid.
    void anUnreadableRowIsLeftOutAndTheRestShown() {
        World world;
        world.Add(QDate(2009, 3, 20), QTime(8, 0), QStringLiteral("坏"));
        QVERIFY(Execute(QStringLiteral("update tRemind set IsShowForm = 'abc'")) == 1);
        world.Add(QDate(2009, 3, 20), QTime(9, 0), QStringLiteral("好"));
        world.window.ShowMe(QDateTime(QDate(2009, 3, 20), QTime(11, 0)));
        QVERIFY(world.Cell(32).isEmpty());
        QVERIFY(world.Cell(36).contains(QStringLiteral("好")));
        QCOMPARE(world.Day()->item(32, 0)->text(), QStringLiteral("08:00"));
    }

    // "日程" opens the grid for today inside the main window; stepping the main window's date refills it.
    void mainWindowOpensAndStepsTheGrid() {
        World world;
        world.Add(QDate(2009, 3, 14), QTime(8, 20), QStringLiteral("昨天"));
        world.Add(kToday, QTime(8, 20), QStringLiteral("今天"));
        QVERIFY(LoadTodayReminds());
        QString error;
        QVERIFY2(EnsureProgramFolder(&error), qPrintable(error));
        frmMain main;
        main.ShowWindow();
        auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        QWidget* calendar = toolbar->widgetForAction(main.findChild<QAction*>(QStringLiteral("Calendar")));
        QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(6, calendar->height() / 2));
        auto* grid = main.findChild<frmDayView*>();
        QVERIFY(grid);
        QCOMPARE(grid->GridDate().date(), kToday);
        auto* day = grid->findChild<QTableWidget*>(QStringLiteral("hgThis"));
        QCOMPARE(day->item(32, 1)->text(), QStringLiteral("08:20 今天"));
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("cmdDayBack")), Qt::LeftButton);
        QCOMPARE(grid->GridDate().date(), QDate(2009, 3, 14));
        QCOMPARE(day->item(32, 1)->text(), QStringLiteral("08:20 昨天"));
        // The grid takes no list commands: "新增" opens the reminder editor on the main window's date.
        QWidget* add = toolbar->widgetForAction(main.findChild<QAction*>(QStringLiteral("New")));
        QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(6, add->height() / 2));
        QCOMPARE(world.editorOpenedAt.size(), 1);
        QCOMPARE(world.editorOpenedAt.first().date(), QDate(2009, 3, 14));
    }

    // However the grid comes up, 08:00 is the first row in view: the toolbar's "日程", a calendar step,
    // "日程" again on the open grid; at once, and still after the posted layout work has run.
    void gridOpensAtEightHoweverItIsOpened() {
        World world;
        QString error;
        QVERIFY2(EnsureProgramFolder(&error), qPrintable(error));
        frmMain main;
        main.ShowWindow();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        QWidget* calendar = toolbar->widgetForAction(main.findChild<QAction*>(QStringLiteral("Calendar")));
        const auto firstRowInView = [&main] {
            auto* grid = main.findChild<frmDayView*>();
            return grid ? grid->findChild<QTableWidget*>(QStringLiteral("hgThis"))->rowAt(0) : -1;
        };
        const auto scrollAway = [&main] {
            auto* day = main.findChild<frmDayView*>()->findChild<QTableWidget*>(QStringLiteral("hgThis"));
            day->scrollToItem(day->item(60, 1), QAbstractItemView::PositionAtTop);
            return day->rowAt(0);
        };

        QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(6, calendar->height() / 2));
        QVERIFY(main.findChild<frmDayView*>()->isVisible());
        QCOMPARE(firstRowInView(), 32);
        QCoreApplication::processEvents();
        QCOMPARE(firstRowInView(), 32);

        QCOMPARE(scrollAway(), 60);
        QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("cmdDayBack")), Qt::LeftButton);
        QCOMPARE(main.findChild<frmDayView*>()->GridDate().date(), kToday.addDays(-1));
        QCOMPARE(firstRowInView(), 32);
        QCoreApplication::processEvents();
        QCOMPARE(firstRowInView(), 32);

        QCOMPARE(scrollAway(), 60);
        QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(6, calendar->height() / 2));
        QCOMPARE(firstRowInView(), 32);
        QCoreApplication::processEvents();
        QCOMPARE(firstRowInView(), 32);
    }

    // A grid opened while the main window is hidden (the tray) starts at 08:00 once the window is shown.
    void gridOpenedBehindAHiddenMainWindowStartsAtEight() {
        World world;
        QString error;
        QVERIFY2(EnsureProgramFolder(&error), qPrintable(error));
        frmMain main;
        main.OpenScheduleGrid(QDateTime());
        auto* grid = main.findChild<frmDayView*>();
        QVERIFY(grid && !grid->isVisible());
        main.ShowWindow();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->findChild<QTableWidget*>(QStringLiteral("hgThis"))->rowAt(0), 32);
    }

    // The start window "日程" (TopShow 2) opens the grid at 08:00 as well.
    void startWindowOpensTheGridAtEight() {
        World world;
        CloseDatabase(); // start-up opens it
        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        world.services.userSettings.values.insert(QStringLiteral("TopShow"), QStringLiteral("2"));
        QVERIFY(RunStartup());
        QVERIFY(host.MainWindow());
        auto* grid = host.MainWindow()->findChild<frmDayView*>();
        QVERIFY(grid && grid->isVisible());
        auto* day = grid->findChild<QTableWidget*>(QStringLiteral("hgThis"));
        QCOMPARE(day->rowAt(0), 32);
        QCoreApplication::processEvents();
        QCOMPARE(day->rowAt(0), 32);
        host.RemoveTrayIcon();
    }

    void isNotAnEditingWindow() {
        World world;
        QVERIFY(!world.window.IsCanEdit());
    }
};

QTEST_MAIN(TestDayView)
#include "test_dayview.moc"
