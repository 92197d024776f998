/*
 * Runs the real main window over a fake clock and a test database to check how the toolbar, the
 * calendar buttons and start-up lead to the My Affairs window and the editors. Drop-down menus and
 * modal editors wait in event loops of their own, so the steps to take inside them are queued as
 * zero timers before the click that opens them. World sets the clock to 31 March 2009 and clears
 * windows and today's reminders at the end. Widgets and actions are found by object name.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "WindowCleanup.h"

#include "app/QtAppHost.h"
#include "app/mdMain.h"
#include "mainwindow/frmMain.h"
#include "reminders/TodayReminds.h"
#include "store/Database.h"
#include "tasks/frmDayRemind.h"
#include "tasks/frmTaskEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {
const QDateTime kNow(QDate(2009, 3, 31), QTime(9, 41, 7));

// The main window's world with a database, so the My Affairs window has something to read.
struct World {
    // The guard is declared after the fake it installs and is therefore destroyed before it.
    TestServices services;
    FakeFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};

    World() {
        services.clock.now = kNow;
        if (!services.OpenDatabase())
            qFatal("no database");
    }
    // This body runs while the fakes are still installed, so windows that are left over can use
    // them as they close. The list of today's reminders is shared between tests and has to be
    // emptied by hand.
    ~World() {
        DeleteTopLevelWindows();
        ClearTodayReminds();
    }
};

// Gives null when the toolbar or the action is missing, or when the action has no widget on that
// toolbar.
QWidget* ToolButton(frmMain& window, const char* key) {
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("tbrThis"));
    QAction* action = window.findChild<QAction*>(QString::fromLatin1(key));
    return toolbar && action ? toolbar->widgetForAction(action) : nullptr;
}

// Null means that My Affairs is not open in this main window; the tests use it to check exactly
// that.
frmDayRemind* Affairs(frmMain& window) {
    return window.findChild<frmDayRemind*>();
}

// The texts of one column of a list.
QStringList Column(const QTreeWidget* list, int column) {
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

// Opens the drop-down of "新增" with a click on its arrow, clicks the entry `key` and runs `drive` on the
// modal editor it opens. False when no editor opened.
bool AddFromTheToolbar(frmMain& window, const char* key, const std::function<void(QDialog*)>& drive) {
    auto* button = qobject_cast<QToolButton*>(ToolButton(window, "New"));
    bool driven = false;
    // The order is: the arrow click opens the menu, this timer fires while the menu waits, it
    // queues a second timer and clicks the entry, and the second timer fires once the editor is
    // waiting. Both timers capture locals by reference, which holds only because the arrow click
    // does not return before they have run.
    QTimer::singleShot(0, &window, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* entry = window.findChild<QAction*>(QString::fromLatin1(key));
        // Queued before the entry is clicked, because that click may not return until the editor
        // has closed.
        QTimer::singleShot(0, &window, [&] {
            auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            driven = true;
            drive(editor);
            // An editor left open by `drive` would keep its modal loop running and the test would
            // hang.
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    // Four pixels in from the right edge, at half height, lies on the arrow. Further left the
    // click would trigger the button's own action and open no menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    return driven;
}

// Types into the editor's box `box` and clicks its "确定".
void TypeAndConfirm(QDialog* editor, const char* box, const QString& text) {
    // Looked up as a plain QWidget because the callers name boxes in different editors, whose
    // types need not be the same.
    QWidget* input = editor->findChild<QWidget*>(QString::fromLatin1(box));
    input->setFocus();
    QTest::keyClicks(input, text);
    QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton, {}, QPoint(5, 5));
}
} // namespace

class TestAffairsWiring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void currentOpensMyAffairsForThePickersDayAndNavigationFollows() {
        World world;
        frmMain window;
        window.ShowWindow();
        // Showing the main window alone does not open My Affairs, so the window found later comes
        // from the toolbar click.
        QVERIFY(!Affairs(window));
        auto* picker = window.findChild<QDateEdit*>(QStringLiteral("dtpDate"));
        // Moves the picker to 30 March while the clock stays on the 31st. The Day() check below
        // can then tell the picker's day from today.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdDayBack")), Qt::LeftButton);
        QCOMPARE(picker->date(), QDate(2009, 3, 30));

        QWidget* show = ToolButton(window, "Show");
        QVERIFY(show);
        QTest::mouseClick(show, Qt::LeftButton);
        frmDayRemind* affairs = Affairs(window);
        QVERIFY(affairs);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(window.ActiveChild(), static_cast<IChildWindow*>(affairs));
        QCOMPARE(affairs->Day(), QDate(2009, 3, 30));
        QCOMPARE(affairs->windowTitle(), QStringLiteral("我的事务"));

        // A step of the calendar shows the window for the new day.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdDayBack")), Qt::LeftButton);
        QCOMPARE(affairs->Day(), QDate(2009, 3, 29));
        // "当前" again brings back the same window, not a second one.
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(window.findChildren<frmDayRemind*>().size(), 1);
    }

    void newTaskOpensTheTaskEditorOnTodayAsAYearTask() {
        World world;
        frmMain window;
        window.ShowWindow();
        auto* button = qobject_cast<QToolButton*>(ToolButton(window, "New"));
        // In this popup mode the arrow is a separate part of the button, so the click position
        // further down decides what happens.
        QVERIFY(button && button->popupMode() == QToolButton::MenuButtonPopup);
        bool seen = false;
        // The drop-down opens its menu and waits; the entry "任务" then opens the modal editor.
        QTimer::singleShot(0, &window, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A failure inside the lambda leaves only the lambda. `seen` then stays false and the
            // check after the click fails the test.
            QVERIFY(menu);
            QAction* task = window.findChild<QAction*>(QStringLiteral("NewTask"));
            QTimer::singleShot(0, &window, [&] {
                auto* editor = qobject_cast<frmTaskEdit*>(QApplication::activeModalWidget());
                QVERIFY(editor);
                seen = true;
                // The picker has not been moved here, and the editor starts on the clock's day, 31
                // March.
                QCOMPARE(editor->findChild<QDateEdit*>(QStringLiteral("dtpDate"))->date(), kNow.date());
                QCOMPARE(editor->findChild<QComboBox*>(QStringLiteral("cboKind"))->currentText(),
                         QStringLiteral("年任务"));
                QCOMPARE(editor->findChild<QComboBox*>(QStringLiteral("cboValue"))->currentText(),
                         QStringLiteral("3 普通事务"));
                QCOMPARE(editor->findChild<QComboBox*>(QStringLiteral("cboPrament"))->currentText(),
                         QString());
                // Escape closes the editor without saving and ends its modal loop; the last check
                // confirms that no modal window is left.
                QTest::keyClick(editor->findChild<QLineEdit*>(QStringLiteral("txtName")), Qt::Key_Escape);
            });
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(task).center());
        });
        // The arrow part of the button, on its right.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
        QVERIFY(seen);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // With My Affairs and the schedule grid open, what "新增" adds from its drop-down shows in both as soon
    // as its editor closes.
    void addedFromTheToolbarIsListedAtOnce_data() {
        // The column is where the typed text appears: 0 in the year task list, 3 in the reminder
        // list. Only the reminder is expected in the schedule grid as well.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("inGrid");
        QTest::newRow("a task") << "NewTask"
                                << "txtName"
                                << "lvwTask" << 0 << false;
        QTest::newRow("a reminder") << "Newremind"
                                    << "txtText"
                                    << "lvwThis" << 3 << true;
    }
    void addedFromTheToolbarIsListedAtOnce() {
        QFETCH(QString, entry);
        QFETCH(QString, box);
        QFETCH(QString, list);
        QFETCH(int, column);
        QFETCH(bool, inGrid);
        World world;
        frmMain window;
        window.ShowWindow();
        // The schedule grid is opened first and My Affairs second, so the grid is behind and must
        // be refreshed although it is not the active window.
        QTest::mouseClick(ToolButton(window, "Calendar"), Qt::LeftButton);
        QTest::mouseClick(ToolButton(window, "Show"), Qt::LeftButton);
        frmDayRemind* affairs = Affairs(window);
        QVERIFY(affairs);
        auto* listed = affairs->findChild<QTreeWidget*>(list);
        // Starts empty, so the single row expected later can only be the new one.
        QCOMPARE(listed->topLevelItemCount(), 0);

        const QString text = QStringLiteral("plan the trip");
        // The temporary byte arrays made by toLatin1 live until the end of their full expressions,
        // which lasts as long as the calls that use the pointers.
        QVERIFY(AddFromTheToolbar(window, entry.toLatin1().constData(), [&](QDialog* editor) {
            TypeAndConfirm(editor, box.toLatin1().constData(), text);
        }));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(world.services.messageBox.shown.isEmpty());
        QCOMPARE(Column(listed, column), QStringList{text});
        // The grid's day page, behind My Affairs, shows a reminder of today at its quarter.
        auto* grid = window.findChild<QTableWidget*>(QStringLiteral("hgThis"));
        QVERIFY(grid);
        // Matches on "contains", so a cell may hold more than the text. The expected number of
        // cells is 1 for the reminder and 0 for the task.
        QCOMPARE(grid->findItems(text, Qt::MatchContains).size(), inGrid ? 1 : 0);
    }

    void startWindowOneAndThreeOpenMyAffairs_data() {
        QTest::addColumn<QString>("topShow");
        QTest::addColumn<bool>("opened");
        // The "0" row is the counter-check: start-up must then leave My Affairs closed.
        QTest::newRow("0 none") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("3") << "3" << true;
    }
    void startWindowOneAndThreeOpenMyAffairs() {
        QFETCH(QString, topShow);
        QFETCH(bool, opened);
        World world;
        CloseDatabase(); // start-up opens it
        QtAppHost host;
        // Declared after World, so the host is taken out again before World's destructor runs.
        ServiceGuard<IAppHost> hostGuard(&host);
        // Has to be set before RunStartup, which acts on it.
        world.services.userSettings.values.insert(QStringLiteral("TopShow"), topShow);
        QVERIFY(RunStartup());
        frmMain* window = host.MainWindow();
        QVERIFY(window);
        frmDayRemind* affairs = Affairs(*window);
        QCOMPARE(affairs != nullptr, opened);
        if (affairs)
            QCOMPARE(affairs->Day(), kNow.date());
        host.RemoveTrayIcon();
    }
};

QTEST_MAIN(TestAffairsWiring)
#include "test_affairs_wiring.moc"
