/*
 * Drives the program's windows with key and mouse events to check what Enter, Space and Esc do on
 * their controls and which button each question has as its default. A World supplies fake services
 * and a fresh database; a driver function opens one window in it, moves the focus with Tab,
 * presses the key and sums up the result in a word that a table row expects. Sample does the same
 * for the bare DialogKeys rules in a small dialog. The questions are reached by functions that
 * return nothing, and the fake message box is read afterwards. The styled buttons come from the
 * registered library, so initTestCase() registers it before a window is built.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "WindowCleanup.h"

#include "app/mdMain.h"
#include "backup/Backup.h"
#include "calendar/CalendarExport.h"
#include "contacts/Person.h"
#include "contacts/frmNetworking.h"
#include "contacts/frmNetworkingList.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDoSystem.h"
#include "settings/Password.h"
#include "settings/frmBackup.h"
#include "settings/frmLogin.h"
#include "settings/frmSetup.h"
#include "store/Database.h"
#include "store/Setup.h"
#include "tasks/frmDayRemind.h"
#include "tasks/frmTaskEdit.h"
#include "widgets/ChildWindow.h"
#include "widgets/ControlHost.h"
#include "widgets/DialogKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {
// The day everything here runs on. The main frame, the clock and the calendar samples use it, and
// the restore question quotes it as 2009-03-15, so a change here must be made there too.
const QDate kToday(2009, 3, 15);

// Gives the windows a main frame that knows the current time and ignores the other calls.
class FakeMainFrame final : public IMainFrame {
public:
    QDateTime CurrentDate() const override { return QDateTime(kToday, QTime(14, 30)); }
    void SetHelpText(const QString&) override {}
    void SaveToDo() override {}
};

// Fakes and a fresh database for every window; the countdown waits for "立即执行" (no 30 s timer).
struct World {
    TestServices services;
    // Each fake stands before the guard that takes its address. Members are destroyed in reverse
    // order, so the guard goes first and does not outlive its fake.
    FakeMainFrame frame;
    ServiceGuard<IMainFrame> frameGuard{&frame};
    FakePower power;
    ServiceGuard<IPower> powerGuard{&power};
    FakeFileDialog files;
    ServiceGuard<IFileDialog> filesGuard{&files};

    World() {
        // The clock is set before the database is opened and the first window is made, so both
        // start on the fixed day, in the same minute as the main frame's 14:30.
        services.clock.now = QDateTime(kToday, QTime(14, 30, 20));
        // Without a database no outcome would mean anything, so the whole run ends here.
        if (!services.OpenDatabase())
            qFatal("no database");
        gCloseAuto = 1;
    }
    // The body runs before the members are destroyed, so the windows are deleted while the
    // services they use still exist. The loaded reminders and gCloseAuto are global and would
    // otherwise reach into the next World.
    ~World() {
        DeleteTopLevelWindows();
        ClearTodayReminds();
        gCloseAuto = 0;
    }
};

// Gives -1 when the query fails. The callers ask for more than 0, so a failed query counts as
// nothing saved.
int RowCount(const char* table) {
    const std::optional<RecordSet> rows =
        Select(QStringLiteral("select count(*) from ") + QLatin1String(table));
    return rows ? rows->rows.first().value(0).toInt() : -1;
}

// The application has a focus widget only while one of its windows is active, so this must come
// before TabTo() and PressKey(). A window that does not become active gives a warning, not a
// failure.
void ShowActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("%s did not become active", qPrintable(window->objectName()));
}

// Moves the focus with Tab, as a user does, until `target` (or a part of it) has it.
bool TabTo(QWidget* target) {
    // The focus goes round in a circle, so a control that Tab does not reach, such as a disabled
    // one, would keep the loop running without the limit of 100. A null target skips the loop and
    // gives false.
    for (int i = 0; i < 100 && target != nullptr; ++i) {
        QWidget* focus = QApplication::focusWidget();
        // Looked at before the key is sent, so a control that already has the focus gets no Tab.
        // In a spin box or an editable list the inner line edit may hold the focus, and that
        // counts as the control itself.
        if (focus != nullptr && (focus == target || target->isAncestorOf(focus)))
            return true;
        // While nothing has the focus yet, the window itself gets the Tab.
        QTest::keyClick(focus != nullptr ? focus : target->window(), Qt::Key_Tab);
    }
    return false;
}

// The key as the keyboard delivers it: to the control that has the focus.
void PressKey(int key) {
    // Needs a focus widget, so the callers bring the focus to a control first, with TabTo() or by
    // opening the window with its focus already set.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
}

// Opens a modal dialog through `open`; once it is up and active, `drive` runs on it. A dialog still open
// afterwards is closed, so `open` always returns.
void RunModal(const std::function<void()>& open, const std::function<void(QWidget*)>& drive) {
    // The timer is set first because open() does not return while the dialog is up; it fires
    // inside the dialog's event loop. The callback uses `drive` by reference, so open() must have
    // run an event loop before it returns.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            qWarning("no modal dialog came up");
            return;
        }
        ShowActive(dialog);
        drive(dialog);
        if (dialog->isVisible())
            qobject_cast<QDialog*>(dialog)->reject();
    });
    open();
}

// Gives null for a name the window does not have. TabTo() turns that into false, so a wrong
// control name in a table shows up as "unreachable".
template <class T> T* Child(const QWidget* window, const QString& name) {
    return window->findChild<T*>(name);
}

// Each dialog opened afresh; the focus moved to `control` with Tab, then `key` pressed. The result says in
// a word what the dialog did.

QString ReminderEditor(const QString& control, int key) {
    World world;
    // Declared after the World, so it is destroyed before ~World() deletes the top-level windows
    // that are left. A window on the stack must not still be there by then.
    frmAdd editor;
    // Stays as it is when TabTo() fails. An empty outcome means that the dialog closed, and the
    // database then decides between saved and closed.
    QString outcome = QStringLiteral("unreachable");
    // The reminder starts tomorrow at 9:00, after the clock's time, so the question about a start
    // in the past does not come up.
    RunModal([&] { editor.ShowMe(QDateTime(kToday.addDays(1), QTime(9, 0))); },
             [&](QWidget* dialog) {
                 auto* text = Child<QPlainTextEdit>(dialog, QStringLiteral("txtText"));
                 text->setFocus();
                 QTest::keyClicks(text, QStringLiteral("run"));
                 if (!TabTo(Child<QWidget>(dialog, control)))
                     return;
                 PressKey(key);
                 // Enter in txtText turns "run" into "run\n" with the dialog still open, which
                 // reads as "new line". Enter on cmdOK hides the dialog, which leaves the outcome
                 // empty for the check below.
                 outcome = dialog->isVisible()
                               ? (text->toPlainText() == QStringLiteral("run\n") ? QStringLiteral("new line")
                                                                                 : QStringLiteral("open"))
                               : QString();
             });
    // Looked up after the dialog has returned. The database started without reminders, so one row
    // or more means that this dialog saved.
    if (outcome.isEmpty())
        outcome = RowCount("tRemind") > 0 ? QStringLiteral("saved") : QStringLiteral("closed");
    return outcome;
}

// Works as ReminderEditor() does, but the typed text goes into the one-line name. The multi-line
// box starts empty, so there a single "\n" stands for a new line, and a row in tTask tells saved
// from closed.
QString TaskEditor(const QString& control, int key) {
    World world;
    frmTaskEdit editor;
    QString outcome = QStringLiteral("unreachable");
    RunModal([&] { editor.ShowMe(QDateTime()); },
             [&](QWidget* dialog) {
                 auto* name = Child<QLineEdit>(dialog, QStringLiteral("txtName"));
                 auto* content = Child<QPlainTextEdit>(dialog, QStringLiteral("txtContent"));
                 name->setFocus();
                 QTest::keyClicks(name, QStringLiteral("run"));
                 if (!TabTo(Child<QWidget>(dialog, control)))
                     return;
                 PressKey(key);
                 outcome = dialog->isVisible()
                               ? (content->toPlainText() == QStringLiteral("\n") ? QStringLiteral("new line")
                                                                                 : QStringLiteral("open"))
                               : QString();
             });
    if (outcome.isEmpty())
        outcome = RowCount("tTask") > 0 ? QStringLiteral("saved") : QStringLiteral("closed");
    return outcome;
}

// The same steps for a new contact: the name is typed, an Enter in the address box leaves "\n"
// there, and a row in bus_person means saved.
QString ContactEditor(const QString& control, int key) {
    World world;
    frmNetworking editor;
    QString outcome = QStringLiteral("unreachable");
    RunModal([&] { editor.Add(); },
             [&](QWidget* dialog) {
                 auto* name = Child<QLineEdit>(dialog, QStringLiteral("txtName"));
                 auto* address = Child<QPlainTextEdit>(dialog, QStringLiteral("txtAddress"));
                 name->setFocus();
                 QTest::keyClicks(name, QStringLiteral("Li"));
                 if (!TabTo(Child<QWidget>(dialog, control)))
                     return;
                 PressKey(key);
                 outcome = dialog->isVisible()
                               ? (address->toPlainText() == QStringLiteral("\n") ? QStringLiteral("new line")
                                                                                 : QStringLiteral("open"))
                               : QString();
             });
    if (outcome.isEmpty())
        outcome = RowCount("bus_person") > 0 ? QStringLiteral("saved") : QStringLiteral("closed");
    return outcome;
}

// The settings window is not modal, so it is shown and driven directly instead of through
// RunModal(). The outcome is read from what changed: stored settings first, then the holiday list,
// then a check box.
QString Settings(const QString& control, int key) {
    World world;
    // The window may be deleted when it closes. The QPointer then becomes null, which the code
    // below takes as closed.
    QPointer<frmSetup> window = new frmSetup;
    window->ShowMe();
    ShowActive(window);
    auto* holidays = Child<QTreeWidget>(window, QStringLiteral("lvwDay"));
    // Counted before the key, so that an added holiday shows as one row more, whatever the list
    // held at the start.
    const int holidaysBefore = holidays->topLevelItemCount();
    auto* autoRun = Child<QCheckBox>(window, QStringLiteral("chkAutoRun"));
    if (control == QLatin1String("txtDayName")) {
        // The holiday boxes are on the third page: the user opens it first and names a new holiday.
        QTabBar* pages = Child<QTabWidget>(window, QStringLiteral("tabSetup"))->tabBar();
        // Tab does not reach controls on a hidden page, so the page is opened first; index 2 is
        // the third tab.
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(2).center());
    }
    if (!TabTo(Child<QWidget>(window, control)))
        return QStringLiteral("unreachable");
    // Typed after the box has the focus and before the key, so Enter has a name to add.
    if (control == QLatin1String("txtDayName"))
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Earth Day"));
    PressKey(key);
    // Lets work that the key has queued run before the state is read.
    QCoreApplication::processEvents();
    // The fake settings start empty, so whatever is in them now was stored by this window.
    const bool stored = !world.services.userSettings.values.isEmpty();
    if (window.isNull() || !window->isVisible())
        return stored ? QStringLiteral("saved") : QStringLiteral("closed");
    // Reported apart from "saved", so a window that stores but does not close fails its row.
    if (stored)
        return QStringLiteral("saved, still open");
    if (holidays->topLevelItemCount() == holidaysBefore + 1)
        return QStringLiteral("holiday added");
    // A ticked chkAutoRun is taken as the sign that the default values were filled in. At this
    // point nothing has been stored and the window is still open.
    if (autoRun->isChecked())
        return QStringLiteral("defaults");
    return QStringLiteral("open");
}

// Types the right password, presses the key and tells whether the prompt let the user in, ended
// the program or stayed open.
QString PasswordPrompt(const QString& control, int key) {
    World world;
    // The hash goes into the setup before the prompt is made, so there is a password to compare
    // with.
    SetSetup(QStringLiteral("pw"), MakePasswordHash(QStringLiteral("Right")));
    frmLogin login;
    ShowActive(&login);
    QTest::keyClicks(Child<QLineEdit>(&login, QStringLiteral("txtPw")), QStringLiteral("Right"));
    if (!TabTo(Child<QWidget>(&login, control)))
        return QStringLiteral("unreachable");
    PressKey(key);
    // The fake host notes the call that would end the program, so "quit" can be read from its list
    // while the test goes on.
    QString outcome = login.Passed() ? QStringLiteral("passed")
                      : world.services.host.calls.contains(QStringLiteral("ExitProcess(0)"))
                          ? QStringLiteral("quit")
                          : QStringLiteral("open");
    // Messages are added to the outcome, so an unexpected one makes "passed" into "passed, ..."
    // and fails the row.
    if (!world.services.messageBox.shown.isEmpty())
        outcome += QStringLiteral(", ") + world.services.messageBox.shown.join(QStringLiteral(", "));
    return outcome;
}

// Opens the shutdown countdown and presses one key. The fake power service writes down what it is
// asked to do, so the computer running the test stays on.
QString Countdown(const QString& control, int key) {
    World world;
    QPointer<frmDoSystem> window = new frmDoSystem;
    window->ShowMe(1);
    ShowActive(window);
    if (!TabTo(Child<QWidget>(window, control)))
        return QStringLiteral("unreachable");
    PressKey(key);
    QCoreApplication::processEvents();
    // Asked before the window's state, because the window may have closed as well and "closed"
    // would then hide the shutdown.
    if (world.power.calls.contains(QStringLiteral("PowerOff")))
        return QStringLiteral("shut down");
    return window.isNull() || !window->isVisible() ? QStringLiteral("closed") : QStringLiteral("open");
}

// ---- The questions: each reached in its window as a user reaches it, and answered with the safe answer.
// ----

void ClickRow(QTreeWidget* list, QTreeWidgetItem* row) {
    // A missing row is skipped without a word. The question then does not come up, and the test
    // fails on its empty list of messages.
    if (row == nullptr)
        return;
    // visualItemRect() gives a place within the viewport, so the row is scrolled into view before
    // its centre is clicked. The click goes to the viewport because that is where an item view
    // receives the mouse.
    list->scrollToItem(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
}

// Finds the first top-level row whose text in the column is exactly this one, or null. Child rows
// are not searched.
QTreeWidgetItem* RowWith(QTreeWidget* list, int column, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(column) == text)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// The sample reminders differ in type, first day and text; the other values, such as the time of
// 10:00, are the same for them.
QString AddRemind(const QString& type, const QDate& day, const QString& text) {
    return clsRemind().Add(type, QTime(10, 0), day, 1, 1, text, 0, QStringLiteral("File:"), QString(), 0,
                           QStringLiteral("0"), 0, QString());
}

// "确定" on a new reminder whose start has passed.
void PastStart(World&) {
    frmAdd editor;
    // Yesterday at 9:00 is before the clock's time, which is what brings up the question. If the
    // dialog stays open after the answer, RunModal() closes it.
    RunModal([&] { editor.ShowMe(QDateTime(kToday.addDays(-1), QTime(9, 0))); },
             [](QWidget* dialog) {
                 auto* text = Child<QPlainTextEdit>(dialog, QStringLiteral("txtText"));
                 text->setFocus();
                 QTest::keyClicks(text, QStringLiteral("run"));
                 QTest::mouseClick(Child<QWidget>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
             });
}

// "确定" on a changed reminder of a series.
void SeriesEdit(World&) {
    // This one reminder must be stored as a series of several rows, which the query below reads in
    // the order of their dates.
    AddRemind(QStringLiteral("D003"), kToday.addDays(1), QStringLiteral("old"));
    const std::optional<RecordSet> ids =
        Select(QStringLiteral("select RemindID from tRemind order by RemindDate"));
    // With fewer than two rows there is no series to ask about. Returning leaves no message, which
    // fails the test.
    if (!ids || ids->rows.size() < 2)
        return;
    // Takes the second of the series by its ID, so the edited reminder is one row of several.
    const cRemindRef record = clsRemind().GetByID(ids->rows.at(1).value(0).toString())->Item(1);
    frmAdd editor;
    RunModal([&] { editor.ShowEdit(*record); },
             [](QWidget* dialog) {
                 auto* text = Child<QPlainTextEdit>(dialog, QStringLiteral("txtText"));
                 text->setFocus();
                 QTest::keyClicks(text, QStringLiteral("new"));
                 QTest::mouseClick(Child<QWidget>(dialog, QStringLiteral("cmdOK")), Qt::LeftButton);
             });
}

// Delete on a reminder of a series in My Affairs.
void SeriesDelete(World& world) {
    // The settings and the reminder are in place before LoadTodayReminds(), and that runs before
    // the window is made, so the window opens with the series in its list.
    world.services.userSettings.values.insert(QStringLiteral("ShowCase"), QStringLiteral("0"));
    SetSetup(QStringLiteral("ShowGroup"), QStringLiteral("1"));
    AddRemind(QStringLiteral("D005"), kToday.addDays(-2), QStringLiteral("series"));
    LoadTodayReminds();
    // Not deleted here: ~World() removes the top-level windows, after the test has read the
    // messages.
    auto* window = new frmDayRemind;
    window->ShowMe(QDateTime(kToday, QTime(8, 0)));
    ShowActive(window);
    auto* list = Child<QTreeWidget>(window, QStringLiteral("lvwThis"));
    // Column 3 holds the reminder's text. The row has to be selected by the click before Delete
    // has something to act on.
    ClickRow(list, RowWith(list, 3, QStringLiteral("series")));
    list->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(list, Qt::Key_Delete);
}

// The contact list's "导出联系人(vCard)..." while the list shows a group.
void Export(World& world) {
    // Two contacts in the same group, because the expected question speaks of 2 listed contacts.
    for (const char* name : {"甲", "乙"}) {
        cPersonFields person;
        person.personName = QString::fromUtf8(name);
        person.subjection = QStringLiteral("A");
        cPerson().AddPerson(person);
    }
    auto* window = new frmNetworkingList;
    window->ShowMe(QDateTime());
    ShowActive(window);
    auto* groups = Child<QTreeWidget>(window, QStringLiteral("tvwSubjection"));
    QTreeWidgetItem* root = groups->topLevelItem(0);
    // The group is the first child under the root. With no root or no group, ClickRow() gets null
    // and does nothing.
    ClickRow(groups, root != nullptr && root->childCount() > 0 ? root->child(0) : nullptr);
    world.files.chosen.clear(); // the file dialog is cancelled after the question
    Child<QAction>(window, QStringLiteral("mnuExport"))->trigger();
}

// My Affairs' "导入日历..." on a calendar whose reminder would shut the computer down.
void ImportActions(World& world) {
    // Builds the calendar with the program's own writer, so the imported file has the form that
    // the program itself produces.
    CalendarRows rows;
    CalendarRemindRow shutdown;
    shutdown.RemindType = QStringLiteral(" 001");
    shutdown.RemindTime = QTime(23, 0);
    shutdown.RemindDate = kToday;
    shutdown.RemindText = QStringLiteral("下班关机");
    // With this value the expected question describes the reminder's action as 关机.
    shutdown.WorkType = 5;
    shutdown.UID = QStringLiteral("shutdown@elsewhere");
    rows.reminds.append(shutdown);
    // The folder and the file in it last until the function ends, and trigger() runs the import
    // before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("actions.ics"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(WriteCalendar(rows, QStringLiteral("Asia/Shanghai"), QDateTime(kToday, QTime(8, 0))));
    // Closing puts the text on disk before the import opens the same file by its path.
    file.close();
    auto* window = new frmDayRemind;
    window->ShowMe(QDateTime(kToday, QTime(8, 0)));
    ShowActive(window);
    world.files.chosen = path;
    Child<QAction>(window, QStringLiteral("mnuImportCalendar"))->trigger();
}

// "恢复" on the day's backup.
void Restore(World&) {
    // The database is still empty when the backup is made, which is why the expected question has
    // 0 for the reminders, tasks and contacts on both sides.
    MakeDailyBackup(kToday);
    auto* window = new frmBackup;
    ShowActive(window);
    auto* list = Child<QTreeWidget>(window, QStringLiteral("lvwBackup"));
    // One backup was made, so the first row is the one to restore. It is selected before the
    // button is clicked.
    ClickRow(list, list->topLevelItem(0));
    QTest::mouseClick(Child<QWidget>(window, QStringLiteral("cmdRestore")), Qt::LeftButton);
}

// A small dialog with one control of each kind, its actions written into `log`.
struct Sample {
    // The actions below keep the address of this object, so a Sample has to stay where it was made
    // for as long as its dialog can receive events.
    QDialog dialog;
    QStringList log;
    DialogKeys* keys;

    Sample() {
        dialog.setObjectName(QStringLiteral("sample"));
        auto* layout = new QVBoxLayout(&dialog);
        // Names the control, so tests can find it, and puts it into the layout. The controls are
        // made in the order in which Tab later visits them.
        auto add = [&](QWidget* control, const char* name) {
            control->setObjectName(QLatin1String(name));
            layout->addWidget(control);
        };
        add(new QLineEdit(&dialog), "txtLine");
        add(new QLineEdit(&dialog), "txtOwn");
        auto* lines = new QPlainTextEdit(&dialog);
        // Otherwise Tab would put a tab character into the text, and TabTo() could not get past
        // this box to the controls after it.
        lines->setTabChangesFocus(true);
        add(lines, "txtLines");
        add(new QCheckBox(QStringLiteral("选项"), &dialog), "chkOption");
        add(new QSpinBox(&dialog), "udNumber");
        auto* combo = new QComboBox(&dialog);
        // An editable list has a line edit inside that receives the typing, so the key has to be
        // judged by the list and not by that inner part alone.
        combo->setEditable(true);
        add(combo, "cboKind");
        auto* plain = new QPushButton(QStringLiteral("普通"), &dialog);
        // Without autoDefault the button does not react to Enter by itself, so a logged press on
        // Enter comes from DialogKeys.
        plain->setAutoDefault(false);
        QObject::connect(plain, &QPushButton::clicked, &dialog, [this] { log << QStringLiteral("普通"); });
        add(plain, "cmdPlain");
        auto* tool = new QToolButton(&dialog);
        QObject::connect(tool, &QToolButton::clicked, &dialog, [this] { log << QStringLiteral("工具"); });
        add(tool, "cmdTool");
        for (const char* caption : {"确定", "取消", "默认值"}) {
            const QString text = QString::fromUtf8(caption);
            QWidget* button = ControlHost::CreateCommandButton(text, &dialog);
            // A null button means that the library is not registered or cannot be loaded, and
            // every test that uses a Sample would be worthless.
            if (button == nullptr)
                qFatal("no styled button");
            // Each styled button writes its own caption into the log, so the log tells which one
            // was pressed, how often and in what order.
            ControlHost::ConnectEvent(button, "Click", &dialog, [this, text] { log << text; });
            add(button, text == QStringLiteral("确定")   ? "cmdOK"
                        : text == QStringLiteral("取消") ? "cmdCancel"
                                                         : "cmdDefault");
        }
        keys = new DialogKeys(
            &dialog, [this] { log << QStringLiteral("confirm"); },
            [this] { log << QStringLiteral("cancel"); });
        // Gives this box an action of its own in place of the confirm action: Enter here logs
        // "own" and not "confirm" as well.
        keys->OnEnter(dialog.findChild<QWidget*>(QStringLiteral("txtOwn")),
                      [this] { log << QStringLiteral("own"); });
        // Shown last, when the controls and their key handling are complete.
        ShowActive(&dialog);
    }
    QWidget* Control(const QString& name) const { return dialog.findChild<QWidget*>(name); }
};
} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. Without the registration, the constructor of Sample would end
    // the run.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // Each row gives the whole log after one key. Buttons answer with their own caption, other
    // controls with confirm or cancel, and an empty log means that the key caused no action.
    void rule_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("log");
        const int enter = Qt::Key_Return;
        const int space = Qt::Key_Space;
        QTest::newRow("Enter on 确定") << "cmdOK" << enter << QStringList{"确定"};
        // Enter presses the button that has the focus. It does not go to 确定 instead, so a user who
        // tabbed to 取消 does cancel.
        QTest::newRow("Enter on 取消") << "cmdCancel" << enter << QStringList{"取消"};
        QTest::newRow("Enter on 默认值") << "cmdDefault" << enter << QStringList{"默认值"};
        // The keypad's Enter has a key code of its own and must be handled as well as Return.
        QTest::newRow("keypad Enter on 取消") << "cmdCancel" << int(Qt::Key_Enter) << QStringList{"取消"};
        QTest::newRow("Space on 取消") << "cmdCancel" << space << QStringList{"取消"};
        QTest::newRow("Space on 默认值") << "cmdDefault" << space << QStringList{"默认值"};
        QTest::newRow("Enter on a push button") << "cmdPlain" << enter << QStringList{"普通"};
        QTest::newRow("Enter on a tool button") << "cmdTool" << enter << QStringList{"工具"};
        QTest::newRow("Enter in a line box") << "txtLine" << enter << QStringList{"confirm"};
        QTest::newRow("Enter in a spin box") << "udNumber" << enter << QStringList{"confirm"};
        QTest::newRow("Enter in an editable list") << "cboKind" << enter << QStringList{"confirm"};
        QTest::newRow("Enter on a check box") << "chkOption" << enter << QStringList{"confirm"};
        QTest::newRow("Enter in a box with its own action") << "txtOwn" << enter << QStringList{"own"};
        // Enter belongs to the text here, so neither confirm nor cancel may be logged.
        QTest::newRow("Enter in a multi-line box") << "txtLines" << enter << QStringList{};
        QTest::newRow("Space in a line box") << "txtLine" << space << QStringList{};
        // Esc cancels even while 确定 has the focus; it does not press the button.
        QTest::newRow("Esc on 确定") << "cmdOK" << int(Qt::Key_Escape) << QStringList{"cancel"};
        QTest::newRow("Esc in a line box") << "txtLine" << int(Qt::Key_Escape) << QStringList{"cancel"};
    }
    void rule() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QStringList, log);
        Sample sample;
        QVERIFY(TabTo(sample.Control(control)));
        PressKey(key);
        // The complete list is compared, so a key that acts twice fails too.
        QCOMPARE(sample.log, log);
    }

    void enterInAMultiLineBoxAddsALine() {
        Sample sample;
        auto* lines = qobject_cast<QPlainTextEdit*>(sample.Control(QStringLiteral("txtLines")));
        QVERIFY(TabTo(lines));
        QTest::keyClicks(lines, QStringLiteral("a"));
        PressKey(Qt::Key_Return);
        QTest::keyClicks(lines, QStringLiteral("b"));
        QCOMPARE(lines->toPlainText(), QStringLiteral("a\nb"));
        // The Enter that made the new line must not have confirmed the dialog as well.
        QVERIFY(sample.log.isEmpty());
    }

    // Counts presses by the length of the log: one after the held Enter, still one while Space is
    // down, two after Space comes up.
    void heldKeysPressOnce() {
        Sample sample;
        QWidget* button = sample.Control(QStringLiteral("cmdDefault"));
        QVERIFY(TabTo(button));
        // Enter held down: the first press acts, the repeats do not.
        QTest::sendKeyEvent(QTest::Press, button, Qt::Key_Return, '\r', Qt::NoModifier);
        // The last argument marks the event as an automatic repeat, which is how a held key
        // differs from a key struck again. Three repeats must add nothing to the log.
        for (int i = 0; i < 3; ++i)
            QTest::simulateEvent(button, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QTest::sendKeyEvent(QTest::Release, button, Qt::Key_Return, '\r', Qt::NoModifier);
        QCOMPARE(sample.log, QStringList{"默认值"});
        // Space presses when it comes up, not while it is held.
        QTest::sendKeyEvent(QTest::Press, button, Qt::Key_Space, ' ', Qt::NoModifier);
        QTest::simulateEvent(button, true, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QCOMPARE(sample.log, QStringList{"默认值"});
        // The release is what presses the button, so the second entry appears after this line.
        QTest::sendKeyEvent(QTest::Release, button, Qt::Key_Space, ' ', Qt::NoModifier);
        QCOMPARE(sample.log, (QStringList{"默认值", "默认值"}));
    }

    void aDisabledButtonIsNotPressed() {
        Sample sample;
        QWidget* button = sample.Control(QStringLiteral("cmdDefault"));
        button->setEnabled(false);
        // Press() answers whether it pressed something. It gives false for a disabled button and
        // for controls that are not push buttons, here a check box and a line box, and the log
        // stays empty.
        QVERIFY(!DialogKeys::Press(button));
        QVERIFY(!DialogKeys::Press(sample.Control(QStringLiteral("chkOption"))));
        QVERIFY(!DialogKeys::Press(sample.Control(QStringLiteral("txtLine"))));
        QVERIFY(sample.log.isEmpty());
        // An enabled button is pressed and gives true, so the refusals above are due to the
        // controls and not to the dialog.
        QVERIFY(DialogKeys::Press(sample.Control(QStringLiteral("cmdCancel"))));
        QCOMPARE(sample.log, QStringList{"取消"});
    }

    // Every dialog with styled buttons, every button and the kinds of box it has.
    void keysInEveryStyledDialog_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        const int enter = Qt::Key_Return;
        const int space = Qt::Key_Space;
        const int escape = Qt::Key_Escape;
        // Plain pointers keep the table short; the loop below turns them into the QString columns.
        struct Row {
            const char* dialog;
            const char* control;
            int key;
            const char* outcome;
        };
        const Row rows[] = {
            {"frmAdd", "cmdOK", enter, "saved"},
            {"frmAdd", "cmdOK", space, "saved"},
            {"frmAdd", "cmdCancel", enter, "closed"},
            {"frmAdd", "cmdCancel", space, "closed"},
            {"frmAdd", "cmbType", enter, "saved"},
            {"frmAdd", "dtpTime", enter, "saved"},
            {"frmAdd", "txtText", enter, "new line"},
            {"frmAdd", "txtText", escape, "closed"},
            {"frmTaskEdit", "cmdOK", enter, "saved"},
            {"frmTaskEdit", "cmdOK", space, "saved"},
            {"frmTaskEdit", "cmdCancel", enter, "closed"},
            {"frmTaskEdit", "cmdCancel", space, "closed"},
            {"frmTaskEdit", "txtName", enter, "saved"},
            {"frmTaskEdit", "txtContent", enter, "new line"},
            {"frmTaskEdit", "txtName", escape, "closed"},
            {"frmNetworking", "cmdOK", enter, "saved"},
            {"frmNetworking", "cmdOK", space, "saved"},
            {"frmNetworking", "cmdCancel", enter, "closed"},
            {"frmNetworking", "cmdCancel", space, "closed"},
            // Enter saves from every one-line box, as in the other editors.
            {"frmNetworking", "txtName", enter, "saved"},
            {"frmNetworking", "txtTag", enter, "saved"},
            {"frmNetworking", "txtAddress", enter, "new line"},
            {"frmNetworking", "txtName", escape, "closed"},
            {"frmSetup", "cmdOK", enter, "saved"},
            {"frmSetup", "cmdOK", space, "saved"},
            {"frmSetup", "cmdCancel", enter, "closed"},
            {"frmSetup", "cmdCancel", space, "closed"},
            {"frmSetup", "cmdDefault", enter, "defaults"},
            {"frmSetup", "cmdDefault", space, "defaults"},
            {"frmSetup", "txtPw1", enter, "saved"},
            {"frmSetup", "txtDayName", enter, "holiday added"},
            {"frmSetup", "cmdOK", escape, "closed"},
            {"frmLogin", "cmdOK", enter, "passed"},
            {"frmLogin", "cmdOK", space, "passed"},
            {"frmLogin", "cmdCancel", enter, "quit"},
            {"frmLogin", "cmdCancel", space, "quit"},
            {"frmLogin", "txtPw", enter, "passed"},
            {"frmLogin", "txtPw", escape, "quit"},
            {"frmDoSystem", "cmdDo", enter, "shut down"},
            {"frmDoSystem", "cmdDo", space, "shut down"},
            {"frmDoSystem", "cmdCancel", enter, "closed"},
            {"frmDoSystem", "cmdCancel", space, "closed"},
            {"frmDoSystem", "cmdCancel", escape, "closed"},
        };
        for (const Row& row : rows) {
            const QString keyName = row.key == enter   ? QStringLiteral("Enter")
                                    : row.key == space ? QStringLiteral("Space")
                                                       : QStringLiteral("Esc");
            // Makes a separate name for every row, such as "frmAdd: Enter on cmdOK", by which a
            // failure can be found and run alone.
            QTest::addRow("%s: %s on %s", row.dialog, qPrintable(keyName), row.control)
                << QString::fromLatin1(row.dialog) << QString::fromLatin1(row.control) << row.key
                << QString::fromUtf8(row.outcome);
        }
    }
    void keysInEveryStyledDialog() {
        QFETCH(QString, dialog);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        // Leads from the dialog's name to its driver. A name that is not listed gives an empty
        // std::function, and calling that throws, so a new dialog needs an entry here as well as
        // its rows.
        const QHash<QString, std::function<QString(const QString&, int)>> dialogs = {
            {QStringLiteral("frmAdd"), ReminderEditor},       {QStringLiteral("frmTaskEdit"), TaskEditor},
            {QStringLiteral("frmNetworking"), ContactEditor}, {QStringLiteral("frmSetup"), Settings},
            {QStringLiteral("frmLogin"), PasswordPrompt},     {QStringLiteral("frmDoSystem"), Countdown},
        };
        QCOMPARE(dialogs.value(dialog)(control, key), outcome);
    }

    // Every question the program asks, with the answer its default button gives: the one that changes or
    // deletes less.
    void everyQuestionDefaultsToTheSafeAnswer_data() {
        // `reach` is the name of the function that brings the question up. The text is compared
        // whole, so the counts and names in it must match the data which that function prepares.
        QTest::addColumn<QString>("reach");
        QTest::addColumn<QString>("question");
        QTest::addColumn<IMessageBox::Answer>("safe");
        QTest::newRow("reminder starting in the past: 否, not saved")
            << QStringLiteral("PastStart")
            << QStringLiteral("您输入的日期在当前日期之前，这样系统将不能为您提醒，您要这样设置吗？")
            << IMessageBox::Answer::No;
        QTest::newRow("changing one reminder of a series: 否, this one only")
            << QStringLiteral("SeriesEdit")
            << QStringLiteral(
                   "这是一个周期性事务，您是否要更新所有修改数据，按“是”将修改全部事务，按“否”只修改本事务？")
            << IMessageBox::Answer::No;
        QTest::newRow("deleting one reminder of a series: 否, this one only")
            << QStringLiteral("SeriesDelete")
            << QStringLiteral("这是一个周期性提醒，您是否要删除所有的提醒吗？") << IMessageBox::Answer::No;
        // The one row where 是 is the careful answer: it exports the listed contacts, while 否 would
        // export them all.
        QTest::newRow("exporting contacts: 是, the listed ones only")
            << QStringLiteral("Export")
            << QStringLiteral("只导出列表中的 2 个联系人吗？\r\n选“否”导出全部联系人。")
            << IMessageBox::Answer::Yes;
        QTest::newRow("importing a calendar with actions: 否, the reminders without them")
            << QStringLiteral("ImportActions")
            << QStringLiteral(
                   "日历中有 1 个提醒带有操作：\r\n“下班关机”：关机\r\n\r\n要连同这些操作一起导入吗？"
                   "选“否”则只导入提醒本身。")
            << IMessageBox::Answer::No;
        QTest::newRow("restoring a backup: 否, nothing replaced")
            << QStringLiteral("Restore")
            << QStringLiteral("用 2009-03-15 的备份替换现在的全部提醒、任务、联系人、待办事项和设置吗？\n"
                              "当前：提醒 0、任务 0、联系人 0；备份：提醒 0、任务 0、联系人 0\n"
                              "现在的数据会另存在备份文件夹中。")
            << IMessageBox::Answer::No;
    }
    // Brings up one question in a fresh World, gives the expected answer and then looks at how the
    // question was asked.
    void everyQuestionDefaultsToTheSafeAnswer() {
        QFETCH(QString, reach);
        QFETCH(QString, question);
        QFETCH(IMessageBox::Answer, safe);
        // A name in the table needs an entry here, for the same reason as in the table of dialogs.
        const QHash<QString, std::function<void(World&)>> questions = {
            {QStringLiteral("PastStart"), PastStart},         {QStringLiteral("SeriesEdit"), SeriesEdit},
            {QStringLiteral("SeriesDelete"), SeriesDelete},   {QStringLiteral("Export"), Export},
            {QStringLiteral("ImportActions"), ImportActions}, {QStringLiteral("Restore"), Restore},
        };
        World world;
        // Set before the window opens, because the question is asked and answered while the
        // function below is still running.
        world.services.messageBox.answers = {safe};
        questions.value(reach)(world);
        // Comes before first() is used, which needs a list that is not empty. It also catches the
        // functions that returned early because their data was not there.
        QVERIFY(!world.services.messageBox.shown.isEmpty());
        QCOMPARE(world.services.messageBox.shown.first(), question);
        QCOMPARE(world.services.messageBox.icons.first(), IMessageBox::Icon::Question);
        // The answer given above does not decide this: the default is the one that came with the
        // question. Later messages, if there are some, are not looked at.
        QCOMPARE(world.services.messageBox.defaults.first(), safe);
    }

    void countdownOpensWithCancelFocused() {
        World world;
        QPointer<frmDoSystem> window = new frmDoSystem;
        window->ShowMe(1);
        ShowActive(window);
        // Checked before a key is sent, so the focus found is the one the window chose itself when
        // it opened.
        QCOMPARE(QApplication::focusWidget(), Child<QWidget>(window, QStringLiteral("cmdCancel")));
        // A stray Enter while the window pops up cancels; it never shuts the computer down.
        PressKey(Qt::Key_Return);
        // The window may be deleted a little after the key, so the check is repeated while events
        // are handled.
        QTRY_VERIFY(window.isNull());
        // The list must be empty altogether, so other power actions would fail here as well as a
        // shutdown.
        QVERIFY(world.power.calls.isEmpty());
    }
};

QTEST_MAIN(TestDialogKeys)
#include "test_dialogkeys.moc"
