/*
 * Drives the main window with real mouse and key events and checks what it shows, what it writes
 * to disk and what it asks of its child windows and services. A test first makes a World, which
 * installs the fake services, fixes the clock and empties the global note list. It then sets up
 * notes, settings or files, and builds a frmMain after that, because the window reads them while
 * it is being constructed. Fake children stand in for the document windows and record their calls
 * in order. Tests about quitting, restoring or the tray put a real QtAppHost in place of the fake
 * one and compare the note file before and after.
 */
#include "Contrast.h"
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "FileFilters.h"
#include "Version.h"
#include "WindowCleanup.h"

#include "app/QtAppHost.h"
#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "mainwindow/MainFrameLogic.h"
#include "mainwindow/Notes.h"
#include "mainwindow/ToDoList.h"
#include "mainwindow/frmMain.h"
#include "memo/frmMemo.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDoSystem.h"
#include "store/IniFile.h"
#include "widgets/QtFileDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A child window that records what the main window asks of it; with a list name, it holds that list.
class FakeChild final : public QWidget, public IChildWindow {
public:
    // The one row gives mouse clicks something to land on, and the layout stretches the list over
    // the child so that the row is really visible.
    FakeChild(const QString& name, bool canEdit, const QString& listName = QString()) : canEdit_(canEdit) {
        setObjectName(name);
        if (!listName.isEmpty()) {
            auto* list = new QTreeWidget(this);
            list->setObjectName(listName);
            new QTreeWidgetItem(list, {QStringLiteral("一行")});
            (new QVBoxLayout(this))->addWidget(list);
        }
    }
    // Calls are kept in the order they arrive, so a comparison checks order and number as well as
    // kind. IsCanEdit is a query and leaves no entry. Tests that look only at later calls clear
    // the list after AddChild.
    QStringList calls;
    QList<QDateTime> shownFor;
    void ShowMe(const QDateTime& date) override {
        calls.append(QStringLiteral("ShowMe"));
        shownFor.append(date);
    }
    bool IsCanEdit() const override { return canEdit_; }
    void AddNew() override { calls.append(QStringLiteral("AddNew")); }
    void Edit() override { calls.append(QStringLiteral("Edit")); }
    void Delete() override { calls.append(QStringLiteral("Delete")); }
    void LoadData() override { calls.append(QStringLiteral("LoadData")); }

private:
    bool canEdit_;
};

// The fixed surroundings of one test. Declare it before the window: locals are destroyed in
// reverse order, so a window on the stack goes first, while the services it uses still exist.
struct World {
    TestServices services;
    FakeFileDialog fileDialog;
    // Declared after fileDialog because it holds that object's address. Members are destroyed in
    // reverse order, so the guard is gone before the dialog it points to.
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};

    World() {
        // The seconds are not zero on purpose: a test that expects 09:41:07 after a date step
        // proves that the time of day was carried over and not reset.
        services.clock.now = QDateTime(QDate(2009, 3, 31), QTime(9, 41, 7));
        QString error;
        // A QVERIFY here would merely return from the constructor and let the test run on without
        // its folder, so the whole run is ended instead.
        if (!EnsureProgramFolder(&error))
            qFatal("no program folder: %s", qPrintable(error));
        // gNotes is a global shared by the tests in this process. It is cleared here and again in
        // the destructor, so entries do not pass from one test to the next.
        gNotes.Clear();
    }
    // The body of a destructor runs before the members are destroyed, so windows a test left on
    // the heap are deleted while the fake services are still there for their closing code.
    ~World() {
        DeleteTopLevelWindows();
        gNotes.Clear();
    }
};

// A missing file and an empty one both give an empty array. Tests that must tell them apart ask
// QFile::exists as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating first keeps the tail of a longer old file from surviving. A partial write counts as
// failure, because the byte count must match.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Finds the action by its object name and clicks the button the toolbar made for it, so a disabled
// or missing button shows up as it would for a user. A QVERIFY2 that fails here marks the test as
// failed but returns from this helper alone; the caller carries on with its next statement.
void Click(frmMain& window, const QString& key) {
    auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("tbrThis"));
    QAction* action = window.findChild<QAction*>(key);
    QVERIFY2(action, qPrintable(key));
    QWidget* button = toolbar->widgetForAction(action);
    QVERIFY2(button, qPrintable(key));
    // The left part of the button: "新增" keeps its drop-down arrow on the right.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// With no position given, QTest clicks the middle of the button. That suits plain push buttons,
// which have no drop-down part as "新增" does.
void ClickButton(QWidget& window, const QString& name) {
    auto* button = window.findChild<QPushButton*>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

ToDoList* ToDo(frmMain& window) {
    return window.findChild<ToDoList*>(QStringLiteral("lvwToDo"));
}

// Empty rows are included as empty strings. A list padded to nine rows therefore gives nine
// entries, which is why most callers compare just the front part with mid().
QStringList Rows(ToDoList* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0));
    return rows;
}

// Replaces the notes in memory and leaves the note file alone. Two captions give the keys k1 and
// k2. Call it before building the window, or follow it with a reload, since rows already on screen
// do not change by themselves.
void SetNotes(const QStringList& captions) {
    gNotes.Clear();
    for (qsizetype i = 0; i < captions.size(); ++i)
        gNotes.Add(QStringLiteral("k%1").arg(i + 1), captions[i], false, QStringLiteral("k%1").arg(i + 1));
}

// The note file as lines, CR LF ends removed.
QStringList NoteLines() {
    // Whatever DecodeNotes reports through this flag is ignored here; callers judge the file by
    // its lines. With no note file, the decoder is handed an empty array.
    bool whole = false;
    return DecodeNotes(ReadAll(NoteFilePath()), &whole);
}

// The colour a row's text is a shade of: "red", "blue", "black" or another.
QString Hue(const QColor& colour) {
    // Black is tested first because it has no hue and zero saturation, so neither of the later
    // tests would recognise it. Full saturation lets brightness vary: #c00000 counts as red just
    // as #ff0000 does, while a pale #ff8080 does not.
    const QColor hsv = colour.toHsv();
    if (hsv.value() == 0)
        return QStringLiteral("black");
    if (hsv.saturation() == 255 && hsv.hue() == 0)
        return QStringLiteral("red");
    if (hsv.saturation() == 255 && hsv.hue() == 240)
        return QStringLiteral("blue");
    // Any other colour comes back as its #rrggbb name, so a failed comparison prints the colour
    // that was found.
    return colour.name();
}

// Selects by a real click, which also gives the list the focus. Use it on a row that is not
// selected yet: a click on a selected row opens its editor instead.
void SelectRow(ToDoList* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    // Scrolling comes first, because the rectangle of a row outside the view lies outside the
    // viewport and the click would miss it.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QCOMPARE(list->selectedItems(), (QList<QTreeWidgetItem*>{item}));
}

