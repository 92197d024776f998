/*
 * Drives the real reminder editor window the way a user does and checks what it shows, asks and
 * writes. A test first builds a World, which fixes the clock, opens a database and puts fakes in
 * place of the services, and then an Editor, which holds the window and finds its controls by
 * name. The editor blocks in a modal loop while open, so the steps run as a callback posted before
 * it opens, and Run reports whether the window closed by itself. Results are then read from the
 * tRemind table through Row, Column and RowCount, and from what the fakes recorded. Tests that
 * come in a pair with a _data slot run once for each row of that table.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesRemind.h"
#include "FakesWindows.h"

#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "store/AutoRecord.h"
#include "store/Database.h"
#include "store/frmTypeEdit.h"
#include "widgets/ChildWindow.h"
#include "widgets/QtMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
const QDate kToday(2009, 3, 15); // a Sunday
// The odd 20 seconds matter: a start of 14:30 lies before this moment but in the same minute, and
// checksInOrder expects it to pass without a question.
const QDateTime kNow(kToday, QTime(14, 30, 20));

// Stands in for the main window. It gives the editor a current time and keeps the last help text
// written to it, so that a test can read it back.
class FakeMainFrame final : public IMainFrame {
public:
    // Starts with some text, because an empty one could not show that the editor clears it.
    QString help = QStringLiteral("主窗口的帮助");
    // Stays at the fixed moment in 2009 even in the tests that move services.clock to 2026; the
    // two clocks are set apart from each other.
    QDateTime CurrentDate() const override { return kNow; }
    void SetHelpText(const QString& text) override { help = text; }
    void SaveToDo() override {}
};

// The surroundings of one test, built anew each time so that no rows, answers or recorded calls
// carry over. Members are destroyed in reverse order, so each guard goes before the fake it points
// to; keep a guard declared after its fake.
struct World {
    TestServices services;
    RemindFakes fakes;
    FakeFileDialog files;
    ServiceGuard<IFileDialog> filesGuard{&files};
    FakeMainFrame frame;
    ServiceGuard<IMainFrame> frameGuard{&frame};

    // The clock is set before the database is opened. Without a database no result would mean
    // anything, so qFatal ends the whole run instead of failing one test.
    World() {
        services.clock.now = kNow;
        if (!services.OpenDatabase())
            qFatal("no database");
    }
    // Today's reminders sit in a global list that outlives the test. A destructor body runs before
    // the members are destroyed, so the list is emptied while the services and fakes still exist.
    ~World() { ClearTodayReminds(); }
};

// One row of tRemind as the texts the database holds.
QStringList Row(const QString& where, const QVariantList& values = {}) {
    // The condition is appended as it stands and its question marks are filled from `values`; an
    // empty one reads the table unfiltered. The order of the columns is the order tests compare
    // against: positions 0 to 13 are the values and RemindID comes last at 14, so mid(0, 14) drops
    // the id.
    const std::optional<RecordSet> set =
        Select(QStringLiteral("select RemindType, RemindDate, RemindTime, IsShowForm, FormType, RemindText, "
                              "WorkType, WorkText, SoundFile, IsTask, pcSound, TypeValue, RemindAssort, "
                              "GroupID, RemindID from tRemind ") +
                   where,
               values);
    // A failed query and one without a match both give an empty list, which cannot equal the
    // filled row a test expects.
    if (!set || set->rows.isEmpty())
        return {};
    QStringList row;
    // Takes the first record alone and the query sets no order, so the condition has to pick one
    // row or the table hold just one.
    for (int i = 0; i < set->rows.first().count(); ++i)
        row.append(NullToText(set->rows.first().value(i)));
    return row;
}

// One column of the whole table as texts, by day and then by id, so a series comes out in the
// order of its days and index 1 is its second day. The column name is put into the SQL text
// because a name cannot be bound as a value.
QStringList Column(const QString& column) {
    QStringList values;
    if (const std::optional<RecordSet> set =
            Select(QStringLiteral("select %1 from tRemind order by RemindDate, RemindID").arg(column))) {
        for (const QSqlRecord& row : set->rows)
            values.append(NullToText(row.value(0)));
    }
    return values;
}

// Counts through the id column.
int RowCount() {
    return Column(QStringLiteral("RemindID")).size();
}

// The editor under test and its controls, found by name.
struct Editor {
    // Held by value, so the window lives as long as this struct and can be closed without being
    // deleted.
    frmAdd window;
    // Looks the control up by object name and type together, so a control of another type counts
    // as missing. It ends the run with qFatal, as the QtTest check macros return without a value
    // and so cannot be used in a function that returns one.
    template <class T> T* Get(const char* name) const {
        T* child = window.findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr)
            qFatal("no control %s", name);
        return child;
    }
    QComboBox* Kind() const { return Get<QComboBox>("cmbRemindType"); }
    QLineEdit* Count() const { return Get<QLineEdit>("txtUnit"); }
    QSpinBox* Spin() const { return Get<QSpinBox>("udUnit"); }
    QLabel* SetDay() const { return Get<QLabel>("lblSetDay"); }
    QLabel* Unit() const { return Get<QLabel>("lblUnit"); }
    QLineEdit* Help() const { return Get<QLineEdit>("txtHelp"); }
    QDateEdit* Date() const { return Get<QDateEdit>("dtpDate"); }
    QTimeEdit* Time() const { return Get<QTimeEdit>("dtpTime"); }
    QComboBox* AfterTime() const { return Get<QComboBox>("cboAfterTime"); }
    QComboBox* Category() const { return Get<QComboBox>("cmbType"); }
    QPlainTextEdit* Text() const { return Get<QPlainTextEdit>("txtText"); }
    QCheckBox* ShowForm() const { return Get<QCheckBox>("chkIsShowForm"); }
    QCheckBox* Beep() const { return Get<QCheckBox>("chkSound0"); }
    QCheckBox* Music() const { return Get<QCheckBox>("chkSound1"); }
    QLineEdit* SoundFile() const { return Get<QLineEdit>("txtSoundFile"); }
    QComboBox* Action() const { return Get<QComboBox>("imgcboWorkType"); }
    QGroupBox* WorkFile() const { return Get<QGroupBox>("fraWorkFile"); }
    // The three targets differ by the digit in the name: Target(1) looks for "optFile1". As the
    // tests show, 0 is a file, 1 a web address and 2 a mail address. The temporary string lives
    // until the full expression ends, long enough for Get.
    QRadioButton* Target(int kind) const {
        return Get<QRadioButton>(qPrintable(QStringLiteral("optFile%1").arg(kind)));
    }
    QLineEdit* File() const { return Get<QLineEdit>("txtFile"); }
    QWidget* Ok() const { return Get<QWidget>("cmdOK"); }
    QWidget* Cancel() const { return Get<QWidget>("cmdCancel"); }
    QTabWidget* Tabs() const { return Get<QTabWidget>("tabThis"); }
    // Asks the window and not the application, so it still names the control last given the focus
    // while a message is in front.
    QWidget* Focused() const { return window.focusWidget(); }

    // Page 0 is "常规" and page 1 is "提醒".
    void ShowPage(int page) const { Tabs()->setCurrentIndex(page); }

    // Picks an entry the way a user does: opens the list and clicks the entry.
    void Choose(QComboBox* combo, int index) const {
        // A control on the page behind is hidden and cannot be used with the mouse, so its page is
        // brought to the front first. What does not lie on pageRemind is taken to be on page 0.
        ShowPage(combo->window() == &window && Get<QWidget>("pageRemind")->isAncestorOf(combo) ? 1 : 0);
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        // The list opens in a window of its own, which may take a moment. If this check fails it
        // leaves Choose and not the test: the test is marked as failed, but its next step still
        // runs.
        QTRY_VERIFY(view->isVisible());
        // visualRect answers in the coordinates of the viewport, which is why the click below goes
        // to the viewport and not to the view.
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        // Waits for the list to go, so that the next step does not meet an open popup.
        QTRY_VERIFY(!view->isVisible());
    }
    // The text must match an entry in full and in case; findText gives -1 otherwise, which is no
    // entry at all.
    void Choose(QComboBox* combo, const QString& entry) const { Choose(combo, combo->findText(entry)); }

    // Types as a user does: plain keys for ASCII, the input method's committed text for the rest.
    void Type(QWidget* box, const QString& text) const {
        // Gives the focus but does not change the page: the events go straight to the box, even
        // when its page is behind. An empty text therefore does nothing but move the focus.
        box->setFocus();
        bool ascii = true;
        // Accepts the space up to the tilde. One character outside that range sends the whole text
        // as a single commit, so "it's" is typed key by key while "家'庭" arrives in one piece.
        for (QChar c : text)
            ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
        if (ascii) {
            QTest::keyClicks(box, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers at once, so the text is in the box on return and the event can live
        // on the stack.
        QApplication::sendEvent(box, &commit);
    }
    // Empties the box and types key by key, so each key passes the box's own check separately and
    // a refused one is dropped alone. An empty text leaves the box empty, which is what
    // emptyCountSavesOneRow needs.
    void ReplaceCount(const QString& text) const {
        Count()->setFocus();
        Count()->selectAll();
        QTest::keyClick(Count(), Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(Count(), text);
    }
    // Brings the control's page to the front and clicks close to its top left corner. A check box
    // or radio button reacts on its mark and text alone, and the middle of a wide one can lie
    // beside them.
    void Click(QWidget* control) const {
        ShowPage(Get<QWidget>("pageRemind")->isAncestorOf(control) ? 1 : 0);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Leaves the page as it is, where Click would turn to the first one.
    void Confirm() const { QTest::mouseClick(Ok(), Qt::LeftButton, {}, QPoint(5, 5)); }

    // Opens the editor by `open` and runs `drive` inside its modal loop; closes it afterwards if left open.
    // True when the editor had closed by itself.
    bool Run(const std::function<void()>& open, const std::function<void()>& drive) {
        bool closedByItself = false;
        // Posted before open() is called, because open() does not return until the window is
        // closed; the timer then fires inside the modal loop. The captured references stay valid,
        // since Run is still waiting in open().
        QTimer::singleShot(0, &window, [&] {
            if (QApplication::activeModalWidget() != &window)
                qWarning("the editor is not the modal window");
            drive();
            // Taken right after the steps and before the window is closed below, so it tells a
            // window that accepted the input from one that stayed open.
            closedByItself = !window.isVisible();
            // A check that fails inside `drive` leaves that callback alone, so control still gets
            // here. Without CloseMe the modal loop would go on and the test would hang.
            if (window.isVisible())
                window.CloseMe();
        });
        open();
        return closedByItself;
    }
    // Opens the editor for a new reminder. An invalid moment stands for none given, and the editor
    // then starts at today and now.
    bool New(const QDateTime& moment, const std::function<void()>& drive) {
        return Run([&] { window.ShowMe(moment); }, drive);
    }
};

// As ISO text, because the data table keeps its days as strings that checksInOrder parses back.
QString Yesterday() {
    return kToday.addDays(-1).toString(Qt::ISODate);
}
} // namespace

// Each test builds its World before its Editor, because the window needs the services and the
// database, and the Editor is then destroyed first. Checks made inside the callback see the open
// window; checks after New or Run see what was saved.
class TestFrmAdd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. QtTest runs none of them if it fails, and the message then
    // carries the reason in `error`.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void opensModalWithItsStartMoment_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        // The invalid date-time leads to 15 March 14:30: the 20 seconds of the current time are
        // not in the box.
        QTest::newRow("none given: today, now") << QDateTime() << kToday << QTime(14, 30);
        QTest::newRow("schedule grid row 14:00")
            << QDateTime(QDate(2009, 3, 20), QTime(14, 0)) << QDate(2009, 3, 20) << QTime(14, 0);
    }
    void opensModalWithItsStartMoment() {
        QFETCH(QDateTime, moment);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        World world;
        // Recorded before the window opens, as the editor fills its category list on opening. The
        // apostrophe shows that a quote gets through storing and reading.
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("工作"));
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("it's"));
        Editor editor;
        editor.New(moment, [&] {
            QCOMPARE(QApplication::activeModalWidget(), &editor.window);
            QCOMPARE(editor.window.windowTitle(), QStringLiteral("任务安排"));
            // Equal smallest and largest sizes mean that the window cannot be resized.
            QCOMPARE(editor.window.minimumSize(), editor.window.maximumSize());
            QVERIFY(!(editor.window.windowFlags() & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(editor.Tabs()->tabText(0), QStringLiteral("常规"));
            QCOMPARE(editor.Tabs()->tabText(1), QStringLiteral("提醒"));
            QCOMPARE(editor.Date()->date(), day);
            QCOMPARE(editor.Time()->time(), time);
            QCOMPARE(editor.Date()->displayFormat(), QStringLiteral("yyyy年MM月dd日"));
            QCOMPARE(editor.Kind()->currentText(), QStringLiteral("执行一次"));
            QCOMPARE(editor.Category()->count(), 2);
            QCOMPARE(editor.Category()->itemText(1), QStringLiteral("it's"));
            // The known categories are offered, but none is chosen beforehand.
            QCOMPARE(editor.Category()->currentText(), QString());
            QVERIFY(editor.ShowForm()->isChecked());
            QCOMPARE(editor.Action()->count(), 6);
            QCOMPARE(editor.Action()->currentText(), QStringLiteral("无操作"));
            QCOMPARE(editor.Action()->itemText(5), QStringLiteral("关机"));
            QVERIFY(!editor.Action()->itemIcon(2).isNull());
            QVERIFY(editor.WorkFile()->isHidden());
            QVERIFY(editor.Target(0)->isChecked());
            QCOMPARE(editor.Get<QComboBox>("cmbBeepType")->currentText(), QStringLiteral("默认铃声"));
            QVERIFY(!editor.Get<QComboBox>("cmbBeepType")->isEnabled());
            const QList<QAction*> styles = editor.Get<QToolBar>("tbrFormType")->actions();
            QCOMPARE(styles.size(), 3);
            // The first pop-up style is the one set on opening; position 0 is saved as FormType 1.
            QVERIFY(styles.at(0)->isChecked());
            QVERIFY(!styles.at(1)->isChecked() && !styles.at(2)->isChecked());
            QVERIFY(!styles.at(2)->icon().isNull());
            QCOMPARE(styles.at(1)->toolTip(), QStringLiteral("窗口样式"));
            QCOMPARE(editor.Get<QToolButton>("cmdSetupType")->toolTip(), QStringLiteral("编辑分类信息"));
        });
    }

    void everyInputIsNamedByItsLabel() {
        World world;
        Editor editor;
        editor.New(QDateTime(), [&] {
            const QList<QLabel*> labels = editor.window.findChildren<QLabel*>();
            QStringList buddied;
            for (const QLabel* label : labels) {
                // Labels that name no input, such as the unit behind the count, have no buddy and
                // are passed over.
                if (label->buddy() != nullptr) {
                    QCOMPARE(label->buddy()->accessibleName(), label->text());
                    buddied.append(label->text());
                }
            }
            // Both lists are sorted, so the order in which the window creates its labels does not
            // matter.
            buddied.sort();
            QStringList expected({QStringLiteral("周期设置"), QStringLiteral("执行"), QStringLiteral("提示"),
                                  QStringLiteral("开始日期"), QStringLiteral("分类"),
                                  QStringLiteral("任务内容"), QStringLiteral("执行动作")});
            expected.sort();
            QCOMPARE(buddied, expected);
            // These controls are not the buddy of any label, so it is checked that they have a
            // name of their own; the control's name is the message on failure.
            for (const char* name :
                 {"dtpTime", "cboAfterTime", "txtSoundFile", "txtFile", "cmdOK", "cmdCancel"})
                QVERIFY2(!editor.Get<QWidget>(name)->accessibleName().isEmpty(), name);
            QCOMPARE(editor.Text()->font().pointSize(), 12);
        });
    }

    void emptiesTheMainWindowsHelpTextWhenInFront() {
        World world;
        Editor editor;
        editor.New(QDateTime(), [&] {
            // The fake starts with text, so an empty one here shows that opening the editor
            // cleared it.
            QCOMPARE(world.frame.help, QString());
            // Another window comes in front, the main window writes its help, then the editor is back.
            QWidget other;
            other.show();
            // Sets the active window within the application directly, without waiting for a window
            // manager that may not be there in a test run.
            QApplication::setActiveWindow(&other);
            world.frame.help = QStringLiteral("新的帮助");
            editor.window.activateWindow();
            // activateWindow is a mere request to the window system, so the application is told as
            // well. QTRY_COMPARE then allows for the change arriving through the event loop.
            QApplication::setActiveWindow(&editor.window);
            QTRY_COMPARE(world.frame.help, QString());
        });
    }

    // The editor is modal to its window only: a reminder that pops up while it is open is answered with
    // real clicks, and the editor goes on.
    void aPopupWhileTheEditorIsOpenIsAnsweredByClicks() {
        World world;
        QWidget owner;
        owner.show();
        Editor editor;
        // The flags are passed on because setParent with the parent alone would turn the window
        // into a plain child placed inside the owner.
        editor.window.setParent(&owner, editor.window.windowFlags());
        const cRemindRef remind = std::make_shared<cRemind>();
        remind->RemindText = QStringLiteral("开会");
        // A time without a day. Once snoozed it has one, and that is how the check on HasDay below
        // knows that the clicks took effect.
        remind->RemindTime = cMoment::TimeOfDay(QTime(14, 30));
        editor.New(kNow, [&] {
            // The pointer turns null when the popup is deleted, so the later wait on !popup shows
            // that it went away by itself after OK.
            QPointer<RemindPopup> popup = new frmRemindShow;
            popup->ShowMe(remind);
            QVERIFY(QTest::qWaitForWindowExposed(popup));
            // Clicks through the window system, where a modal window blocks the others.
            const auto click = [&](const char* name) {
                QWidget* control = popup->findChild<QWidget*>(QString::fromLatin1(name));
                // Clicks sent to the window use its own coordinates, so the middle of the control
                // is mapped to them first.
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                                  control->mapTo(popup.data(), control->rect().center()));
            };
            click("optSnooze");
            click("cmdOK");
            QVERIFY(remind->RemindTime.HasDay());
            QTRY_VERIFY(!popup);
            // The popup's end must not have ended the editor's modal state with it.
            QCOMPARE(QApplication::activeModalWidget(), &editor.window);
        });
        // A parent deletes its children, but this window belongs to the Editor struct and is not
        // on the heap, so it is taken off the owner again.
        editor.window.setParent(nullptr);
    }

    void recurrenceOfEachKind_data() {
        // `kind` is the position in the recurrence list. `count` is the number the editor proposes
        // when that kind is chosen: 30 for daily and weekly, 12 for monthly, 10 for yearly.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("setDay");
        QTest::addColumn<bool>("countEnabled");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("help");
        const QString none;
        QTest::newRow("once") << 0 << "2009年03月26日" << false << "10"
                              << "次" << none;
        QTest::newRow("daily") << 1 << "自2009年03月26日每天执行" << true << "30"
                               << "天"
                               << "养成一个良好的习惯至少要21天，我们建议您设置为30天。";
        // 26 March 2009 is a Thursday, day 4 in Qt's count from Monday. The name is taken from the
        // system locale, so the expected text follows the machine the test runs on.
        QTest::newRow("weekly") << 2 << QStringLiteral("每周") + QLocale::system().dayName(4) << true << "30"
                                << "周" << none;
        QTest::newRow("monthly") << 3 << "每月26日" << true << "12"
                                 << "月" << none;
        QTest::newRow("yearly") << 4 << "每年03月26日" << true << "10"
                                << "年" << none;
        // This kind sets no unit of its own, so the "次" of the opening state is still there.
        QTest::newRow("at start-up: unit kept") << 5 << "本系统启动时，将出现此提醒！" << true << "1"
                                                << "次" << none;
    }
    void recurrenceOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, setDay);
        QFETCH(bool, countEnabled);
        QFETCH(QString, count);
        QFETCH(QString, unit);
        QFETCH(QString, help);
        World world;
        Editor editor;
        editor.New(QDateTime(QDate(2009, 3, 26), QTime(9, 0)), [&] {
            // On opening: once.
            QCOMPARE(editor.SetDay()->text(), QStringLiteral("2009年03月26日"));
            QVERIFY(!editor.Spin()->isEnabled());
            QCOMPARE(editor.Count()->text(), QStringLiteral("10"));
            QCOMPARE(editor.Unit()->text(), QStringLiteral("次"));
            // Kind 0 is the opening state and has just been checked, so nothing is chosen for it.
            if (kind != 0)
                editor.Choose(editor.Kind(), kind);
            QCOMPARE(editor.SetDay()->text(), setDay);
            // The number box and its arrows are two controls, and both have to follow the kind.
            QCOMPARE(editor.Spin()->isEnabled(), countEnabled);
            QCOMPARE(editor.Count()->isEnabled(), countEnabled);
            QCOMPARE(editor.Count()->text(), count);
            QCOMPARE(editor.Unit()->text(), unit);
            QCOMPARE(editor.Help()->text(), help);
        });
    }

    // A start already past: a single reminder is questioned, a series with days still ahead is not, and its
    // hint says that only the days gone by are skipped.
    void pastStartOfASeries_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("hinted");
        // All rows start on 10 March 2009 at 09:00, five days before today.
        QTest::newRow("once") << 0 << 1 << true << false;
        // Thirty days from 10 March run to 8 April, so there are days ahead of 15 March.
        QTest::newRow("daily, days ahead") << 1 << 30 << false << true;
        // The days are 10, 11 and 12 March, all gone by, so the series is questioned like a single
        // reminder.
        QTest::newRow("daily, all past") << 1 << 3 << true << false;
        // The days are 10 and 17 March; the second is still to come.
        QTest::newRow("weekly, one week ahead") << 2 << 2 << false << true;
        // A count of 1 leaves 10 March alone, so a series of one behaves like a single reminder.
        QTest::newRow("monthly, one row") << 3 << 1 << true << false;
    }
    void pastStartOfASeries() {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(bool, asked);
        QFETCH(bool, hinted);
        World world;
        // With No to the question nothing is written, so the number of rows also shows whether it
        // was asked.
        world.services.messageBox.answers = {IMessageBox::Answer::No};
        Editor editor;
        const QString hint = QStringLiteral("开始时间已过：已过去的几次不再提醒，以后的照常提醒。");
        editor.New(QDateTime(kToday.addDays(-5), QTime(9, 0)), [&] {
            if (kind != 0) {
                editor.Choose(editor.Kind(), kind);
                // Choosing the kind has put in its own count, so that is selected and typed over.
                editor.Count()->selectAll();
                editor.Type(editor.Count(), QString::number(count));
            }
            QCOMPARE(editor.Help()->text() == hint, hinted);
            editor.Type(editor.Text(), QStringLiteral("开会"));
            editor.Confirm();
        });
        QCOMPARE(world.services.messageBox.shown.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(world.services.messageBox.shown.first(),
                     QStringLiteral("您输入的日期在当前日期之前，这样系统将不能为您提醒，您要这样设置吗？"));
        // The days already gone get their rows too: the daily series of 30 writes 30 rows,
        // although five of its days lie before today.
        QCOMPARE(RowCount(), asked ? 0 : count);
    }

    void startDayChangeShowsTheRecurrenceAgainWithItsCount() {
        World world;
        Editor editor;
        editor.New(QDateTime(QDate(2009, 3, 20), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每天执行"));
            editor.ReplaceCount(QStringLiteral("45"));
            // The typed number has to reach the spin box behind the text box.
            QCOMPARE(editor.Spin()->value(), 45);
            editor.Date()->setFocus();
            // Up changes the section that is current, so the day is picked first; otherwise the
            // year or the month could move.
            editor.Date()->setCurrentSection(QDateTimeEdit::DaySection);
            QTest::keyClick(editor.Date(), Qt::Key_Up);
            QCOMPARE(editor.Date()->date(), QDate(2009, 3, 21));
            // A new start day shows the recurrence afresh, and the typed 45 gives way to the 30
            // that daily proposes.
            QCOMPARE(editor.Count()->text(), QStringLiteral("30"));
            QCOMPARE(editor.SetDay()->text(), QStringLiteral("自2009年03月21日每天执行"));
            editor.Choose(editor.Kind(), QStringLiteral("每月执行"));
            QTest::keyClick(editor.Date(), Qt::Key_Up);
            QCOMPARE(editor.SetDay()->text(), QStringLiteral("每月22日"));
        });
    }

    void countTakesWholeNumbersUpTo500() {
        World world;
        Editor editor;
        editor.New(QDateTime(QDate(2009, 3, 20), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每天执行"));
            // Keys are judged one at a time: 5 and 50 are allowed, 501 is above 500 and refused,
            // and so is 507.
            editor.ReplaceCount(QStringLiteral("5017"));
            QCOMPARE(editor.Count()->text(), QStringLiteral("50"));
            // The letters and the minus sign are refused and the 3 is left.
            editor.ReplaceCount(QStringLiteral("ab-3"));
            QCOMPARE(editor.Count()->text(), QStringLiteral("3"));
            editor.ReplaceCount(QStringLiteral("499"));
            // The first Up goes from 499 to 500, the second has to stop there.
            QTest::keyClick(editor.Count(), Qt::Key_Up);
            QTest::keyClick(editor.Count(), Qt::Key_Up);
            QCOMPARE(editor.Count()->text(), QStringLiteral("500"));
        });
    }

    void onceAfterDailyKeepsTheCountAndSavesOneRow() {
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 20), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每天执行"));
            QCOMPARE(editor.Count()->text(), QStringLiteral("30"));
            editor.Choose(editor.Kind(), QStringLiteral("执行一次"));
            QVERIFY(!editor.Count()->isEnabled());
            // Going back to once disables the box but does not bring back its opening count of 10.
            QCOMPARE(editor.Count()->text(), QStringLiteral("30"));
            editor.Type(editor.Text(), QStringLiteral("开会"));
            editor.Confirm();
        });
        QVERIFY(closed);
        // The type is one character for the kind, a blank for once, followed by the count in three
        // digits. The 30 left from daily is saved, yet one row is written.
        QCOMPARE(Column(QStringLiteral("RemindType")), QStringList({QStringLiteral(" 030")}));
        // A single reminder belongs to no series, so its group is empty.
        QCOMPARE(Column(QStringLiteral("GroupID")), QStringList({QString()}));
    }

    void emptyCountSavesOneRow() {
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 20), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每周执行"));
            editor.ReplaceCount(QString());
            editor.Type(editor.Text(), QStringLiteral("开会"));
            editor.Confirm();
        });
        QVERIFY(closed);
        // An empty count is saved as 000, and the start day still gets its row.
        QCOMPARE(Column(QStringLiteral("RemindType")), QStringList({QStringLiteral("W000")}));
    }

    void quickTimeMovesTheTimeShown() {
        World world;
        Editor editor;
        // Opened at 16:00 while the clock says 14:30, so that a shift counted from the clock would
        // give other times than one counted from the time shown.
        editor.New(QDateTime(kToday, QTime(16, 0)), [&] {
            editor.Choose(editor.AfterTime(), QStringLiteral("5分钟后"));
            QCOMPARE(editor.Time()->time(), QTime(16, 5));
            // Choosing the same entry again has to add again: 16:00, 16:05, 16:10. After that 30
            // minutes less give 15:40 and 20 more give 16:00.
            editor.Choose(editor.AfterTime(), QStringLiteral("5分钟后"));
            QCOMPARE(editor.Time()->time(), QTime(16, 10));
            editor.Choose(editor.AfterTime(), QStringLiteral("30分钟前"));
            QCOMPARE(editor.Time()->time(), QTime(15, 40));
            editor.Choose(editor.AfterTime(), QStringLiteral("20分钟后"));
            QCOMPARE(editor.Time()->time(), QTime(16, 0));
            // The one entry here that takes the time from the clock: 14:30, whatever was shown
            // before.
            editor.Choose(editor.AfterTime(), QStringLiteral("现在时间"));
            QCOMPARE(editor.Time()->time(), QTime(14, 30));
        });
    }

    void checksInOrder_data() {
        // The rows follow the order of the checks: start in the past, target file, text, sound
        // file. `answers` are given to the questions in turn, `focus` names the control at fault
        // and is empty when the reminder is saved, and `rows` is what the table then holds.
        QTest::addColumn<QString>("day"); // ISO date
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("target"); // "-": no file action; "web": the web kind
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("showForm");
        QTest::addColumn<QString>("sound"); // "-": none; "gone": chosen, then deleted; "ok": a file
        QTest::addColumn<QList<IMessageBox::Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("rows");
        using A = IMessageBox::Answer;
        const QString past =
            QStringLiteral("您输入的日期在当前日期之前，这样系统将不能为您提醒，您要这样设置吗？");
        const QString noFile = QStringLiteral("您选择的执行文件不存在，请重新选择！");
        const QString noText = QStringLiteral("请输入提醒文字！");
        const QString noSound = QStringLiteral("您选择的声音文件不存在，请重新选择！");
        const QString today = kToday.toString(Qt::ISODate);
        const QString tomorrow = kToday.addDays(1).toString(Qt::ISODate);
        const QString text = QStringLiteral("开会");
        QTest::newRow("today a minute past, No") << today << QTime(14, 29) << "-" << text << true << "-"
                                                 << QList<A>{A::No} << QStringList{past} << "dtpDate" << 0;
        QTest::newRow("today a minute past, Yes") << today << QTime(14, 29) << "-" << text << true << "-"
                                                  << QList<A>{A::Yes} << QStringList{past} << "" << 1;
        // 14:30:00 is earlier than the current 14:30:20, but the comparison goes by the minute.
        QTest::newRow("today this minute")
            << today << QTime(14, 30) << "-" << text << true << "-" << QList<A>{} << QStringList{} << "" << 1;
        // The day counts before the time: 14:29 tomorrow is not past, although 14:29 today is.
        QTest::newRow("tomorrow, earlier time") << tomorrow << QTime(14, 29) << "-" << text << true << "-"
                                                << QList<A>{} << QStringList{} << "" << 1;
        // The reverse case: 20:00 is later than now, but the day is gone.
        QTest::newRow("yesterday, later time, No")
            << Yesterday() << QTime(20, 0) << "-" << text << true << "-" << QList<A>{A::No}
            << QStringList{past} << "dtpDate" << 0;
        QTest::newRow("missing target file") << tomorrow << QTime(9, 0) << "/no/such/file" << text << true
                                             << "-" << QList<A>{} << QStringList{noFile} << "txtFile" << 0;
        // An empty path is treated as a missing file.
        QTest::newRow("empty target path") << tomorrow << QTime(9, 0) << "" << text << true << "-"
                                           << QList<A>{} << QStringList{noFile} << "txtFile" << 0;
        QTest::newRow("web target: no file check") << tomorrow << QTime(9, 0) << "web" << text << true << "-"
                                                   << QList<A>{} << QStringList{} << "" << 1;
        QTest::newRow("empty text") << tomorrow << QTime(9, 0) << "-"
                                    << "" << true << "-" << QList<A>{} << QStringList{noText} << "txtText"
                                    << 0;
        // Text is asked for when the reminder shows a window; without one an empty text is saved.
        QTest::newRow("empty text without pop-up")
            << tomorrow << QTime(9, 0) << "-"
            << "" << false << "-" << QList<A>{} << QStringList{} << "" << 1;
        QTest::newRow("sound file deleted after choosing")
            << tomorrow << QTime(9, 0) << "-" << text << true << "gone" << QList<A>{} << QStringList{noSound}
            << "txtSoundFile" << 0;
        QTest::newRow("sound file there") << tomorrow << QTime(9, 0) << "-" << text << true << "ok"
                                          << QList<A>{} << QStringList{} << "" << 1;
        // Yes to the question lets the checks go on, and the first fault then ends them: the empty
        // text and the missing sound are not reported.
        QTest::newRow("all wrong: past asked, then the file")
            << today << QTime(10, 0) << ""
            << "" << true << "gone" << QList<A>{A::Yes} << QStringList{past, noFile} << "txtFile" << 0;
        // With no file action the next fault in line is the text, and the missing sound again goes
        // unreported.
        QTest::newRow("all wrong but the file: the text")
            << today << QTime(10, 0) << "-"
            << "" << true << "gone" << QList<A>{A::Yes} << QStringList{past, noText} << "txtText" << 0;
    }
    void checksInOrder() {
        QFETCH(QString, day);
        QFETCH(QTime, time);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(bool, showForm);
        QFETCH(QString, sound);
        QFETCH(QList<IMessageBox::Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(QString, focus);
        QFETCH(int, rows);
        World world;
        world.services.messageBox.answers = answers;
        const QString soundPath = world.services.folder.dir.filePath(QStringLiteral("ring.wav"));
        Editor editor;
        QStringList focusAtMessage;
        // Notes the focus at the moment a message comes up, since afterwards it could no longer be
        // told whether the focus had moved before or after the message.
        world.services.messageBox.onShow = [&] {
            focusAtMessage.append(editor.Focused() ? editor.Focused()->objectName() : QString());
        };
        const bool closed = editor.New(QDateTime(QDate::fromString(day, Qt::ISODate), time), [&] {
            if (target != QLatin1String("-")) {
                // The target controls are hidden until this action is chosen.
                editor.Choose(editor.Action(), QStringLiteral("打开文件"));
                QVERIFY(editor.WorkFile()->isVisible());
                if (target == QLatin1String("web")) {
                    editor.Click(editor.Target(1));
                } else {
                    editor.Type(editor.File(), target);
                }
            }
            if (sound != QLatin1String("-")) {
                // An empty file will do, as the editor asks whether it exists and these tests do
                // not play it.
                QFile file(soundPath);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.close();
                world.files.chosen = soundPath;
                editor.Click(editor.Get<QWidget>("cmdOpenSoundFile"));
                editor.Click(editor.Music());
                QCOMPARE(editor.SoundFile()->text(), soundPath);
                // Deleted between choosing and OK, so the check has to look at the disk when
                // saving and not when the file is picked.
                if (sound == QLatin1String("gone"))
                    QVERIFY(QFile::remove(soundPath));
            }
            // The box is ticked on opening, so one click unticks it.
            if (!showForm)
                editor.Click(editor.ShowForm());
            editor.Type(editor.Text(), text);
            editor.Confirm();
            if (!focus.isEmpty()) {
                QCOMPARE(editor.Focused()->objectName(), focus);
                // The input at fault has the focus already while its message is read; the question comes
                // first.
                if (focus != QLatin1String("dtpDate"))
                    QCOMPARE(focusAtMessage.last(), focus);
            }
        });
        // Compares the whole list, so an extra message or another order fails as well.
        QCOMPARE(world.services.messageBox.shown, messages);
        for (int i = 0; i < messages.size(); ++i) {
            QCOMPARE(world.services.messageBox.titles.at(i), QStringLiteral("Quillon"));
            // Questions are told from plain messages by their ending. A question offers Yes and No
            // with No as the default; a message has OK and no icon.
            const bool question = messages.at(i).endsWith(QStringLiteral("吗？"));
            QCOMPARE(world.services.messageBox.buttons.at(i),
                     question ? IMessageBox::Buttons::YesNoDefaultNo : IMessageBox::Buttons::Ok);
            QCOMPARE(world.services.messageBox.icons.at(i),
                     question ? IMessageBox::Icon::Question : IMessageBox::Icon::None);
        }
        // The window closes exactly when a row was saved.
        QCOMPARE(closed, rows > 0);
        QCOMPARE(RowCount(), rows);
    }

    void rowsOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("days");
        // An empty count leaves the box alone: once keeps the proposed 10, which goes into the
        // type though one row is written.
        QTest::newRow("once") << 0 << ""
                              << " 010" << QStringList{"2009-03-31"};
        QTest::newRow("daily 3") << 1 << "3"
                                 << "D003" << QStringList{"2009-03-31", "2009-04-01", "2009-04-02"};
        QTest::newRow("weekly 2") << 2 << "2"
                                  << "W002" << QStringList{"2009-03-31", "2009-04-07"};
        // April has no 31st, so its day is the 30th, and May is back at the 31st. Each day is
        // therefore counted from the start; counting on from 30 April would give 30 May.
        QTest::newRow("monthly 3: short month")
            << 3 << "3"
            << "M003" << QStringList{"2009-03-31", "2009-04-30", "2009-05-31"};
        QTest::newRow("yearly 2") << 4 << "2"
                                  << "Y002" << QStringList{"2009-03-31", "2010-03-31"};
        QTest::newRow("at start-up") << 5 << ""
                                     << "A001" << QStringList{"2009-03-31"};
    }
    void rowsOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, count);
        QFETCH(QString, type);
        QFETCH(QStringList, days);
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 31), QTime(8, 5)), [&] {
            if (kind != 0)
                editor.Choose(editor.Kind(), kind);
            // The count box is disabled for once and at start-up, so there is nothing to type for
            // those two.
            if (!count.isEmpty())
                editor.ReplaceCount(count);
            editor.Type(editor.Text(), QStringLiteral("交房租"));
            editor.Confirm();
        });
        QVERIFY(closed);
        QCOMPARE(Column(QStringLiteral("RemindDate")), days);
        // Each row of a series carries the same type, with the full count and not its own number
        // in the series.
        QCOMPARE(Column(QStringLiteral("RemindType")), QStringList(days.size(), type));
        QCOMPARE(Column(QStringLiteral("RemindTime")), QStringList(days.size(), QStringLiteral("08:05")));
        // Column sorts by day, so this is the id of the earliest row, and the whole series, that
        // row included, has it as its group.
        const QString first = Column(QStringLiteral("RemindID")).first();
        // Kinds 1 to 4 repeat on days. Once and at start-up write a single row without a group.
        const bool series = kind >= 1 && kind <= 4;
        QCOMPARE(Column(QStringLiteral("GroupID")), QStringList(days.size(), series ? first : QString()));
    }

    // "工作日执行" writes one row on each workday of the official arrangements: over 春节 2026 the week off
    // is left out and the make-up Saturdays 14 and 28 February are in.
    void workdaySeriesFollowsTheOfficialArrangements() {
        World world;
        // Brings the editor's clock to shortly before the start day, so that the start lies ahead.
        world.services.clock.now = QDateTime(QDate(2026, 2, 10), QTime(9, 0));
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2026, 2, 12), QTime(8, 30)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("工作日执行"));
            QCOMPARE(editor.SetDay()->text(), QStringLiteral("自2026年02月12日每个工作日执行"));
            QCOMPARE(editor.Unit()->text(), QStringLiteral("个工作日"));
            // Days off are left out of this kind anyway, so the separate choice is not offered.
            QVERIFY(!editor.Get<QCheckBox>("chkSkipHolidays")->isVisible());
            editor.ReplaceCount(QStringLiteral("10"));
            editor.Type(editor.Text(), QStringLiteral("晨会"));
            editor.Confirm();
        });
        QVERIFY(closed);
        // The count is a number of workdays here: ten rows are written, however many days lie
        // between. After Saturday 14 February the next is Tuesday the 24th, and Sunday 1 March is
        // left out as usual.
        QCOMPARE(Column(QStringLiteral("RemindDate")),
                 (QStringList{"2026-02-12", "2026-02-13", "2026-02-14", "2026-02-24", "2026-02-25",
                              "2026-02-26", "2026-02-27", "2026-02-28", "2026-03-02", "2026-03-03"}));
        QCOMPARE(Column(QStringLiteral("RemindType")), QStringList(10, QStringLiteral("G010")));
    }

    // "跳过法定节假日" is offered to daily and weekly series: the days off of 春节 2026 are left out, and
    // the box comes back ticked when a row of the series is opened.
    void dailySeriesSkipsTheOfficialDaysOff() {
        World world;
        world.services.clock.now = QDateTime(QDate(2026, 2, 10), QTime(9, 0));
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2026, 2, 12), QTime(21, 0)), [&] {
            // Not offered for once, which is the kind on opening, nor for monthly below.
            QVERIFY(!editor.Get<QCheckBox>("chkSkipHolidays")->isVisible());
            editor.Choose(editor.Kind(), QStringLiteral("每月执行"));
            QVERIFY(!editor.Get<QCheckBox>("chkSkipHolidays")->isVisible());
            editor.Choose(editor.Kind(), QStringLiteral("每天执行"));
            QCheckBox* skip = editor.Get<QCheckBox>("chkSkipHolidays");
            QVERIFY(skip->isVisible());
            QCOMPARE(skip->text(), QStringLiteral("跳过法定节假日"));
            editor.Click(skip);
            QVERIFY(skip->isChecked());
            editor.ReplaceCount(QStringLiteral("12"));
            editor.Type(editor.Text(), QStringLiteral("跑步"));
            editor.Confirm();
        });
        QVERIFY(closed);
        // Here the count is in calendar days before skipping: twelve days run from 12 to 23
        // February, and the days off from the 15th on leave three. In a workday series the count
        // would be the number of rows.
        QCOMPARE(Column(QStringLiteral("RemindDate")),
                 (QStringList{"2026-02-12", "2026-02-13", "2026-02-14"}));
        // The type keeps the 12 that was typed, and the H after it stands for the skipped days
        // off; reopening a row ticks the box from it.
        QCOMPARE(Column(QStringLiteral("RemindType")), QStringList(3, QStringLiteral("D012H")));

        // The collection counts from 1. The shared pointer keeps the record alive while the second
        // editor is open.
        const cRemindRef record = clsRemind().GetByID(Column(QStringLiteral("RemindID")).first())->Item(1);
        Editor again;
        again.Run([&] { again.window.ShowEdit(*record); },
                  [&] {
                      QCOMPARE(again.Kind()->currentText(), QStringLiteral("每天执行"));
                      QVERIFY(again.Get<QCheckBox>("chkSkipHolidays")->isChecked());
                  });
    }

    // A weekly series over the two Mondays off of 春节 2026 has no day left: it is refused, not saved empty.
    void seriesWithOnlyDaysOffIsRefused() {
        World world;
        world.services.clock.now = QDateTime(QDate(2026, 2, 10), QTime(9, 0));
        Editor editor;
        // The two Mondays are 16 and 23 February.
        const bool closed = editor.New(QDateTime(QDate(2026, 2, 16), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每周执行"));
            editor.Click(editor.Get<QCheckBox>("chkSkipHolidays"));
            editor.ReplaceCount(QStringLiteral("2"));
            editor.Type(editor.Text(), QStringLiteral("周会"));
            editor.Confirm();
            // Stays open after the refusal, so the user can change the series without typing it
            // again.
            QVERIFY(editor.window.isVisible());
        });
        QVERIFY(!closed);
        QCOMPARE(world.services.messageBox.shown,
                 QStringList{QStringLiteral("这个周期的每一天都是法定节假日，没有可以提醒的日子。")});
        QCOMPARE(RowCount(), 0);
    }

    void everyValueLandsInItsColumn() {
        World world;
        // The apostrophe in the file name would end an SQL text early if the value were not bound
        // or quoted properly.
        const QString soundPath = world.services.folder.dir.filePath(QStringLiteral("ring's.wav"));
        QFile file(soundPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        world.files.chosen = soundPath;
        // Mixes a quote, the wildcards of LIKE, a backslash and characters that take two QChars
        // each, so a fault in quoting, matching or cutting changes the text.
        const QString text = QStringLiteral("it's 100%_\\ 🎉𠀀 done");
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 16), QTime(9, 30)), [&] {
            // The blanks at both ends are typed on purpose: the row and the remembered list are
            // expected without them.
            editor.Type(editor.Category()->lineEdit(), QStringLiteral("  家'庭 %_🎉  "));
            QApplication::clipboard()->setText(text);
            editor.Text()->setFocus();
            QTest::keySequence(editor.Text(), QKeySequence::Paste);
            // The third style, at position 2, is saved as FormType 3.
            editor.Get<QToolBar>("tbrFormType")->actions().at(2)->trigger();
            editor.Click(editor.Beep());
            editor.Click(editor.Get<QWidget>("cmdOpenSoundFile"));
            editor.Click(editor.Music());
            editor.Choose(editor.Action(), QStringLiteral("打开文件"));
            editor.Click(editor.Target(2));
            // Choosing the mail target puts a sample address into the box, which is selected and
            // typed over below.
            QCOMPARE(editor.File()->text(), QStringLiteral("name@example.com"));
            // There is no file to look for with a mail address, so the button for it is off.
            QVERIFY(!editor.Get<QToolButton>("cmdOpen")->isEnabled());
            editor.File()->selectAll();
            editor.Type(editor.File(), QStringLiteral("o'brien@example.com"));
            editor.Confirm();
        });
        QVERIFY(closed);
        // The table has one row, so no condition is needed.
        const QStringList row = Row(QString());
        // In the order of the select in Row. The target is saved with its kind in front, "Mail:",
        // and the group is empty because this is a single reminder.
        QCOMPARE(
            row.mid(0, 14),
            QStringList({QStringLiteral(" 010"), QStringLiteral("2009-03-16"), QStringLiteral("09:30"),
                         QStringLiteral("1"), QStringLiteral("3"), text, QStringLiteral("2"),
                         QStringLiteral("Mail:o'brien@example.com"), soundPath, QStringLiteral("0"),
                         QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("家'庭 %_🎉"), QString()}));
        QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList),
                 QStringList({QStringLiteral("家'庭 %_🎉")}));
        QCOMPARE(world.files.lastFilter, QStringLiteral("声音文件 (*.wav *.ogg *.oga *.flac);;(*.wav)"));
    }

    void savingReloadsTodaysList() {
        World world;
        // Loads the list first, so that the one entry found later must come from saving.
        LoadTodayReminds();
        QCOMPARE(gReminds.Count(), 0);
        Editor editor;
        // 18:00 today is still ahead of 14:30, so no question gets in the way and the reminder
        // belongs in today's list.
        editor.New(QDateTime(kToday, QTime(18, 0)), [&] {
            editor.Type(editor.Text(), QStringLiteral("下班"));
            editor.Confirm();
        });
        QCOMPARE(gReminds.Count(), 1);
        QCOMPARE(gReminds.Item(1)->RemindText, QStringLiteral("下班"));
    }

    void longTextIsCutAt100Characters() {
        World world;
        Editor editor;
        QString pasted;
        // Each pair is two characters but three QChars, so the text has 120 characters in 180
        // QChars.
        for (int i = 0; i < 60; ++i)
            pasted += QStringLiteral("字🎉");
        editor.New(QDateTime(), [&] {
            QApplication::clipboard()->setText(pasted);
            editor.Text()->setFocus();
            QTest::keySequence(editor.Text(), QKeySequence::Paste);
            const QString shown = editor.Text()->toPlainText();
            // One hundred characters are 150 QChars. A limit counted in QChars would stop after 33
            // pairs and a single 字.
            QCOMPARE(shown, pasted.left(150)); // 50 pairs of one plain and one wide character
            // At the limit a further character is refused and nothing already there is pushed out.
            editor.Type(editor.Text(), QStringLiteral("多"));
            QCOMPARE(editor.Text()->toPlainText(), shown);
        });
    }

    void categoryIsRememberedTrimmedEvenWhenACheckFails() {
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 16), QTime(9, 0)), [&] {
            editor.Type(editor.Category()->lineEdit(), QStringLiteral("  工作  "));
            // The category is recorded before the checks run, so it is kept although the missing
            // text stops the saving.
            editor.Confirm(); // no text
        });
        QVERIFY(!closed);
        QCOMPARE(world.services.messageBox.shown, QStringList({QStringLiteral("请输入提醒文字！")}));
        QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), QStringList({QStringLiteral("工作")}));
        QCOMPARE(RowCount(), 0);
    }

    void failedAddKeepsTheWindowOpenAndLeavesNoRow() {
        World world;
        // Lets two inserts through and refuses the third, so a daily series of 30 breaks off in
        // the middle. In SQLite, abort undoes the refused statement alone, so finding no rows
        // means that the editor's save took back the first two.
        QVERIFY(Execute(QStringLiteral("create trigger full before insert on tRemind "
                                       "when (select count(*) from tRemind) >= 2 "
                                       "begin select raise(abort, 'full'); end")) >= 0);
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 16), QTime(9, 0)), [&] {
            editor.Choose(editor.Kind(), QStringLiteral("每天执行"));
            editor.Type(editor.Text(), QStringLiteral("晨跑"));
            editor.Confirm();
            QVERIFY(editor.window.isVisible());
            QCOMPARE(editor.Text()->toPlainText(), QStringLiteral("晨跑"));
        });
        QVERIFY(!closed);
        // The failure brings up no message box; that the window stays open with its text is what
        // the user sees.
        QVERIFY(world.services.messageBox.shown.isEmpty());
        QCOMPARE(RowCount(), 0);
    }

    void failedUpdateKeepsTheWindowOpenWithTheChanges() {
        World world;
        const QString id = clsRemind().Add(QStringLiteral(" 000"), QTime(9, 0), QDate(2009, 3, 16), 1, 1,
                                           QStringLiteral("旧"), 0, QStringLiteral("File:"), QString(), 0,
                                           QStringLiteral("0"), 0, QString());
        // Refuses any update of the table, so the checks pass and the writing itself fails.
        QVERIFY(Execute(QStringLiteral("create trigger frozen before update on tRemind "
                                       "begin select raise(abort, 'frozen'); end")) >= 0);
        const cRemindRef record = clsRemind().GetByID(id)->Item(1);
        Editor editor;
        const bool closed = editor.Run([&] { editor.window.ShowEdit(*record); },
                                       [&] {
                                           editor.Text()->selectAll();
                                           editor.Type(editor.Text(), QStringLiteral("新"));
                                           editor.Confirm();
                                           QVERIFY(editor.window.isVisible());
                                           QCOMPARE(editor.Text()->toPlainText(), QStringLiteral("新"));
                                       });
        QVERIFY(!closed);
        // The row still has its old text, while the window keeps the new one for another try.
        QCOMPARE(Column(QStringLiteral("RemindText")), QStringList({QStringLiteral("旧")}));
    }

    void cancelAndEscapeWriteNothing_data() {
        // The two ways out, the button and the key, have to do the same.
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void cancelAndEscapeWriteNothing() {
        QFETCH(bool, escape);
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 16), QTime(9, 0)), [&] {
            editor.Type(editor.Category()->lineEdit(), QStringLiteral("工作"));
            editor.Type(editor.Text(), QStringLiteral("晨跑"));
            // The key is sent to the text box, which has the focus, and still has to close the
            // window.
            if (escape)
                QTest::keyClick(editor.Text(), Qt::Key_Escape);
            else
                QTest::mouseClick(editor.Cancel(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        QVERIFY(closed);
        QCOMPARE(RowCount(), 0);
        // Even the category is not remembered. It is recorded on OK, unlike in the test above
        // where OK was pressed and a check failed.
        QVERIFY(cAutoRecord().GetRecordValues(kRemindAssortList).isEmpty());
    }

    void enterOutsideTheTextBoxConfirms() {
        World world;
        Editor editor;
        const bool closed = editor.New(QDateTime(QDate(2009, 3, 16), QTime(9, 0)), [&] {
            editor.Type(editor.Text(), QStringLiteral("晨跑"));
            // The text box takes several lines, so Enter belongs to the text there and does not
            // confirm.
            QTest::keyClick(editor.Text(), Qt::Key_Return); // a new line in the text
            QVERIFY(editor.window.isVisible());
            editor.Type(editor.Category()->lineEdit(), QStringLiteral("健康"));
            QTest::keyClick(editor.Category()->lineEdit(), Qt::Key_Return);
        });
        QVERIFY(closed);
        // The line break at the end is kept: the text is not trimmed, while the category is.
        QCOMPARE(Column(QStringLiteral("RemindText")), QStringList({QStringLiteral("晨跑\n")}));
        QCOMPARE(Column(QStringLiteral("RemindAssort")), QStringList({QStringLiteral("健康")}));
    }

    void targetKindsAndFileButtons() {
        World world;
        // The folder that the sound file dialog is expected to open in, made before the editor is.
        const QString media = world.services.folder.Path() + QStringLiteral("/Media");
        QVERIFY(QDir().mkpath(media));
        const QString chosen = world.services.folder.dir.filePath(QStringLiteral("report.pdf"));
        Editor editor;
        editor.New(QDateTime(), [&] {
            editor.Choose(editor.Action(), QStringLiteral("打开文件"));
            QVERIFY(editor.WorkFile()->isVisible());
            auto* open = editor.Get<QToolButton>("cmdOpen");
            world.files.chosen = chosen;
            editor.Click(open);
            QCOMPARE(world.files.lastFilter, QStringLiteral("所有文件 (*)"));
            QCOMPARE(editor.File()->text(), chosen);
            // The fake dialog answers with an empty path, which is how a cancelled choice looks;
            // the path already in the box has to stay.
            world.files.chosen.clear(); // cancelled
            editor.Click(open);
            QCOMPARE(editor.File()->text(), chosen);
            // Choosing the web target replaces the path with the start of an address and turns the
            // file button off.
            editor.Click(editor.Target(1));
            QCOMPARE(editor.File()->text(), QStringLiteral("http://"));
            QVERIFY(!open->isEnabled());
            editor.Click(editor.Target(0));
            QVERIFY(open->isEnabled());
            // Going back to the file target turns the button on but leaves the text as it was.
            QCOMPARE(editor.File()->text(), QStringLiteral("http://"));
            // Shutting down needs no target, so its controls are hidden again.
            editor.Choose(editor.Action(), QStringLiteral("关机"));
            QVERIFY(editor.WorkFile()->isHidden());

            // The fake still answers as cancelled, so the dialog's folder can be checked while the
            // sound path stays empty.
            editor.Click(editor.Get<QWidget>("cmdOpenSoundFile"));
            QCOMPARE(world.files.lastFolder, media);
            QCOMPARE(editor.SoundFile()->text(), QString());
        });
    }

    void playButtonSoundsTheAlarm() {
        World world;
        Editor editor;
        editor.New(QDateTime(), [&] { editor.Click(editor.Get<QWidget>("cmdBeepTest")); });
        // Compares the whole log, so it also shows that opening and closing the editor made no
        // entry of its own.
        QCOMPARE(world.fakes.log, QStringList({QStringLiteral("beep:800/200"), QStringLiteral("beep:810/200"),
                                               QStringLiteral("beep:860/200")}));
    }

    void categoryEditorOpensModalOverTheEditor() {
        World world;
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("工作"));
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("it's"));
        Editor editor;
        editor.New(QDateTime(), [&] {
            // Set inside the callback once the window was found. Without it a callback that never
            // ran would go unnoticed, as its checks would not have run either.
            bool seen = false;
            // Posted before the click, because the click does not return while the category window
            // is open.
            QTimer::singleShot(0, &editor.window, [&] {
                auto* types = qobject_cast<frmTypeEdit*>(QApplication::activeModalWidget());
                QVERIFY(types != nullptr);
                seen = true;
                QCOMPARE(types->parentWidget(), &editor.window);
                auto* list = types->findChild<QListWidget*>(QStringLiteral("lvwThis"));
                list->setFocus();
                // Row 1 is "it's", so the deletion is also tried on a value with a quote.
                list->setCurrentRow(1);
                QTest::keyClick(list, Qt::Key_Delete);
                types->CloseMe();
            });
            editor.Click(editor.Get<QToolButton>("cmdSetupType"));
            QVERIFY(seen);
            QCOMPARE(cAutoRecord().GetRecordValues(kRemindAssortList), QStringList({QStringLiteral("工作")}));
            // The open editor keeps its own copy until it is opened again.
            QCOMPARE(editor.Category()->count(), 2);
        });
    }

    void editingARowOfASeries_data() {
        QTest::addColumn<IMessageBox::Answer>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("days");
        // The test opens the row of 17 March, types a new text and moves its day to the 20th.
        const QStringList original = {"2009-03-16", "2009-03-17", "2009-03-18"};
        // The text goes to all three rows, but the new day is not carried over to the series.
        QTest::newRow("Yes: the whole series")
            << IMessageBox::Answer::Yes << QStringList{"新", "新", "新"} << original;
        // The changed row has moved to 20 March and so sorts last, which is why the new text
        // stands in third place.
        QTest::newRow("No: this row with its day") << IMessageBox::Answer::No << QStringList{"旧", "旧", "新"}
                                                   << QStringList{"2009-03-16", "2009-03-18", "2009-03-20"};
        // The editor closes on this answer too, but nothing is written.
        QTest::newRow("Cancel: nothing")
            << IMessageBox::Answer::Cancel << QStringList{"旧", "旧", "旧"} << original;
    }
    void editingARowOfASeries() {
        QFETCH(IMessageBox::Answer, answer);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, days);
        World world;
        // One call writes all three rows of a D003 series, on 16, 17 and 18 March.
        const QString first = clsRemind().Add(QStringLiteral("D003"), QTime(9, 0), QDate(2009, 3, 16), 1, 1,
                                              QStringLiteral("旧"), 0, QStringLiteral("File:"), QString(), 0,
                                              QStringLiteral("0"), 0, QString());
        QVERIFY(!first.isEmpty());
        // Taken by position in day order, so this is the row of 17 March and not the one that
        // gives the group its id.
        const QString second = Column(QStringLiteral("RemindID")).at(1);
        const cRemindRef record = clsRemind().GetByID(second)->Item(1);
        world.services.messageBox.answers = {answer};
        Editor editor;
        const bool closed = editor.Run([&] { editor.window.ShowEdit(*record); },
                                       [&] {
                                           QCOMPARE(editor.Kind()->currentText(), QStringLiteral("每天执行"));
                                           QCOMPARE(editor.Count()->text(), QStringLiteral("3"));
                                           QCOMPARE(editor.Date()->date(), QDate(2009, 3, 17));
                                           editor.Text()->selectAll();
                                           editor.Type(editor.Text(), QStringLiteral("新"));
                                           editor.Date()->setDate(QDate(2009, 3, 20));
                                           editor.Confirm();
                                       });
        QVERIFY(closed);
        // The series question has a title of its own, unlike the checks before saving.
        QCOMPARE(world.services.messageBox.titles, QStringList({QStringLiteral("提示")}));
        QCOMPARE(
            world.services.messageBox.shown,
            QStringList({QStringLiteral("这是一个周期性事务，您是否要更新所有修改数据，按“是”将修改全部事务，"
                                        "按“否”只修改本事务？")}));
        QCOMPARE(world.services.messageBox.buttons,
                 QList<IMessageBox::Buttons>({IMessageBox::Buttons::YesNoCancelDefaultNo}));
        // No is the default, so a hasty Enter changes one row and not the series.
        QCOMPARE(world.services.messageBox.defaults, QList<IMessageBox::Answer>({IMessageBox::Answer::No}));
        QCOMPARE(Column(QStringLiteral("RemindText")), texts);
        QCOMPARE(Column(QStringLiteral("RemindDate")), days);
        QCOMPARE(RowCount(), 3);
    }

    void enterOnTheSeriesQuestionChangesThisReminderOnly() {
        World world;
        clsRemind().Add(QStringLiteral("D003"), QTime(9, 0), QDate(2009, 3, 16), 1, 1, QStringLiteral("旧"),
                        0, QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
        const cRemindRef record = clsRemind().GetByID(Column(QStringLiteral("RemindID")).at(1))->Item(1);
        // The real question, answered with Enter as a user in a hurry does.
        QtMessageBox realBoxes;
        // Puts the real message box in place of the fake one that World set up. It is declared
        // after realBoxes and so is destroyed before it.
        ServiceGuard<IMessageBox> realGuard(&realBoxes);
        QString asked;
        Editor editor;
        const bool closed = editor.Run([&] { editor.window.ShowEdit(*record); },
                                       [&] {
                                           editor.Text()->selectAll();
                                           editor.Type(editor.Text(), QStringLiteral("新"));
                                           // Posted before Confirm, which does not return until
                                           // the question is answered.
                                           QTimer::singleShot(0, [&] {
                                               QWidget* box = QApplication::activeModalWidget();
                                               // If no question is in front the key is not sent, so
                                               // it cannot land in the editor; `asked` then stays
                                               // empty and the check on the title fails.
                                               if (box == nullptr || box == &editor.window)
                                                   return;
                                               asked = box->windowTitle();
                                               QTest::keyClick(box, Qt::Key_Return);
                                           });
                                           editor.Confirm();
                                       });
        QVERIFY(closed);
        QCOMPARE(asked, QStringLiteral("提示"));
        // The middle row alone has changed, so Enter was taken as No. Its day is the same, so the
        // order is too.
        QCOMPARE(Column(QStringLiteral("RemindText")),
                 (QStringList{QStringLiteral("旧"), QStringLiteral("新"), QStringLiteral("旧")}));
    }

    void unchangedEditWritesTheRowItRead_data() {
        // The rows differ in pop-up style, action, target kind and sound, so that a field lost
        // between reading and saving shows up in one of them.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("formType");
        QTest::addColumn<int>("workType");
        QTest::addColumn<QString>("workText");
        QTest::addColumn<QString>("pcSound");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("assort");
        QTest::newRow("picture pop-up, mail target") << " 000" << 2 << 2 << "Mail:o'neil@example.com"
                                                     << "1" << true << "it's 100%_\\ 𠀀";
        QTest::newRow("drawn pop-up, web target") << "Y001" << 3 << 2 << "Http:https://example.org/?q='a'"
                                                  << "0" << false << "";
        // The action is shutting down, so the target controls are hidden, yet the saved path has
        // to come back unchanged. It is not checked on disk either, as the action opens no file.
        QTest::newRow("plain, file target, shutdown") << "A001" << 1 << 5 << "File:/tmp/a b's.txt"
                                                      << "0" << false << "家庭";
    }
    void unchangedEditWritesTheRowItRead() {
        QFETCH(QString, type);
        QFETCH(int, formType);
        QFETCH(int, workType);
        QFETCH(QString, workText);
        QFETCH(QString, pcSound);
        QFETCH(bool, sound);
        QFETCH(QString, assort);
        World world;
        const QString soundPath = world.services.folder.dir.filePath(QStringLiteral("ring.wav"));
        // The sound file must exist, as OK would otherwise be stopped by the check for a missing
        // one.
        QFile file(soundPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString id = clsRemind().Add(type, QTime(7, 45), QDate(2009, 4, 1), 1, qint16(formType),
                                           QStringLiteral("it's 🎉 text"), qint16(workType), workText,
                                           sound ? soundPath : QString(), 0, pcSound, 0, assort);
        QVERIFY(!id.isEmpty());
        // Read as the texts in the database and not through the record class, so a value the class
        // changes on reading is noticed.
        const QStringList before = Row(QStringLiteral("where RemindID = ?"), {id});
        const cRemindRef record = clsRemind().GetByID(id)->Item(1);
        // Should a question come up, as it may for the yearly row, Yes sends the change to the
        // whole series, which is this one row.
        world.services.messageBox.defaultAnswer = IMessageBox::Answer::Yes;
        Editor editor;
        // OK is the only step taken, so any difference in the row comes from loading or saving.
        const bool closed = editor.Run([&] { editor.window.ShowEdit(*record); }, [&] { editor.Confirm(); });
        QVERIFY(closed);
        // The id is part of the comparison: the row must have been updated in place, not deleted
        // and added again.
        QCOMPARE(Row(QStringLiteral("where RemindID = ?"), {id}), before);
        QCOMPARE(RowCount(), 1);
    }
};

// Creates the QApplication that the windows and timers need and runs the slots. The class with
// Q_OBJECT is declared in this source file, so the moc include has to stay after it.
QTEST_MAIN(TestFrmAdd)
#include "test_frmadd.moc"
