/*
 * Tests the line in which a reminder is typed as a sentence, against a fixed date, a test database
 * and message boxes with prepared answers. World sets up the services and an active window holding
 * one box, and lets the tests type, press keys and look up what was stored for a day. On the
 * normal path the first Enter reads the line and shows a preview, and the second saves it. Other
 * tests leave that path through Esc, a changed line, bad input, a past time or a line without a
 * day or time. The last one goes through the window opened from the tray menu.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesRemind.h"
#include "FakesWindows.h"

#include "app/frmAbout.h"
#include "reminders/QuickAddBox.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmAdd.h"
#include "reminders/frmQuickAdd.h"
#include "widgets/ChildWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {
// "明天" in the tests is therefore 19 March, and 09:00 on the day itself has already passed.
const QDateTime kNow(QDate(2026, 3, 18), QTime(10, 20, 30)); // a Wednesday

// Reports the same moment as the fake clock, so code that asks the main frame for the date agrees
// with code that asks the clock. The other two calls do nothing.
class FakeMainFrame final : public IMainFrame {
public:
    QDateTime CurrentDate() const override { return kNow; }
    void SetHelpText(const QString&) override {}
    void SaveToDo() override {}
};

struct World {
    // The order matters on destruction: the window goes first and takes the box, its child, with
    // it, while the frame and the services still exist. The box therefore needs no delete of its
    // own.
    TestServices services;
    RemindFakes fakes;
    FakeMainFrame frame;
    ServiceGuard<IMainFrame> frameGuard{&frame};
    QWidget window;
    QuickAddBox* box = new QuickAddBox(&window);

    World() {
        services.clock.now = kNow;
        if (!services.OpenDatabase())
            qFatal("no database");
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window never became active");
        Line()->setFocus();
    }
    // The list of today's reminders lives outside World, so it is emptied here, or one test's
    // reminders could show up in the next.
    ~World() { ClearTodayReminds(); }

    QLineEdit* Line() const { return window.findChild<QLineEdit*>(QStringLiteral("txtQuickAdd")); }
    QLabel* Preview() const { return window.findChild<QLabel*>(QStringLiteral("lblQuickAddPreview")); }
    void Type(const QString& text) {
        Line()->clear();
        Commit(Line(), text);
    }
    // Chinese arrives as an input method's commit.
    static void Commit(QWidget* widget, const QString& text) {
        // A commit inserts at the cursor and leaves the rest of the line alone, so calling Commit
        // without Type adds to what is there.
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(widget, &event);
    }
    void Key(Qt::Key key) { QTest::keyClick(Line(), key); }
    // The texts of the reminders stored for a day.
    static QStringList Stored(const QDate& day) {
        QStringList texts;
        // Items are counted from 1. An optional without a value gives an empty list, just as a day
        // without reminders does.
        if (const std::optional<cReminds> reminds = clsRemind().GetTheseRemind(day, PeriodKind::Day)) {
            for (int i = 1; i <= reminds->Count(); ++i)
                texts << reminds->Item(i)->RemindTime.HourMinute() + QLatin1Char(' ') +
                             reminds->Item(i)->RemindText;
        }
        return texts;
    }
};
} // namespace

class TestQuickAddBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this once before the other slots and skips them all if it fails.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // The box has its caption as its label; Enter shows what was understood, a second Enter saves it.
    void enterShowsWhatItUnderstoodAndEnterAgainSaves() {
        World world;
        auto* label = world.window.findChild<QLabel*>(QStringLiteral("lblQuickAdd"));
        QCOMPARE(label->text(), QStringLiteral("快速添加"));
        QCOMPARE(label->buddy(), world.Line());
        QSignalSpy saved(world.box, &QuickAddBox::Saved);
        world.Type(QStringLiteral("明天下午3点开会"));
        world.Key(Qt::Key_Return);
        QVERIFY(world.Preview()->isVisible());
        QCOMPARE(world.Preview()->text(), QStringLiteral("明天 15:00 开会 · 执行一次"));
        QVERIFY(world.Stored(QDate(2026, 3, 19)).isEmpty());
        world.Key(Qt::Key_Return);
        QCOMPARE(world.Stored(QDate(2026, 3, 19)), QStringList{QStringLiteral("15:00 开会")});
        QCOMPARE(saved.count(), 1);
        QVERIFY(world.Line()->text().isEmpty());
        QCOMPARE(world.Preview()->text(), QStringLiteral("已添加：明天 15:00 开会 · 执行一次"));
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    // The clear button shows while the line holds text; a click on it empties the line as typing would
    // (the preview goes, the reading is forgotten, Ctrl+Z brings the text back) and leaves the focus there.
    void theClearButtonEmptiesTheLine() {
        World world;
        QToolButton* clear = nullptr;
        // The line edit holds its side buttons as child tool buttons, so the right one is found
        // through the object name of its action.
        for (QToolButton* button : world.Line()->findChildren<QToolButton*>()) {
            if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("actClear"))
                clear = button;
        }
        QVERIFY(clear);
        QCOMPARE(clear->defaultAction()->text(), QStringLiteral("清除"));
        QVERIFY(!clear->isVisible());
        world.Type(QStringLiteral("明天下午3点开会"));
        world.Key(Qt::Key_Return);
        QVERIFY(world.box->Previewing());
        // The button may follow the text only after the event loop has run, so its visibility is
        // retried here and after the click.
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(world.Line()->text().isEmpty());
        QVERIFY(!world.box->Previewing());
        QVERIFY(!world.Preview()->isVisible());
        QCOMPARE(QApplication::focusWidget(), world.Line());
        QTRY_VERIFY(!clear->isVisible());
        // QLineEdit::setText() drops the undo history, so this passes only if the button empties
        // the line by an edit that can be undone.
        QTest::keyClick(world.Line(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(world.Line()->text(), QStringLiteral("明天下午3点开会"));
    }

    // Esc takes the preview away and keeps the line; a changed line is read afresh.
    void escKeepsEditing() {
        World world;
        world.Type(QStringLiteral("明天下午3点开会"));
        world.Key(Qt::Key_Return);
        QVERIFY(world.box->Previewing());
        world.Key(Qt::Key_Escape);
        QVERIFY(!world.box->Previewing());
        QVERIFY(!world.Preview()->isVisible());
        QCOMPARE(world.Line()->text(), QStringLiteral("明天下午3点开会"));
        QCOMPARE(QApplication::focusWidget(), world.Line());
        // Two Backspaces take off "开会" and leave "明天下午3点", which the commit below completes with
        // "吃饭".
        QTest::keyClick(world.Line(), Qt::Key_Backspace);
        QTest::keyClick(world.Line(), Qt::Key_Backspace);
        World::Commit(world.Line(), QStringLiteral("吃饭"));
        world.Key(Qt::Key_Return);
        QCOMPARE(world.Preview()->text(), QStringLiteral("明天 15:00 吃饭 · 执行一次"));
        // Typing while the preview shows asks for a new reading: Enter then reads, it does not save.
        World::Commit(world.Line(), QStringLiteral("了"));
        QVERIFY(!world.box->Previewing());
        world.Key(Qt::Key_Return);
        QVERIFY(world.Stored(QDate(2026, 3, 19)).isEmpty());
        QCOMPARE(world.Preview()->text(), QStringLiteral("明天 15:00 吃饭了 · 执行一次"));
    }

    // What cannot be gets its reason, and nothing is saved.
    void badInputGetsAMessage_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << QStringLiteral("请输入要添加的提醒，例如“明天下午3点开会”。");
        QTest::newRow("spaces") << QStringLiteral("   ")
                                << QStringLiteral("请输入要添加的提醒，例如“明天下午3点开会”。");
        QTest::newRow("2月30日") << QStringLiteral("2月30日开会") << QStringLiteral("2月30日不存在。");
    }
    void badInputGetsAMessage() {
        QFETCH(QString, line);
        QFETCH(QString, message);
        World world;
        world.Line()->setText(line);
        world.Key(Qt::Key_Return);
        QCOMPARE(world.services.messageBox.shown, QStringList{message});
        QVERIFY(!world.box->Previewing());
        QCOMPARE(world.Line()->text(), line);
        // February 2026 is already past on the fixed date, so the next one is in 2027. An empty
        // 28th shows that the impossible day was not moved back to the end of that month.
        QVERIFY(world.Stored(QDate(2027, 2, 28)).isEmpty());
    }

    // 10,000 characters pasted in: refused with the reason, nothing cut and nothing saved.
    void tenThousandCharactersAreRefused() {
        World world;
        const QString line = QStringLiteral("明天") + QString(9998, u'会');
        // The line is 2 + 9998 = 10,000 characters long. QLineEdit cuts what setText() is given to
        // its maximum length, so the limit is raised first.
        world.Line()->setMaxLength(20000);
        world.Line()->setText(line);
        world.Key(Qt::Key_Return);
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().contains(QStringLiteral("10000 个字")));
        QVERIFY(world.Stored(QDate(2026, 3, 19)).isEmpty());
    }

    // A moment gone by gets the editor's question: No goes back to editing, Yes saves.
    void aMomentGoneByIsAsked() {
        World world;
        world.Type(QStringLiteral("今天上午9点晨会"));
        world.Key(Qt::Key_Return);
        QCOMPARE(world.Preview()->text(), QStringLiteral("今天 09:00 晨会 · 执行一次"));
        // The question comes with the second Enter, not with the preview. No drops the preview, so
        // the next Enter only reads the line again, and the one after it asks once more and gets
        // the Yes set further down.
        world.services.messageBox.answers = {IMessageBox::Answer::No};
        world.Key(Qt::Key_Return);
        const QString question =
            QStringLiteral("您输入的日期在当前日期之前，这样系统将不能为您提醒，您要这样设置吗？");
        QCOMPARE(world.services.messageBox.shown, QStringList{question});
        QCOMPARE(world.services.messageBox.defaults.first(), IMessageBox::Answer::No);
        QVERIFY(!world.box->Previewing());
        QVERIFY(world.Stored(QDate(2026, 3, 18)).isEmpty());
        world.Key(Qt::Key_Return);
        world.services.messageBox.answers = {IMessageBox::Answer::Yes};
        world.Key(Qt::Key_Return);
        QCOMPARE(world.Stored(QDate(2026, 3, 18)), QStringList{QStringLiteral("09:00 晨会")});
    }

    // A line without a day or time opens the editor with the line as its text.
    void whatItCannotReadGoesToTheEditor_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("words") << QStringLiteral("给妈妈打电话");
        QTest::newRow("emoji") << QStringLiteral("🎂🎉");
    }
    void whatItCannotReadGoesToTheEditor() {
        QFETCH(QString, line);
        World world;
        world.Line()->setText(line);
        QString seen;
        bool modal = false;
        // The key press below returns only after the modal editor has closed, so the timer has to
        // be set beforehand. It fires inside the editor's own event loop, notes the text and
        // closes the editor. If something else is modal, or nothing is, `modal` stays false and
        // the test fails.
        QTimer::singleShot(0, &world.window, [&] {
            auto* editor = qobject_cast<frmAdd*>(QApplication::activeModalWidget());
            modal = editor != nullptr;
            if (!editor)
                return;
            seen = editor->findChild<QPlainTextEdit*>(QStringLiteral("txtText"))->toPlainText();
            editor->CloseMe();
        });
        world.Key(Qt::Key_Return);
        QVERIFY(modal);
        QCOMPARE(seen, line);
        QCOMPARE(world.Line()->text(), line); // cancelled: kept for another try
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    // The tray menu's "快速添加..." opens the box in a window of its own; Esc closes it, after saving it
    // closes.
    void theTrayOpensItsOwnWindow() {
        World world;
        frmAbout host;
        auto* menu = host.findChild<QMenu*>(QStringLiteral("mnuSystem"));
        QVERIFY(menu);
        QAction* quickAdd = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("mnuQuickAdd"))
                quickAdd = action;
        }
        QVERIFY(quickAdd);
        QCOMPARE(quickAdd->text(), QStringLiteral("快速添加..."));
        quickAdd->trigger();
        // The window is looked for as a child of the host first and then among the visible
        // top-level windows, since it may be either. The QPointer turns null when the window is
        // deleted, which is how its closing is seen below.
        QPointer<frmQuickAdd> window = host.findChild<frmQuickAdd*>();
        if (!window) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<frmQuickAdd*>(top); found && found->isVisible())
                    window = found;
            }
        }
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("快速添加"));
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit* line = window->Box()->Line();
        QCOMPARE(QApplication::focusWidget(), line);
        World::Commit(line, QStringLiteral("明天8点跑步"));
        QTest::keyClick(line, Qt::Key_Return);
        QTest::keyClick(line, Qt::Key_Escape); // back to editing: the window stays
        QVERIFY(window->isVisible());
        // The Esc above used up the preview, so two Enters are needed again: one to read the line
        // and one to save it.
        QTest::keyClick(line, Qt::Key_Return);
        QTest::keyClick(line, Qt::Key_Return);
        // The line edit goes with its window, so `line` must not be used from here on.
        QTRY_VERIFY(!window);
        QCOMPARE(world.Stored(QDate(2026, 3, 19)), QStringList{QStringLiteral("08:00 跑步")});

        frmQuickAdd* again = frmQuickAdd::ShowQuickAdd();
        QPointer<frmQuickAdd> guard(again);
        QVERIFY(QTest::qWaitForWindowActive(again));
        // With no preview to take away, a single Esc closes the window.
        QTest::keyClick(again->Box()->Line(), Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestQuickAddBox)
#include "test_quickaddbox.moc"