// The files a file dialog's list shows as choosable (enabled, not a folder), sorted by name.
QStringList ListedFiles(const QListView* view) {
    QStringList names;
    const QAbstractItemModel* model = view->model();
    // The model holds the file system as a tree, so rows are counted under the folder on display
    // and not under the model's top.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        const QFileInfo file(index.data(QFileSystemModel::FilePathRole).toString());
        // A file system model can show files that fail the name filter greyed out instead of
        // leaving them out, so being in the list is not enough: the entry must be enabled too.
        if (model->flags(index).testFlag(Qt::ItemIsEnabled) && file.isFile())
            names.append(file.fileName());
    }
    // Ignoring case puts "E.GIF" after "d.bmp"; a plain sort would put the capital letter first.
    names.sort(Qt::CaseInsensitive);
    return names;
}
} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row and builds its own World each time.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the tests, and a failure here stops the rest from running. The
    // button type has to be registered before a window is built.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void loadingFillsEveryPart() {
        World world;
        frmMain window;
        window.ShowWindow();
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillon ") + QStringLiteral(QUILLON_VERSION));
        QVERIFY(window.isMaximized());
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("txtHelp"))->toPlainText(), MainHelpText());
        auto* picker = window.findChild<QDateEdit*>(QStringLiteral("dtpDate"));
        QCOMPARE(picker->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(picker->text(), QStringLiteral("2009-03-31"));
        // The picker shows a day, but the window keeps a full moment, so the comparison includes
        // 09:41:07.
        QCOMPARE(window.CurrentDate(), world.services.clock.now);
        // Building the window makes it the one MainFrame() returns. The cast matters: the
        // interface is a base class, and its address inside the object need not equal that of the
        // window.
        QCOMPARE(&MainFrame(), static_cast<IMainFrame*>(&window));

        // The toolbar, left to right, with its separators; Exit alone has no picture.
        QStringList keys;
        // The actions come in display order, so the one list checks names, texts, order and the
        // places of the separators together.
        for (QAction* action : window.findChild<QToolBar*>(QStringLiteral("tbrThis"))->actions()) {
            keys.append(action->isSeparator() ? QStringLiteral("|")
                                              : action->objectName() + QLatin1Char('=') + action->text());
            // Compares two truth values, so it fails both when Exit has a picture and when another
            // button lacks one.
            if (!action->isSeparator())
                QCOMPARE(action->icon().isNull(), action->objectName() == QLatin1String("Exit"));
        }
        QCOMPARE(keys, (QStringList{"New=新增", "Update=修改", "Del=删除", "Refresh=刷新", "|", "Show=当前",
                                    "Calendar=日程", "Networking=联系人", "|", "Setup=设置", "|",
                                    "About=关于", "Close=隐藏", "Exit=退出"}));
        // Object name and text are joined without a separator, so "NewTask" and "任务" are expected
        // as one string.
        QMenu* menu = window.findChild<QAction*>(QStringLiteral("New"))->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->objectName() + menu->actions()[0]->text(),
                 QStringLiteral("NewTask任务"));
        QCOMPARE(menu->actions()[1]->objectName() + menu->actions()[1]->text(),
                 QStringLiteral("Newremind提醒"));

        // The help picture is our own, put into the program folder on first use.
        QVERIFY(QFile::exists(HelpPicturePath()));
        QVERIFY(!window.findChild<QLabel*>(QStringLiteral("imgTitle"))->pixmap().isNull());
        // Nine empty rows from an empty note list, and the column as wide as the list.
        QCOMPARE(Rows(ToDo(window)), QStringList(9, QString()));
        // Ten pixels of slack allow for frame and rounding differences between styles.
        QVERIFY(ToDo(window)->columnWidth(0) > ToDo(window)->viewport()->width() - 10);
        // The memo stays shut with nothing stored.
        QVERIFY(!frmMemo::Instance());
    }

    // The picked day's lunar date under the picker, following every change of the day; none after 2100.
    void lunarDateUnderThePicker() {
        World world;
        // A lunar new year's day is chosen because one step back then changes day, month and year
        // at once: 丙午年正月初一 becomes 乙巳年腊月廿九.
        world.services.clock.now = QDateTime(QDate(2026, 2, 17), QTime(9, 0));
        frmMain window;
        window.ShowWindow();
        auto* lunar = window.findChild<QLabel*>(QStringLiteral("lblLunar"));
        QVERIFY(lunar);
        QCOMPARE(lunar->text(), QStringLiteral("农历丙午年正月初一"));
        ClickButton(window, QStringLiteral("cmdDayBack"));
        QCOMPARE(lunar->text(), QStringLiteral("农历乙巳年腊月廿九"));
        // Moving the clock and pressing Today jumps to the last day that still has a lunar date.
        // One step further, 1 January 2101, must leave the label empty and not showing the old
        // text.
        world.services.clock.now = QDateTime(QDate(2100, 12, 31), QTime(9, 0));
        ClickButton(window, QStringLiteral("cmdToday"));
        QCOMPARE(lunar->text(), QStringLiteral("农历庚申年腊月初一"));
        ClickButton(window, QStringLiteral("cmdDayForward"));
        QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("dtpDate"))->date(), QDate(2101, 1, 1));
        QCOMPARE(lunar->text(), QString());
    }

    // The rows sit on the edges of the calendar. A month step keeps the day where it can and
    // otherwise takes the month's last day: 31 March goes to 30 April, to 28 February, or to 29
    // February in 2008. Week and day steps count days across month and year ends, so 3 January
    // 2009 less seven days is 27 December 2008.
    void stepButtonsAndTooltips_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QDate>("to");
        QTest::newRow(">> from 31 March") << QDate(2009, 3, 31) << "cmdMonthForward"
                                          << "下月" << QDate(2009, 4, 30);
        QTest::newRow("<< from 31 March") << QDate(2009, 3, 31) << "cmdMonthBack"
                                          << "上月" << QDate(2009, 2, 28);
        QTest::newRow("<< from 31 March, leap year") << QDate(2008, 3, 31) << "cmdMonthBack"
                                                     << "上月" << QDate(2008, 2, 29);
        QTest::newRow("上周 from 3 January") << QDate(2009, 1, 3) << "cmdWeekBack"
                                             << "上周" << QDate(2008, 12, 27);
        QTest::newRow("下周") << QDate(2009, 12, 28) << "cmdWeekForward"
                              << "下周" << QDate(2010, 1, 4);
        QTest::newRow("前一天") << QDate(2009, 3, 1) << "cmdDayBack"
                                << "前一天" << QDate(2009, 2, 28);
        QTest::newRow("后一天") << QDate(2009, 12, 31) << "cmdDayForward"
                                << "后一天" << QDate(2010, 1, 1);
    }
    void stepButtonsAndTooltips() {
        QFETCH(QDate, from);
        QFETCH(QString, button);
        QFETCH(QString, tip);
        QFETCH(QDate, to);
        World world;
        // Set before the window is built, since the window takes its starting date from the clock
        // at that point.
        world.services.clock.now = QDateTime(from, QTime(9, 41, 7));
        frmMain window;
        window.ShowWindow();
        auto* affairs = new FakeChild(QStringLiteral("FRMDAYREMIND"), true);
        window.AddChild(affairs);
        // The tip is checked on the same button that is then clicked, so texts swapped between two
        // buttons fail their rows.
        QCOMPARE(window.findChild<QPushButton*>(button)->toolTip(), tip);
        ClickButton(window, button);
        QCOMPARE(window.findChild<QDateEdit*>(QStringLiteral("dtpDate"))->date(), to);
        // The date step moves the day and leaves the time of day as it was when the window was
        // built.
        QCOMPARE(window.CurrentDate(), QDateTime(to, QTime(9, 41, 7)));
        // The active My Affairs window (its name in any case) is shown again for the new date.
        QCOMPARE(affairs->calls, QStringList{"ShowMe"});
        QCOMPARE(affairs->shownFor, QList<QDateTime>{QDateTime(to, QTime(9, 41, 7))});
    }

    // Differs from the step buttons, which keep the old time of day: here the time must come from
    // the clock too. The window is first moved a month on, and the clock then set to 2 April
    // 17:05:09, so neither the old date nor the old 09:41:07 can pass.
    void todayTakesThePresentMoment() {
        World world;
        frmMain window;
        window.ShowWindow();
        ClickButton(window, QStringLiteral("cmdMonthForward"));
        world.services.clock.now = QDateTime(QDate(2009, 4, 2), QTime(17, 5, 9));
        ClickButton(window, QStringLiteral("cmdToday"));
        QCOMPARE(window.CurrentDate(), world.services.clock.now);
    }

    // Whether a child follows the date depends on which window it is and not on whether it can
    // edit: the grid cannot edit and is shown again, while the contact list can edit and is left
    // alone.
    void refreshChildReachesOnlyTheDatedChildren_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("reshown");
        QTest::newRow("My Affairs") << "frmDayRemind" << true << true;
        QTest::newRow("schedule grid") << "frmDayView" << false << true;
        QTest::newRow("contact list") << "frmNetworkingList" << true << false;
    }
    void refreshChildReachesOnlyTheDatedChildren() {
        QFETCH(QString, name);
        QFETCH(bool, canEdit);
        QFETCH(bool, reshown);
        World world;
        frmMain window;
        window.ShowWindow();
        auto* child = new FakeChild(name, canEdit);
        window.AddChild(child);
        // A date the user changes in the picker itself.
        auto* picker = window.findChild<QDateEdit*>(QStringLiteral("dtpDate"));
        picker->setFocus();
        // An arrow key steps the section that is selected. With the day selected, Key_Down turns
        // 31 March into 30 March.
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(picker->date(), QDate(2009, 3, 30));
        // Exactly one ShowMe per change of date is expected, whether the change came from the
        // picker or from a button. Since the buttons change the picker as well, a second
        // notification would show up in the next comparison.
        QCOMPARE(child->calls, reshown ? QStringList{"ShowMe"} : QStringList());
        ClickButton(window, QStringLiteral("cmdDayBack"));
        QCOMPARE(picker->date(), QDate(2009, 3, 29));
        QCOMPARE(child->calls, reshown ? (QStringList{"ShowMe", "ShowMe"}) : QStringList());
        if (reshown)
            QCOMPARE(child->shownFor.last(), QDateTime(QDate(2009, 3, 29), QTime(9, 41, 7)));
    }

    // The expected calls follow the order of the clicks in the test: New, Update, Del, Refresh. A
    // button that must not reach the child simply leaves a gap, so "frmOther" has no "Edit"
    // between "AddNew" and "Delete". For the schedule grid, the single "LoadData" is the total
    // over the four clicks.
    void toolbarRouting_data() {
        QTest::addColumn<QString>("child"); // empty: no child
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("no child") << QString() << false << QStringList();
        QTest::newRow("My Affairs") << "frmDayRemind" << true
                                    << QStringList{"AddNew", "Edit", "Delete", "LoadData"};
        QTest::newRow("contact list")
            << "frmNetworkingList" << true << QStringList{"AddNew", "Edit", "Delete", "LoadData"};
        // The grid adds nothing itself: the reminder editor does, and the grid shows what it added.
        QTest::newRow("schedule grid") << "frmDayView" << false << QStringList{"LoadData"};
        // Editing is offered only by the two windows with something to edit.
        QTest::newRow("another editable window")
            << "frmOther" << true << QStringList{"AddNew", "Delete", "LoadData"};
    }
    void toolbarRouting() {
        QFETCH(QString, child);
        QFETCH(bool, canEdit);
        QFETCH(QStringList, calls);
        World world;
        frmMain window;
        window.ShowWindow();
        FakeChild* fake = nullptr;
        if (!child.isEmpty()) {
            fake = new FakeChild(child, canEdit);
            window.AddChild(fake);
            // Drops whatever adding the child caused, so that the comparison covers the toolbar
            // clicks alone.
            fake->calls.clear();
        }
        // With no child, fake is null, and a null pointer stays null through the cast; the same
        // line therefore checks that no child is active.
        QCOMPARE(window.ActiveChild(), static_cast<IChildWindow*>(fake));
        // Where the child does not add for itself, "新增" opens the modal reminder editor: leave it with Esc.
        QList<QDate> editors; // the day each opened editor starts on
        // The editor is modal, so the click on "新增" does not return until the editor closes. A
        // repeating timer still fires inside the editor's own event loop and closes it from there;
        // without it the test would hang.
        QTimer leaveEditor;
        leaveEditor.setInterval(10);
        connect(&leaveEditor, &QTimer::timeout, &window, [&editors] {
            if (auto* editor = qobject_cast<frmAdd*>(QApplication::activeModalWidget())) {
                // The day is read before Escape is sent, while the editor still exists.
                editors.append(editor->findChild<QDateEdit*>(QStringLiteral("dtpDate"))->date());
                QTest::keyClick(editor, Qt::Key_Escape);
            }
        });
        leaveEditor.start();
        // The loop keeps this order because the expected calls are compared as a sequence.
        for (const QString key : {"New", "Update", "Del", "Refresh"})
            Click(window, key);
        leaveEditor.stop();
        // One entry means that the editor opened exactly once and on the window's current day.
        // That is expected with no child and with the grid; a child that adds for itself must
        // leave the list empty.
        QCOMPARE(editors, fake && canEdit ? QList<QDate>() : QList<QDate>{window.CurrentDate().date()});
        if (fake)
            QCOMPARE(fake->calls, calls);
        // Nothing else happened to the frame: the window is still there and shown.
        QVERIFY(window.isVisible());
    }

    void toolTipsShowTheKeys() {
        World world;
        frmMain window;
        window.ShowWindow();
        // The "New" button carries both keys in its tip, because it stands for two menu entries.
        // The remaining tips name the action and its own keys.
        const QHash<QString, QString> tips = {
            {"Newremind", "新增提醒 (Ctrl+N)"},
            {"NewTask", "新增任务 (Ctrl+Shift+N)"},
            {"New", "新增：新增提醒 (Ctrl+N)，新增任务 (Ctrl+Shift+N)"},
            {"Update", "修改 (Ctrl+E, Enter)"},
            {"Del", "删除 (Del)"},
            {"Refresh", "刷新 (F5)"},
            {"Setup", "设置 (Ctrl+,)"},
            {"Exit", "退出 (Ctrl+Q)"},
        };
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("tbrThis"));
        for (auto it = tips.cbegin(); it != tips.cend(); ++it) {
            QAction* action = window.findChild<QAction*>(it.key());
            QVERIFY2(action, qPrintable(it.key()));
            QCOMPARE(action->toolTip(), it.value());
            // What the pointer shows: the button's tip, or the menu entry's.
            if (QWidget* button = toolbar->widgetForAction(action))
                QCOMPARE(button->toolTip(), it.value());
        }
        QVERIFY(window.findChild<QMenu*>(QStringLiteral("mnuNew"))->toolTipsVisible());
    }

    // Ctrl+N and Ctrl+Shift+N open the editors from anywhere in the window, the to-do list too.
    void keysOpenTheEditors_data() {
        // Key and modifiers travel through the table as plain ints and are turned back into Qt's
        // types where the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("editor");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << "frmAdd";
        QTest::newRow("Ctrl+Shift+N")
            << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier) << "frmTaskEdit";
    }
    void keysOpenTheEditors() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, editor);
        World world;
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        // Qt matches window shortcuts against the active window, so the key would do nothing if it
        // were sent before activation had finished.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* affairs = new FakeChild(QStringLiteral("frmDayRemind"), true, QStringLiteral("lvwThis"));
        window.AddChild(affairs);
        affairs->calls.clear();
        // The focus is put into the to-do list deliberately, to show that the keys work even where
        // another widget could take them first.
        ToDo(window)->setFocus();
        QStringList opened;
        // Queued before the key is sent, because the key press opens a modal editor and does not
        // return until it closes. The timer fires inside the editor's event loop, notes its name
        // and leaves it with Escape. With no editor open it does nothing, and the comparison below
        // fails on the empty list.
        QTimer::singleShot(0, &window, [&opened] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened.append(modal->objectName());
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(opened, QStringList{editor});
        // The open My Affairs window shows whatever the editor added.
        QCOMPARE(affairs->calls, QStringList{"LoadData"});
    }

    // On a list of the active child window: Ctrl+E and Enter edit, Delete deletes, F5 refreshes.
    void keysActOnTheChildsList_data() {
        // The rows tie a key to the list that has the focus as well as to the child. Enter edits
        // in "lvwThis" and "lvwPerson" but not in "tvwSubjection", so the decision cannot rest on
        // the child's name alone.
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("calls");
        const QString affairs = QStringLiteral("frmDayRemind");
        const QString reminds = QStringLiteral("lvwThis");
        QTest::newRow("Ctrl+E") << affairs << reminds << int(Qt::Key_E) << int(Qt::ControlModifier)
                                << QStringList{"Edit"};
        QTest::newRow("Enter") << affairs << reminds << int(Qt::Key_Return) << int(Qt::NoModifier)
                               << QStringList{"Edit"};
        // The keypad's Enter has a key code of its own and arrives with the keypad modifier, so a
        // binding for Return alone would miss it.
        QTest::newRow("keypad Enter")
            << affairs << reminds << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringList{"Edit"};
        QTest::newRow("Delete") << affairs << reminds << int(Qt::Key_Delete) << int(Qt::NoModifier)
                                << QStringList{"Delete"};
        QTest::newRow("F5") << affairs << reminds << int(Qt::Key_F5) << int(Qt::NoModifier)
                            << QStringList{"LoadData"};
        QTest::newRow("Enter on a contact")
            << "frmNetworkingList"
            << "lvwPerson" << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringList{"Edit"};
        // In the contact groups Enter chooses the group, as a click does: no edit.
        QTest::newRow("Enter on a group")
            << "frmNetworkingList"
            << "tvwSubjection" << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringList();
        // Ctrl+E does not depend on which of the child's lists has the focus, so it still edits
        // here, where Enter does not.
        QTest::newRow("Ctrl+E on a group")
            << "frmNetworkingList"
            << "tvwSubjection" << int(Qt::Key_E) << int(Qt::ControlModifier) << QStringList{"Edit"};
    }
    void keysActOnTheChildsList() {
        QFETCH(QString, child);
        QFETCH(QString, listName);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, calls);
        World world;
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* fake = new FakeChild(child, true, listName);
        window.AddChild(fake);
        fake->calls.clear();
        auto* list = fake->findChild<QTreeWidget*>(listName);
        // The click selects the row and moves the focus into the list. The focus is checked before
        // the key is sent, so that a failure points to the setup and not to the key handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QTest::keyClick(list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(fake->calls, calls);
    }

    // Enter and Delete keep their own meaning in the to-do list; F5 and Ctrl+E reach the child from there
    // too.
    void keysInTheToDoList() {
        World world;
        SetNotes({"一", "二"});
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* affairs = new FakeChild(QStringLiteral("frmDayRemind"), true, QStringLiteral("lvwThis"));
        window.AddChild(affairs);
        affairs->calls.clear();
        ToDoList* list = ToDo(window);
        // Leaves the focus in the to-do list while the child stays the active document window,
        // which is the case where one key could mean two things.
        SelectRow(list, 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QTest::keyClick(list, Qt::Key_Delete);
        // Delete empties row 0 and keeps it in place, so "二" stays at index 1 and does not move
        // up.
        QCOMPARE(Rows(list).mid(0, 2), (QStringList{"", "二"}));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->selectedItems().first(), list->topLevelItem(1));
        // Looked at before F5 and Ctrl+E are sent, as those two are meant to reach the child.
        QVERIFY(affairs->calls.isEmpty());
        QTest::keyClick(list, Qt::Key_F5);
        QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(affairs->calls, (QStringList{"LoadData", "Edit"}));
    }

    void ctrlCommaOpensTheSettings() {
        World world;
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ToDo(window)->setFocus();
        // Unlike the editors, the settings window does not hold up the key press, so no timer is
        // needed to leave it; it is looked for afterwards.
        QTest::keyClick(ToDo(window), Qt::Key_Comma, Qt::ControlModifier);
        QWidget* setup = nullptr;
        // The settings window is a top-level window and not a child of the frame, so findChild on
        // the frame is not used. Visibility is required too, since a hidden window of that name
        // would prove nothing.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("frmSetup") && top->isVisible())
                setup = top;
        }
        QVERIFY(setup);
        setup->close();
    }

    void ctrlQQuits() {
        World world;
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Shows that loading the window asks nothing of the host, so the calls compared below come
        // from the key.
        QVERIFY(world.services.host.calls.isEmpty());
        QTest::keyClick(ToDo(window), Qt::Key_Q, Qt::ControlModifier);
        // The host is a fake that just records, so the test process survives ExitProcess. The
        // order matters: windows are closed before the process ends, and closing is when the main
        // window saves its list.
        QCOMPARE(world.services.host.calls,
                 (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
    }

    void todoListFillsAndColours_data() {
        // The row count is the larger of nine and the number of entries: four entries still give
        // nine rows, twelve give twelve. Ten thousand checks that long lists are neither cut off
        // nor too slow to build.
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 9;
        QTest::newRow("four") << 4 << 9;
        QTest::newRow("twelve") << 12 << 12;
        QTest::newRow("ten thousand") << 10000 << 10000;
    }
    void todoListFillsAndColours() {
        QFETCH(int, entries);
        QFETCH(int, rows);
        World world;
        QStringList captions;
        // The first caption begins with blanks and holds a comma and quotes, so trimming or
        // quoting on the way into the list would show.
        for (int i = 1; i <= entries; ++i)
            captions.append(i == 1 ? QStringLiteral("  leading blanks, \"quoted\"")
                                   : QStringLiteral("事务 %1").arg(i));
        SetNotes(captions);
        frmMain window;
        // The window is not shown here: the list is already filled when the constructor returns.
        ToDoList* list = ToDo(window);
        QCOMPARE(list->topLevelItemCount(), rows);
        QCOMPARE(Rows(list).mid(0, entries), captions);
        // Three red rows, three blue, the rest black: each a shade that reads on the list's background.
        const QColor background = list->palette().color(QPalette::Base);
        for (int row = 0; row < rows; ++row) {
            // The colour goes by row position and applies to empty rows too, so with no entries
            // rows 0 to 2 are still red and rows 3 to 5 blue.
            const QColor colour = list->topLevelItem(row)->foreground(0).color();
            QCOMPARE(Hue(colour), row < 3   ? QStringLiteral("red")
                                  : row < 6 ? QStringLiteral("blue")
                                            : QStringLiteral("black"));
            // The background is taken from the list's own palette and not assumed to be white.
            // This is why Hue accepts darker shades: by the WCAG formula, pure red on white
            // reaches only about 4.0.
            QVERIFY2(ContrastRatio(colour, background) >= 4.5,
                     qPrintable(QStringLiteral("row %1: %2 on %3 reads at %4:1")
                                    .arg(row + 1)
                                    .arg(colour.name(), background.name())
                                    .arg(ContrastRatio(colour, background), 0, 'f', 2)));
        }
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("待处理事务"));
    }

    void todoKeys() {
        World world;
        SetNotes({"一", "二", "三"});
        frmMain window;
        window.ShowWindow();
        ToDoList* list = ToDo(window);
        list->setFocus();
        // Keys with no row selected do nothing.
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Rows(list).mid(0, 3), (QStringList{"一", "二", "三"}));

        // Starts from 一, 二, 三 with the middle row selected. The first move swaps 二 with 三; the
        // second swaps it with the empty row 3 below, so padding rows take part in moves like
        // filled ones.
        SelectRow(list, 1);
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Rows(list).mid(0, 3), (QStringList{"一", "三", "二"}));
        // The selection went with the text; pressing again moves it on.
        QCOMPARE(list->selectedItems().first(), list->topLevelItem(2));
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(Rows(list).mid(0, 4), (QStringList{"一", "三", "", "二"}));
        // The colour stays with the position while the text moves: 二 has gone from row 2 to row 3
        // and so turned from red to blue.
        QCOMPARE(Hue(list->topLevelItem(2)->foreground(0).color()), QStringLiteral("red"));
        QCOMPARE(Hue(list->topLevelItem(3)->foreground(0).color()), QStringLiteral("blue"));
        // Ctrl with Shift is not the move.
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Rows(list).mid(0, 4), (QStringList{"一", "三", "", "二"}));
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(Rows(list).mid(0, 4), (QStringList{"一", "三", "二", ""}));
        // Delete clears the text and keeps the row; Insert does nothing.
        QTest::keyClick(list, Qt::Key_Delete);
        QTest::keyClick(list, Qt::Key_Insert);
        QCOMPARE(Rows(list), (QStringList{"一", "三", "", "", "", "", "", "", ""}));
        // Nothing of this was saved by itself.
        QVERIFY(!QFile::exists(NoteFilePath()));

        // Ctrl+Up on the first row and Enter on the last do nothing.
        SelectRow(list, 0);
        QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(Rows(list).first(), QStringLiteral("一"));
        SelectRow(list, 8);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->selectedItems().first(), list->topLevelItem(8));
        // Shows that Enter does move down from an ordinary row, so its having no effect on row 8
        // is down to that row being the last.
        SelectRow(list, 6);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->selectedItems().first(), list->topLevelItem(7));
    }

    void editingARowSavesTheList() {
        World world;
        SetNotes({"一"});
        frmMain window;
        window.ShowWindow();
        ToDoList* list = ToDo(window);
        list->setFocus();
        // Row 1 is one of the padding rows, with no note behind it, so saving has to create a note
        // and not just change one.
        SelectRow(list, 1);
        // Space opens the row's editor, a QLineEdit that the view creates inside itself; that is
        // why it is looked up only after the key.
        QTest::keyClick(list, Qt::Key_Space);
        auto* editor = list->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("milk, \"2\""));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the event loop runs.
        QTRY_COMPARE(list->topLevelItem(1)->text(0), QStringLiteral("milk, \"2\""));
        // The file gets a line for each of the nine rows, empty ones included, so that positions
        // survive a reload.
        QStringList expected(9, QString());
        expected[0] = QStringLiteral("一");
        expected[1] = QStringLiteral("milk, \"2\"");
        QCOMPARE(NoteLines(), expected);
        // Saving rebuilds gNotes from the rows: the single note from the setup has become nine.
        // Item counts from 1, so Item(2) is the row at index 1.
        QCOMPARE(gNotes.Count(), 9);
        QCOMPARE(gNotes.Item(2)->meKey, QStringLiteral("K2"));
        QVERIFY(gNotes.Item(2)->IsShow);

        // A click on the selected row edits it as well.
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        // The editor may open only after a delay, since a first click could be the start of a
        // double click. Visibility is asked for as well, because the line edit used earlier may
        // still exist when the wait begins.
        QTRY_VERIFY(list->findChild<QLineEdit*>() && list->findChild<QLineEdit*>()->isVisible());
    }

    void focusShowsTheListsHint() {
        World world;
        frmMain window;
        window.ShowWindow();
        window.activateWindow();
        // QApplication::focusWidget is null unless a window is active, so the Tab steps below
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.findChild<QPushButton*>(QStringLiteral("cmdDeletePhoto"))->setFocus();
        // On from the photo's buttons past "备忘" into the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdMemo"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ToDo(window)));
        // The help box showed the general text after loading; focus reaching the list by keyboard
        // is enough to replace it.
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("txtHelp"))->toPlainText(), ToDoHelpText());
    }

    void closingOrQuittingSavesTheList() {
        World world;
        QtAppHost host;
        // Replaces World's fake host as the registered one. Declared after both World and host, so
        // it is undone first and does not outlive the object it points to.
        ServiceGuard<IAppHost> hostGuard(&host);
        SetNotes({"一", "二"});
        host.ShowMainWindow();
        // A QPointer turns null by itself when the window is deleted, which makes the deletion
        // testable without touching freed memory.
        QPointer<frmMain> window = host.MainWindow();
        QVERIFY(window && window->isVisible() && window->isMaximized());
        ToDoList* list = ToDo(*window);
        SelectRow(list, 0);
        // Changes the rows but does not write the file, so the saved lines checked below must come
        // from closing.
        QTest::keyClick(list, Qt::Key_Delete);
        // Quitting closes the window, hidden or not, and it saves on the way.
        window->hide();
        host.CloseAllWindows();
        QCOMPARE(NoteLines().mid(0, 2), (QStringList{"", "二"}));
        QCOMPARE(NoteLines().size(), 9);
        // The window is deleted from the event loop and not inside the close call, hence the wait.
        QTRY_VERIFY(!window);
        // A main window loaded again shows what was saved.
        host.ShowMainWindow();
        QCOMPARE(Rows(ToDo(*host.MainWindow())).mid(0, 2), (QStringList{"", "二"}));
    }

    // A main window built before start-up read the note file (a later start answered behind the password
    // prompt did that) shows empty rows; closing it must not write them over the file's entries.
    void aWindowBuiltBeforeTheNotesWereReadLeavesTheFile() {
        World world;
        // Kept as raw bytes, so the comparison after the first close catches any rewriting, even
        // one that would decode to the same text.
        const QByteArray bytes("\xc2\xf2\xc5\xa3\xc4\xcc\r\nsecond\r\n");
        QVERIFY(WriteAll(NoteFilePath(), bytes));
        // A new object is assigned where other tests call Clear, which puts gNotes back into the
        // state it has before anything was read. An emptied list is a valid thing to save; an
        // unread one is not.
        gNotes = cNotes();
        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        host.ShowMainWindow();
        QPointer<frmMain> early = host.MainWindow();
        QVERIFY(early);
        QCOMPARE(Rows(ToDo(*early)), QStringList(9, QString()));
        host.CloseAllWindows();
        QCOMPARE(ReadAll(NoteFilePath()), bytes);
        // Waits until the first window is really gone, so that the next ShowMainWindow builds a
        // new one.
        QTRY_VERIFY(!early);

        // Read first, as start-up does, the window shows the entries and writes what it shows.
        QVERIFY(gNotes.GetNotes());
        host.ShowMainWindow();
        QCOMPARE(Rows(ToDo(*host.MainWindow())).mid(0, 2), (QStringList{"买牛奶", "second"}));
        host.CloseAllWindows();
        QCOMPARE(NoteLines().mid(0, 2), (QStringList{"买牛奶", "second"}));
        // The file had two lines and now has nine: this window was allowed to save, and it wrote
        // its padding rows too.
        QCOMPARE(NoteLines().size(), 9);
    }

    void aListNeverLoadedWritesNothing() {
        World world;
        SetNotes({"一"});
        ToDoList list;
        // The list has no rows yet. Saving them would empty both the file and gNotes, so without a
        // prior LoadToDo the call must change neither; the count stays 1. After loading, the same
        // call writes.
        list.SaveToDo();
        QVERIFY(!QFile::exists(NoteFilePath()));
        QCOMPARE(gNotes.Count(), 1);
        list.LoadToDo();
        list.SaveToDo();
        QCOMPARE(NoteLines().first(), QStringLiteral("一"));
    }

    // After a restore the host has every window show the restored data: the to-do list from the reloaded
    // gNotes, each child its lists.
    void reloadingShowsTheNotesAgainAndReloadsEachChild() {
        World world;
        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        SetNotes({"一"});
        host.ShowMainWindow();
        frmMain* window = host.MainWindow();
        auto* affairs = new FakeChild(QStringLiteral("frmDayRemind"), true);
        auto* contacts = new FakeChild(QStringLiteral("frmNetworkingList"), true);
        window->AddChild(affairs);
        window->AddChild(contacts);
        // Plays the part of restored data: gNotes has changed underneath while the window still
        // shows "一".
        SetNotes({"二", "三"});
        // The window must take the new notes without first saving its old rows over them. The
        // check after closing proves it, since the file then holds "二" and "三".
        host.ReloadWindows();
        QCOMPARE(Rows(ToDo(*window)).mid(0, 3), (QStringList{"二", "三", ""}));
        // Counting LoadData, and not comparing the whole record, leaves room for other calls while
        // still refusing a double load. The affairs window was added first and is no longer the
        // active one, so the reload has to reach inactive children too.
        QCOMPARE(affairs->calls.count(QStringLiteral("LoadData")), 1);
        QCOMPARE(contacts->calls.count(QStringLiteral("LoadData")), 1);
        host.CloseAllWindows();
        QCOMPARE(NoteLines().mid(0, 2), (QStringList{"二", "三"}));
    }

    void powerActionSavesTheList() {
        World world;
        FakePower power;
        ServiceGuard<IPower> powerGuard(&power);
        gCloseAuto = 1; // the countdown waits for the button
        SetNotes({"一"});
        frmMain window;
        window.ShowWindow();
        ToDoList* list = ToDo(window);
        SelectRow(list, 0);
        // Moves "一" to row 1 in the window only, which gives the power action something unsaved to
        // write.
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
        auto* countdown = new frmDoSystem;
        countdown->ShowMe(1);
        QTest::mouseClick(countdown->findChild<QWidget*>(QStringLiteral("cmdDo")), Qt::LeftButton);
        // The fake records and does nothing else, so the machine stays on. The order shows that
        // the ability to power off is asked for before the action.
        QCOMPARE(power.calls, (QStringList{"CanPowerOff", "PowerOff"}));
        QCOMPARE(NoteLines().mid(0, 2), (QStringList{"", "一"}));
        // gCloseAuto is a global, so it is put back for the tests that follow.
        gCloseAuto = 0;
    }

    void hidingAndClosing_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("with a tray") << true;
        QTest::newRow("without a tray") << false;
    }
    void hidingAndClosing() {
        QFETCH(bool, tray);
        World world;
        // Has to be set before the window is hidden or closed, because both ask whether there is a
        // tray to come back from.
        world.services.host.trayAvailable = tray;
        SetNotes({"一"});
        // On the heap and behind a QPointer because, with a tray, closing makes the window delete
        // itself; a stack object could not do that.
        QPointer<frmMain> window = new frmMain;
        window->ShowWindow();
        Click(*window, QStringLiteral("Close"));
        // Without a tray, a hidden window could not be reached again.
        QCOMPARE(window->isVisible(), !tray);
        QCOMPARE(window->isMinimized(), !tray);
        // Has to undo both forms of going away, hidden as well as minimised, and return to
        // maximised.
        window->ShowWindow();
        QVERIFY(window->isVisible() && !window->isMinimized() && window->isMaximized());

        SelectRow(ToDo(*window), 0);
        QTest::keyClick(ToDo(*window), Qt::Key_Delete);
        window->close();
        QCOMPARE(NoteLines().first(), QString()); // saved either way
        if (tray) {
            QTRY_VERIFY(!window);
            // A window that goes away must also withdraw as the registered main frame, or later
            // callers would be left with a dangling pointer.
            QVERIFY(!Service<IMainFrame>::IsSet());
        } else {
            QVERIFY(window && window->isMinimized());
        }
    }

    void trayBringsTheWindowBack() {
        World world;
        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        // Loads just the host window. The main window is created on demand, by the first click on
        // the tray icon.
        host.LoadHostWindow();
        QVERIFY(!host.MainWindow());
        // Called directly, because the desktop under test has no tray icon to click.
        host.HostWindow()->OnTrayActivated(QSystemTrayIcon::Trigger);
        QVERIFY(host.MainWindow() && host.MainWindow()->isVisible());
        host.MainWindow()->hide();
        // The menu entry is found by its text, in which "&" marks the access key and belongs to
        // the string.
        for (QAction* action : host.HostWindow()->SystemMenu()->actions()) {
            if (action->text() == QStringLiteral("显示(&S)"))
                action->trigger();
        }
        QVERIFY(host.MainWindow()->isVisible());
        // "关于" shows the host window as the About box.
        Click(*host.MainWindow(), QStringLiteral("About"));
        QVERIFY(host.HostWindow()->isVisible());
        host.RemoveTrayIcon();
    }

    void startupShowsTheMainWindow_data() {
        QTest::addColumn<QString>("min");
        QTest::newRow("Min 0") << "0";
        // The desktop under test has no tray, so "Min" 1 must not leave the window hidden.
        QTest::newRow("Min 1 without a tray") << "1";
    }
    void startupShowsTheMainWindow() {
        QFETCH(QString, min);
        World world;
        QtAppHost host;
        ServiceGuard<IAppHost> hostGuard(&host);
        world.services.userSettings.values.insert(QStringLiteral("Min"), min);
        // A precondition, not a result: the row with "Min" 1 means something only where there is
        // no tray to hide in.
        QVERIFY(!host.TrayAvailable());
        QVERIFY(RunStartup());
        QVERIFY(host.MainWindow() && host.MainWindow()->isVisible());
        host.RemoveTrayIcon();
    }

    void photo() {
        World world;
        frmMain window;
        window.ShowWindow();
        auto* photo = window.findChild<QLabel*>(QStringLiteral("imgThisPhoto"));
        QVERIFY(photo->pixmap().isNull());

        // Cancelling with no earlier choice changes nothing.
        ClickButton(window, QStringLiteral("cmdSelectPhoto"));
        // The fake dialog has no chosen file yet, which counts as cancelling.
        QVERIFY(!QFile::exists(PhotoFilePath()));

        QTemporaryDir dir;
        const QString png = dir.path() + QStringLiteral("/me.jpg"); // a PNG under a JPEG name
        // Twice as wide as high, so the later check that width is twice height shows that scaling
        // kept the proportions.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(png, "PNG"));
        world.fileDialog.chosen = png;
        ClickButton(window, QStringLiteral("cmdSelectPhoto"));
        QVERIFY(!photo->pixmap().isNull());
        // The picture is scaled to fit inside the label's frame, so contentsRect is the limit and
        // not the label's full width.
        QVERIFY(photo->pixmap().width() <= photo->contentsRect().width());
        QCOMPARE(photo->pixmap().width(), photo->pixmap().height() * 2); // the aspect is kept
        // Whatever format was picked, the program keeps its own copy as a bitmap, which starts
        // with "BM". The bytes are held on to, to show that a failed choice does not touch them.
        const QByteArray stored = ReadAll(PhotoFilePath());
        QVERIFY(stored.startsWith("BM"));

        // A file that is no picture: a message, and photo and file stay.
        const QString text = dir.path() + QStringLiteral("/notes.bmp");
        QVERIFY(WriteAll(text, "just text"));
        world.fileDialog.chosen = text;
        // The cache key identifies the pixmap's contents. An equal key afterwards means that the
        // picture was not cleared and set again.
        const qint64 before = photo->pixmap().cacheKey();
        ClickButton(window, QStringLiteral("cmdSelectPhoto"));
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().contains(QStringLiteral("notes.bmp")));
        QCOMPARE(photo->pixmap().cacheKey(), before);
        QCOMPARE(ReadAll(PhotoFilePath()), stored);

        // The next window reads the stored photo by its content.
        {
            // Built but not shown: the constructor alone has to find the stored photo. The extra
            // scope destroys this window before the test goes on with the first.
            frmMain second;
            QVERIFY(!second.findChild<QLabel*>(QStringLiteral("imgThisPhoto"))->pixmap().isNull());
        }

        ClickButton(window, QStringLiteral("cmdDeletePhoto"));
        QVERIFY(photo->pixmap().isNull());
        QVERIFY(!QFile::exists(PhotoFilePath()));
        // Deleting again with no file is no error.
        ClickButton(window, QStringLiteral("cmdDeletePhoto"));
        QCOMPARE(world.services.messageBox.shown.size(), 1);
    }

    // "选择图像" offers the pictures Qt reads, in the filter form Qt's dialogs read, then every file.
    void photoFilterListsPictures() {
        World world;
        frmMain window;
        window.ShowWindow();
        // The fake dialog cancels but still remembers the filter it was given, which is what this
        // test needs.
        ClickButton(window, QStringLiteral("cmdSelectPhoto"));
        const QString filter = world.fileDialog.lastFilter;
        QVERIFY2(IsQtFilter(filter), qPrintable(filter));
        QCOMPARE(FilterEntries(filter),
                 (QStringList{"图像文件 (*.jpg *.jpeg *.png *.bmp *.gif)", "所有文件 (*)"}));
        QTemporaryDir dir;
        // "E.GIF" is in capitals to check that the lower-case patterns match regardless of case.
        // Files of a single byte are enough, because filtering goes by name.
        const QStringList pictures = {"a.jpg", "b.jpeg", "c.png", "d.bmp", "E.GIF"};
        for (const QString& name : pictures + QStringList{"notes.txt"})
            QVERIFY(WriteAll(dir.filePath(name), "x"));
        QCOMPARE(FilesListedBy(filter, dir.path()), pictures);
        // Index 1 selects the second filter, which also admits notes.txt; the call above it uses
        // the first.
        QCOMPARE(FilesListedBy(filter, dir.path(), 1), pictures + QStringList{"notes.txt"});
    }

    // Qt's own dialog (offscreen it is never the desktop's) opens in the home folder, lists the pictures
    // there and not the rest; the picture clicked and opened becomes the photo.
    void photoDialogListsPictures() {
        World world;
        QtFileDialog qtDialog;
        // Puts the real dialog in place of World's fake for the length of this test.
        ServiceGuard<IFileDialog> qtDialogGuard{&qtDialog};
        const QDir home = QDir::home();
        const QStringList pictures = {"a.jpg", "b.jpeg", "c.png", "d.bmp", "E.GIF"};
        for (const QString& name : pictures + QStringList{"notes.txt"})
            QVERIFY(WriteAll(home.filePath(name), "x"));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Overwrites the placeholder c.png with a real picture, since this is the file that will
        // be opened. The others are only listed.
        QVERIFY(picture.save(home.filePath(QStringLiteral("c.png")), "PNG"));

        frmMain window;
        window.ShowWindow();
        QStringList listed;
        bool opened = false;
        QTimer answer;
        answer.setInterval(10);
        // The click below stays inside the modal dialog until it closes, so the whole conversation
        // with the dialog runs from this timer, in the dialog's own event loop.
        connect(&answer, &QTimer::timeout, &window, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the wait below, which runs the event loop itself; a timer still
            // running would enter this handler a second time.
            answer.stop();
            auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
            // The dialog reads the folder on a thread of its own: wait until every picture is listed.
            const auto allListed = [&] {
                listed = ListedFiles(view);
                return std::all_of(pictures.begin(), pictures.end(),
                                   [&listed](const QString& name) { return listed.contains(name); });
            };
            if (QTest::qWaitFor(allListed)) {
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    const QModelIndex index = view->model()->index(row, 0, root);
                    if (index.data().toString() == QLatin1String("c.png"))
                        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                          view->visualRect(index).center());
                }
                auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                QPushButton* open = buttons->button(QDialogButtonBox::Open);
                // Read before the click, because a disabled Open button would swallow it and the
                // dialog gives no other sign of that.
                opened = open->isEnabled();
                QTest::mouseClick(open, Qt::LeftButton);
            }
            // Reached with the dialog still open if the listing timed out or Open had no effect.
            // Rejecting it lets the click outside return, so the test fails and does not hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        answer.start();
        ClickButton(window, QStringLiteral("cmdSelectPhoto"));
        // The files are removed from the home folder before the checks, because a failing QVERIFY
        // returns at once and would leave them behind.
        for (const QString& name : pictures + QStringList{"notes.txt"})
            QFile::remove(home.filePath(name));

        for (const QString& name : pictures)
            QVERIFY2(listed.contains(name), qPrintable(listed.join(QLatin1Char(' '))));
        QVERIFY(!listed.contains(QStringLiteral("notes.txt")));
        QVERIFY(opened);
        auto* photo = window.findChild<QLabel*>(QStringLiteral("imgThisPhoto"));
        QVERIFY(!photo->pixmap().isNull());
        QVERIFY(ReadAll(PhotoFilePath()).startsWith("BM"));
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    // My Affairs, the schedule grid and the contact list fill the document area with a close box and
    // neither a minimise nor a maximise box.
    void childWindowsHaveNoMinimiseOrMaximise_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("child");
        QTest::newRow("我的事务") << "Show"
                                  << "frmDayRemind";
        QTest::newRow("日程") << "Calendar"
                              << "frmDayView";
        QTest::newRow("联系人") << "Networking"
                                << "frmNetworkingList";
    }
    void childWindowsHaveNoMinimiseOrMaximise() {
        QFETCH(QString, key);
        QFETCH(QString, child);
        World world;
        // These are the program's real child windows and not fakes, so they need an open database
        // to load from.
        QVERIFY(world.services.OpenDatabase());
        frmMain window;
        window.ShowWindow();
        Click(window, key);
        QMdiSubWindow* sub = window.findChild<QMdiArea*>(QStringLiteral("mdiArea"))->activeSubWindow();
        QVERIFY(sub && sub->widget());
        QCOMPARE(sub->widget()->objectName(), child);
        const Qt::WindowFlags flags = sub->windowFlags();
        // Without the customising hint a sub-window shows every box, whatever the other hints say.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        // Maximising is the program's doing. The missing box means that the user is not offered a
        // way to change it.
        QVERIFY(sub->isMaximized());
        // Opening it again keeps it so.
        Click(window, key);
        // A second click must bring back the same sub-window and not build another one, and must
        // not restore the two boxes along the way.
        QCOMPARE(window.findChild<QMdiArea*>(QStringLiteral("mdiArea"))->activeSubWindow(), sub);
        QVERIFY(!(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    void memoOpensAtLoadWithMoreThanOneCharacter_data() {
        // Blanks around the text do not count: " x " is three characters long but one after
        // trimming, so the memo stays shut, while "xy" opens it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("one character") << " x " << false;
        QTest::newRow("two characters") << "xy" << true;
    }
    void memoOpensAtLoadWithMoreThanOneCharacter() {
        QFETCH(QString, stored);
        QFETCH(bool, opens);
        World world;
        // Stored before the window is built, as the constructor decides whether to open the memo.
        QVERIFY(WriteIni(QStringLiteral("MyRemind"), stored));
        frmMain window;
        // Compares both ways, so a memo that opens when it should stay shut fails as well.
        QCOMPARE(frmMemo::Instance() != nullptr, opens);
        // The button opens it in any case.
        QWidget* button = window.findChild<QWidget*>(QStringLiteral("cmdMemo"));
        QVERIFY(button);
        window.ShowWindow();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(frmMemo::Instance() && frmMemo::Instance()->isVisible());
    }
};

// Supplies main() with a QApplication and runs the slots. The .moc file has to be included here
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
