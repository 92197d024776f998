/*
 * Drives the settings dialog from the outside: key presses and mouse clicks go in, and the outcome
 * is read back from the widgets, the chime globals, the fake services and the database. World
 * holds what one test needs. A test seeds stored values first, then calls Open, acts through the
 * helpers, and asks Closed whether the dialog accepted the input. The seeding comes first because
 * the controls are expected to show the stored values as soon as the dialog is open. After a
 * confirm the results are spread over several places: user settings, the pSetup table, the holiday
 * tables and the autostart service.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesRemind.h"
#include "FakesWindows.h"
#include "TestData.h"

#include "app/Scheduler.h"
#include "app/mdMain.h"
#include "calendar/Holidays.h"
#include "mainwindow/Notes.h"
#include "mainwindow/frmMain.h"
#include "settings/Password.h"
#include "settings/frmSetup.h"
#include "store/Database.h"
#include "store/OfficialDays.h"
#include "store/Setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Fakes, a database, and the dialog shown and active, as the toolbar opens it.
struct World {
    // Declared before window and therefore destroyed after it; the destructor body deletes the
    // dialog earlier still, so the dialog goes while the fakes and the database exist.
    TestServices services;
    // Turns null by itself when the dialog is destroyed, so neither Closed nor the destructor can
    // act on a dangling pointer. Deleting a null pointer does nothing.
    QPointer<frmSetup> window;

    World() {
        // QVERIFY would merely return from the constructor and let the test run on without a
        // database; qFatal ends the run.
        if (!services.OpenDatabase())
            qFatal("no database");
        // The globals outlive a single test. Without the reset, a gBeepEndTime of 21 left by the
        // loading test could satisfy the confirming test, which expects 21 as well.
        gBeepTime = gBeepStartTime = gBeepEndTime = gCloseAuto = gIsUpForm = 0;
    }
    ~World() { delete window.data(); }
    // May be called again once Closed has returned true; the new dialog then reads what the
    // earlier one stored, since services stays the same. The old dialog must be gone by then,
    // because the pointer is simply overwritten.
    frmSetup* Open() {
        window = new frmSetup;
        window->ShowMe();
        QApplication::setActiveWindow(window);
        // Focus checks need an active window. Where activation does not happen the test goes on
        // after a warning, which then explains a later focus failure.
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the settings dialog did not become active");
        return window;
    }
    // Searches the whole widget tree by object name, and the widget must also be a T or derived
    // from it. A miss ends the run, so callers use the result without a null check. The dialog has
    // to be open.
    template <class T> T* Find(const char* name) const {
        T* control = window->findChild<T*>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    // Looked up as a plain QWidget, so the helper does not depend on the button class; cmdOK, for
    // one, carries its text in a Caption property.
    void Click(const char* button) const { QTest::mouseClick(Find<QWidget>(button), Qt::LeftButton); }
    // Check boxes and hour boxes are driven from the keyboard, as a user tabbing through would.
    void Toggle(const char* box) const {
        // Space flips the box instead of setting it, so the result depends on what was loaded: a
        // test that expects "on" has to start from a box that is off.
        QWidget* control = Find<QWidget>(box);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Space);
    }
    // The sign gives the direction and the absolute value the number of presses: -2 on a box
    // showing 8 sends Down twice and leaves 6. Presses beyond the end of the range have no effect,
    // and 0 only moves the focus.
    void Step(const char* hourBox, int steps) const {
        QWidget* control = Find<QWidget>(hourBox);
        control->setFocus();
        for (int i = 0; i < qAbs(steps); ++i)
            QTest::keyClick(control, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    // Latin letters as key presses; Chinese text as an input method hands it over, committed at once.
    void Type(const char* box, const QString& text) const {
        QWidget* control = Find<QWidget>(box);
        control->setFocus();
        QString latin;
        // Sends the Latin letters gathered so far. It has to run before each Chinese character, or
        // the order would be lost: "阿婆's 生日" becomes two commits, then the keys "'s ", then two
        // more commits.
        auto flush = [&] {
            QTest::keyClicks(control, latin);
            latin.clear();
        };
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                latin.append(c);
                continue;
            }
            flush();
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(control, &commit);
        }
        // Text that ends in Latin letters still has them waiting here; for text that ends in
        // Chinese this sends nothing.
        flush();
    }
    // Clicks the middle of the tab instead of setting the index, so the page changes the way it
    // does for a user. tabRect is in the coordinates of the tab bar, hence the click goes to the
    // bar and not to the tab widget.
    void ShowPage(int index) const {
        QTabBar* tabs = Find<QTabWidget>("tabSetup")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // A closed dialog is hidden and goes away with the next turn of the event loop; the test deletes it
    // at once instead of waiting for that turn.
    bool Closed() {
        // A visible dialog is left alone and the answer is false. After true the pointer is null,
        // and Find, Click and the other helpers must not be used until Open has run again.
        if (window && !window->isVisible())
            delete window.data();
        return window.isNull();
    }
    // Selects the whole text and deletes it with keys, so the box sees an ordinary edit.
    void Clear(const char* box) const {
        QWidget* control = Find<QWidget>(box);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_Backspace);
    }
    int Page() const { return Find<QTabWidget>("tabSetup")->currentIndex(); }
    // Reads the table directly, so a test can tell whether a name is stored at all, as is done for
    // pw, and can compare the whole table before and after.
    QHash<QString, QString> StoredSetup() const {
        QHash<QString, QString> values;
        const std::optional<RecordSet> set =
            Select(QStringLiteral("select SetupName, SetupValue from pSetup"));
        for (const QSqlRecord& row : set->rows)
            values.insert(row.value(0).toString(), row.value(1).toString());
        return values;
    }
};
} // namespace

// Tests share no dialog or database: one that needs them puts its own World on the stack. That
// also cleans up after a failed check, because QVERIFY and QCOMPARE leave the slot by returning.
class TestSetupWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running.
    // The button type has to be registered before the first dialog is built.
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void windowHasItsCaptionPagesAndButtons() {
        World world;
        frmSetup* window = world.Open();
        QCOMPARE(window->windowTitle(), QStringLiteral("设置"));
        QVERIFY(!window->isModal());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!window->IsCanEdit());
        auto* tabs = world.Find<QTabWidget>("tabSetup");
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral(" 常规 "));
        QCOMPARE(tabs->tabText(1), QStringLiteral(" 提醒 "));
        QCOMPARE(tabs->tabText(2), QStringLiteral(" 节日 "));
        QCOMPARE(tabs->tabText(3), QStringLiteral(" 同步 "));
        // The caption is read by property name through the meta-object, so the test needs no
        // header of the button class.
        QCOMPARE(world.Find<QWidget>("cmdOK")->property("Caption").toString(), QStringLiteral("确定"));
        QCOMPARE(world.Find<QWidget>("cmdCancel")->property("Caption").toString(), QStringLiteral("取消"));
        QCOMPARE(world.Find<QWidget>("cmdDefault")->property("Caption").toString(), QStringLiteral("默认值"));
        auto* topShow = world.Find<QComboBox>("cboTopShow");
        QCOMPARE(topShow->count(), 4);
        QCOMPARE(topShow->itemText(3), QStringLiteral("过期事务"));
        QCOMPARE(world.Find<QLineEdit>("txtPw1")->echoMode(), QLineEdit::Password);
        QCOMPARE(world.Find<QLineEdit>("txtPW2")->echoMode(), QLineEdit::Password);
        // Every input is reached through its label.
        const QStringList inputLabels = {"默认显示窗口:", "密码输入",  "重复输入", "开始时间",
                                         "结束时间",      "节日名称:", "日期:",    "提前提醒(天):"};
        // Collects the labels that have a buddy, the control that gets the focus through the
        // label. A label without one leaves the list short, and the comparison then names what
        // differs.
        QStringList found;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (inputLabels.contains(label->text()) && label->buddy() != nullptr)
                found.append(label->text());
        }
        // findChildren follows the order of the object tree, not that of the list above, so both
        // lists are sorted before they are compared.
        found.sort();
        QStringList expected = inputLabels;
        expected.sort();
        QCOMPARE(found, expected);
    }

    void loadingFillsTheControlsAndTheGlobals() {
        World world;
        // The seeds differ from what an empty store gives: 2 against 0 for the window, 7 and 21
        // against 8 and 18 for the hours, and the chime off instead of on. A control that was
        // never loaded would therefore show up.
        world.services.autoStart.on = true;
        world.services.userSettings.values = {{"Min", "1"},           {"TopShow", "2"},
                                              {"CloseAuto", "1"},     {"BeepTime", "0"},
                                              {"BeepStartTime", "7"}, {"BeepEndTime", "21"}};
        // These settings live in the database, unlike the six above, which belong to the user
        // settings.
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        QVERIFY(SetSetup(QStringLiteral("pw"), MakePasswordHash(QStringLiteral("geheim"))));
        QVERIFY(SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        QVERIFY(SetSetup(QStringLiteral("IsShowNoRemind"), QStringLiteral("1")));
        world.Open();
        QVERIFY(world.Find<QCheckBox>("chkAutoRun")->isChecked());
        QVERIFY(world.Find<QCheckBox>("chkMin")->isChecked());
        QCOMPARE(world.Find<QComboBox>("cboTopShow")->currentIndex(), 2);
        QVERIFY(world.Find<QCheckBox>("chkCloseAuto")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkBeepTime")->isChecked());
        QCOMPARE(world.Find<QSpinBox>("txtTimeMin")->text(), QStringLiteral("7"));
        QCOMPARE(world.Find<QSpinBox>("txtTimeMax")->text(), QStringLiteral("21"));
        QVERIFY(world.Find<QCheckBox>("chkPw")->isChecked());
        // The password boxes stay empty although a password is stored. Confirming them untouched
        // must then keep the old one, which a later test checks.
        QVERIFY(world.Find<QLineEdit>("txtPw1")->text().isEmpty());
        QVERIFY(world.Find<QLineEdit>("txtPW2")->text().isEmpty());
        QVERIFY(world.Find<QCheckBox>("chkUpForm")->isChecked());
        QVERIFY(world.Find<QCheckBox>("chkShowNoRemind")->isChecked());
        // The casts give both sides the same type, which QCOMPARE requires; the globals are
        // compared as qint16.
        QCOMPARE(gCloseAuto, qint16(1));
        QCOMPARE(gBeepTime, qint16(0));
        QCOMPARE(gBeepStartTime, qint16(7));
        QCOMPARE(gBeepEndTime, qint16(21));
        // A newly opened test database already holds eight holidays.
        QCOMPARE(world.Find<QTreeWidget>("lvwDay")->topLevelItemCount(), 8);
    }

    // These are the values for missing settings, and they are not the ones cmdDefault puts in:
    // that button also ticks chkAutoRun and chkShowNoRemind and selects entry 1 in cboTopShow
    // instead of 0.
    void loadingWithNothingStoredShowsTheDefaults() {
        World world;
        world.Open();
        QVERIFY(!world.Find<QCheckBox>("chkAutoRun")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkMin")->isChecked());
        QCOMPARE(world.Find<QComboBox>("cboTopShow")->currentIndex(), 0);
        QVERIFY(world.Find<QCheckBox>("chkBeepTime")->isChecked());
        QCOMPARE(world.Find<QSpinBox>("txtTimeMin")->value(), 8);
        QCOMPARE(world.Find<QSpinBox>("txtTimeMax")->value(), 18);
        QVERIFY(!world.Find<QCheckBox>("chkPw")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkShowNoRemind")->isChecked());
    }

    void confirmingStoresEveryChoiceAndTheGlobals() {
        World world;
        world.Open();
        world.Toggle("chkAutoRun");
        world.Toggle("chkMin");
        world.Toggle("chkCloseAuto");
        world.Toggle("chkPw");
        world.ShowPage(1);
        world.Toggle("chkUpForm");
        world.Toggle("chkShowNoRemind");
        // The boxes start at the defaults 8 and 18, so two steps down give 6 and three steps up
        // give 21, the hours expected below.
        world.Step("txtTimeMin", -2);
        world.Step("txtTimeMax", 3);
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        QVERIFY(world.services.messageBox.shown.isEmpty());
        // The whole hash is compared, so an additional key would fail too. TopShow and BeepTime
        // were not touched and are still expected: confirming writes the untouched choices as
        // well.
        const QHash<QString, QString> expected = {{"Min", "1"},           {"TopShow", "0"},
                                                  {"CloseAuto", "1"},     {"BeepTime", "1"},
                                                  {"BeepStartTime", "6"}, {"BeepEndTime", "21"}};
        QCOMPARE(world.services.userSettings.values, expected);
        const QHash<QString, QString> setup = world.StoredSetup();
        QCOMPARE(setup.value("IsSetupPassword"), QStringLiteral("1"));
        QCOMPARE(setup.value("IsUpForm"), QStringLiteral("1"));
        QCOMPARE(setup.value("IsShowNoRemind"), QStringLiteral("1"));
        // chkPw was ticked with both password boxes empty. The flag is stored, but no pw entry is
        // made for an empty password.
        QVERIFY(!setup.contains(QStringLiteral("pw")));
        QVERIFY(world.services.autoStart.on);
        // The globals must follow at once, since code that reads them should see the new values
        // without a restart.
        QCOMPARE(gCloseAuto, qint16(1));
        QCOMPARE(gBeepTime, qint16(1));
        QCOMPARE(gBeepStartTime, qint16(6));
        QCOMPARE(gBeepEndTime, qint16(21));
        QCOMPARE(gIsUpForm, qint16(1));
    }

    void desktopNotificationsAreOnUntilTurnedOff() {
        World world;
        world.Open();
        world.ShowPage(1);
        // Nothing is stored for IsNotify yet, and a missing value counts as on.
        QVERIFY(world.Find<QCheckBox>("chkNotify")->isChecked());
        world.Toggle("chkNotify");
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        QCOMPARE(GetSetup(QStringLiteral("IsNotify")), QStringLiteral("0"));
        // A second dialog over the same database, so the state seen next comes from the stored "0"
        // and not from the old check box.
        world.Open();
        QVERIFY(!world.Find<QCheckBox>("chkNotify")->isChecked());
    }

    void backupsOpenFromTheGeneralPage() {
        World world;
        world.Open();
        QString opened;
        // The backup window is modal, and the click below does not come back while such a window
        // runs its own event loop. The timer is therefore set up before the click and fires inside
        // that loop, where it notes the title and sends Escape. If no modal window appears, opened
        // stays empty and the comparison fails.
        QTimer::singleShot(0, world.window, [&opened] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                opened = dialog->windowTitle();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        world.Click("cmdBackup");
        QCOMPARE(opened, QStringLiteral("备份与恢复"));
        // Escape was meant for the backup window alone; the settings dialog behind it has to stay
        // open.
        QVERIFY(world.window->isVisible());
    }

    // Two empty boxes mean "leave the password as it is", not "set an empty one". IsSetupPassword
    // is not seeded, so chkPw is off here, and even then the stored hash must survive character
    // for character.
    void confirmingWithoutTouchingThePasswordsKeepsIt() {
        World world;
        const QString stored = MakePasswordHash(QStringLiteral("geheim"));
        QVERIFY(SetSetup(QStringLiteral("pw"), stored));
        world.Open();
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        QCOMPARE(GetSetup(QStringLiteral("pw")), stored);
    }

    void newPasswordIsStoredInTheHashForm() {
        World world;
        // Starts from a password stored as plain text, to show that setting a new one replaces it
        // by the hash form.
        QVERIFY(SetSetup(QStringLiteral("pw"), QStringLiteral("old plain")));
        world.Open();
        world.Toggle("chkPw");
        // The apostrophe would end a string literal in SQL put together by hand, so the password
        // also checks that it reaches the store and comes back whole.
        world.Type("txtPw1", QStringLiteral("Neu'es"));
        world.Type("txtPW2", QStringLiteral("Neu'es"));
        // displayText gives what is seen on screen: six characters typed, six asterisks shown.
        QCOMPARE(world.Find<QLineEdit>("txtPw1")->displayText(), QStringLiteral("******"));
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        const QString stored = GetSetup(QStringLiteral("pw"));
        QCOMPARE(PasswordFormOf(stored), PasswordForm::Hash);
        QVERIFY(CheckPassword(QStringLiteral("Neu'es"), stored));
        // The check is case-sensitive: a small first letter must not pass.
        QVERIFY(!CheckPassword(QStringLiteral("neu'es"), stored));
        QCOMPARE(GetSetup(QStringLiteral("IsSetupPassword")), QStringLiteral("1"));
    }

    void differentPasswordsAreRefusedOnPageZero() {
        World world;
        world.Open();
        world.Type("txtPw1", QStringLiteral("abc"));
        world.Type("txtPW2", QStringLiteral("abd"));
        // Leaves the page with the passwords before confirming; otherwise the later check for page
        // 0 would hold without the dialog having turned back to it.
        world.ShowPage(1);
        world.Toggle("chkUpForm");
        world.Click("cmdOK");
        QVERIFY(world.window && world.window->isVisible());
        QCOMPARE(world.services.messageBox.shown,
                 QStringList{QStringLiteral("您输入密码和确认密码不一样，请重新输入！")});
        QCOMPARE(world.Page(), 0);
        QCOMPARE(QApplication::focusWidget(), world.Find<QWidget>("txtPw1"));
        // The passwords are compared before anything is written. chkUpForm was changed as well,
        // yet the user settings, the table and autostart are all as they were.
        QVERIFY(world.services.userSettings.values.isEmpty());
        QVERIFY(world.StoredSetup().isEmpty());
        QVERIFY(!world.services.autoStart.on);
    }

    // Steps count from the defaults 8 and 18. A refused row leaves the two expected texts empty,
    // as they are not looked at then.
    void chimeRange_data() {
        QTest::addColumn<int>("startSteps");
        QTest::addColumn<int>("endSteps");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // 8 + 1 = 9 and 18 - 9 = 9: the same hour at both ends is a valid range.
        QTest::newRow("9 to 9") << 1 << -9 << true << "9"
                                << "9";
        // More steps than needed: the start box stops at 0 after eight of its nine presses, the
        // end box at 24 after six.
        QTest::newRow("0 to 24") << -9 << 9 << true << "0"
                                 << "24";
        // 8 + 2 = 10 and 18 - 9 = 9, so the start lies after the end and the dialog must refuse.
        QTest::newRow("10 to 9 is reversed") << 2 << -9 << false << QString() << QString();
    }
    void chimeRange() {
        QFETCH(int, startSteps);
        QFETCH(int, endSteps);
        QFETCH(bool, accepted);
        QFETCH(QString, start);
        QFETCH(QString, end);
        World world;
        world.Open();
        world.ShowPage(1);
        world.Step("txtTimeMin", startSteps);
        world.Step("txtTimeMax", endSteps);
        // Back to the first page, so that finding page 1 after a refusal proves the dialog itself
        // turned to the page with the fault.
        world.ShowPage(0);
        world.Click("cmdOK");
        if (accepted) {
            QVERIFY(world.Closed());
            QCOMPARE(world.services.userSettings.values.value("BeepStartTime"), start);
            QCOMPARE(world.services.userSettings.values.value("BeepEndTime"), end);
            // An accepted row ends here; what follows holds for a refused range, with the dialog
            // still open and nothing stored.
            return;
        }
        QVERIFY(world.window && world.window->isVisible());
        QCOMPARE(world.services.messageBox.shown,
                 QStringList{QStringLiteral("您设置的报时起始时间或结束时间有问题，请重新设置！")});
        QCOMPARE(world.Page(), 1);
        QCOMPARE(QApplication::focusWidget(), world.Find<QWidget>("txtTimeMin"));
        QVERIFY(world.services.userSettings.values.isEmpty());
    }

    void hourBoxesChangeOnlyThroughTheirArrows() {
        World world;
        world.Open();
        world.ShowPage(1);
        auto* start = world.Find<QSpinBox>("txtTimeMin");
        auto* end = world.Find<QSpinBox>("txtTimeMax");
        QCOMPARE(start->minimum(), 0);
        // The limits are one hour apart, 0 to 23 for the start and 1 to 24 for the end, so the end
        // can be midnight as 24 while the start cannot.
        QCOMPARE(start->maximum(), 23);
        QCOMPARE(end->minimum(), 1);
        QCOMPARE(end->maximum(), 24);
        // Neither the digit nor Backspace may alter the box, so it keeps its default 8 until an
        // arrow key moves it to 9.
        world.Type("txtTimeMin", QStringLiteral("5"));
        QTest::keyClick(start, Qt::Key_Backspace);
        QCOMPARE(start->text(), QStringLiteral("8"));
        QCOMPARE(start->value(), 8);
        world.Step("txtTimeMin", 1);
        QCOMPARE(start->text(), QStringLiteral("9"));
        // 18 + 9 would be 27; the box stops at its maximum.
        world.Step("txtTimeMax", 9);
        QCOMPARE(end->value(), 24);
    }

    void defaultsThenCancelStoreNothing() {
        World world;
        // The seeds are set against the default values, 3 against 1 for the window and 10 against
        // 8 for the hour, so that cmdDefault has something to change.
        world.services.userSettings.values = {{"Min", "1"}, {"TopShow", "3"}, {"BeepStartTime", "10"}};
        QVERIFY(SetSetup(QStringLiteral("IsShowNoRemind"), QStringLiteral("0")));
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        QVERIFY(SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        // Both copies are taken before the dialog opens, so a write during opening would be
        // noticed as well as one by cmdDefault or cmdCancel.
        const QHash<QString, QString> userBefore = world.services.userSettings.values;
        const QHash<QString, QString> setupBefore = world.StoredSetup();
        world.Open();
        world.Type("txtPw1", QStringLiteral("x"));
        world.Click("cmdDefault");
        QVERIFY(world.window && world.window->isVisible());
        QVERIFY(world.Find<QCheckBox>("chkAutoRun")->isChecked());
        QVERIFY(world.Find<QCheckBox>("chkShowNoRemind")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkPw")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkMin")->isChecked());
        QCOMPARE(world.Find<QComboBox>("cboTopShow")->currentIndex(), 1);
        QVERIFY(world.Find<QCheckBox>("chkBeepTime")->isChecked());
        QVERIFY(!world.Find<QCheckBox>("chkCloseAuto")->isChecked());
        QCOMPARE(world.Find<QSpinBox>("txtTimeMin")->text(), QStringLiteral("8"));
        QCOMPARE(world.Find<QSpinBox>("txtTimeMax")->text(), QStringLiteral("18"));
        // Left as they were.
        QVERIFY(world.Find<QCheckBox>("chkUpForm")->isChecked());
        QCOMPARE(world.Find<QLineEdit>("txtPw1")->text(), QStringLiteral("x"));

        world.Click("cmdCancel");
        QVERIFY(world.Closed());
        QCOMPARE(world.services.userSettings.values, userBefore);
        QCOMPARE(world.StoredSetup(), setupBefore);
        // cmdDefault ticked chkAutoRun, but that was the check box alone; autostart itself is
        // switched on by confirming.
        QVERIFY(!world.services.autoStart.on);
    }

    void escapeCancelsAndEnterConfirms() {
        World world;
        world.Open();
        world.Toggle("chkMin");
        // Sent to the dialog itself, while Return below goes to the check box that has the focus
        // and must find its way from there to the confirm button.
        QTest::keyClick(world.window, Qt::Key_Escape);
        QVERIFY(world.Closed());
        QVERIFY(world.services.userSettings.values.isEmpty());

        // The first dialog was cancelled, so chkMin starts unticked again and one toggle turns it
        // on.
        world.Open();
        world.Toggle("chkMin");
        QTest::keyClick(world.Find<QWidget>("chkMin"), Qt::Key_Return);
        QVERIFY(world.Closed());
        QCOMPARE(world.services.userSettings.values.value("Min"), QStringLiteral("1"));
    }

    void overdueAffairsAsDefaultWindowStoresThree() {
        World world;
        world.Open();
        auto* topShow = world.Find<QComboBox>("cboTopShow");
        topShow->setFocus();
        // End jumps to the last of the four entries, index 3. The index is what gets stored, not
        // the text.
        QTest::keyClick(topShow, Qt::Key_End);
        QCOMPARE(topShow->currentText(), QStringLiteral("过期事务"));
        world.Click("cmdOK");
        QCOMPARE(world.services.userSettings.values.value("TopShow"), QStringLiteral("3"));
    }

    void failedAutostartKeepsTheDialogOpenWithTheRestSaved() {
        World world;
        // Makes the fake autostart service fail with this text, which the dialog is expected to
        // show before its own message.
        world.services.autoStart.failWith = QStringLiteral("无法写入自动启动文件");
        world.Open();
        world.Toggle("chkAutoRun");
        world.Toggle("chkMin");
        world.Click("cmdOK");
        QVERIFY(world.window && world.window->isVisible());
        // The additional parentheses keep the comma between the two strings from being taken as a
        // separator of macro arguments.
        QCOMPARE(world.services.messageBox.shown, (QStringList{QStringLiteral("无法写入自动启动文件"),
                                                               QStringLiteral("自动运行没有保存成功！")}));
        // A failed autostart does not undo the rest: Min has reached the user settings and
        // IsShowNoRemind the database, although the dialog stays open.
        QCOMPARE(world.services.userSettings.values.value("Min"), QStringLiteral("1"));
        QCOMPARE(GetSetup(QStringLiteral("IsShowNoRemind")), QStringLiteral("0"));
    }

    void chimeSwitchedOffIsSilentAtTheNextHourWithoutARestart() {
        World world;
        RemindFakes fakes;
        // World has set the globals to zero, which would mean no chime. This loads them from the
        // empty store, giving a chime that is on from 8 to 18.
        LoadSetupFlags();
        // Another global that outlives a test; if it were still set, the hour would count as
        // chimed already and the first check would find no beep.
        gHourChimed = false;
        world.services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(9, 0, 1));
        OnRemindTimer();
        QVERIFY(fakes.log.contains(QStringLiteral("beep:400/300")));
        // Emptied so that the final check sees only what is logged after the chime was switched
        // off.
        fakes.log.clear();

        world.Open();
        world.ShowPage(1);
        world.Toggle("chkBeepTime");
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        // The timer gets a tick between two full hours, as in a running program, before the one at
        // 10:00:02 is judged.
        world.services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(9, 30, 0));
        OnRemindTimer();
        world.services.clock.now = QDateTime(QDate(2009, 3, 15), QTime(10, 0, 2));
        OnRemindTimer();
        // LoadSetupFlags was not called again, so the silence shows that confirming the dialog
        // changed the global itself. Ten o'clock lies within 8 to 18 and would chime otherwise.
        QVERIFY(fakes.log.isEmpty());
    }

    // The 节日 page says which years have arrangements; a file of another year is imported at once, a bad
    // one is refused with its reason and changes nothing, and a day is set and cleared by hand.
    void holidayPageImportsAndSetsOfficialDays() {
        World world;
        FakeFileDialog files;
        // Declared after files and so destroyed before it: the fake outlives the guard that points
        // to it.
        ServiceGuard<IFileDialog> filesGuard{&files};
        world.Open();
        world.ShowPage(2);
        auto* years = world.Find<QLabel>("lblOfficialYears");
        QVERIFY2(years->text().contains(QStringLiteral("2004–2026 年")), qPrintable(years->text()));

        files.chosen = TestDataPath(QStringLiteral("holidays/February30.json"));
        world.Click("cmdImportOfficialDays");
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(
            world.services.messageBox.shown.constLast().contains(QStringLiteral("日期“2030-02-30”不存在")));
        // The refused file must leave no trace, neither in the stored years nor in the label.
        QVERIFY(!OfficialYears()->contains(2030));
        QVERIFY(!years->text().contains(QStringLiteral("2030")));

        files.chosen = TestDataPath(QStringLiteral("holidays/Invented2030.json"));
        world.Click("cmdImportOfficialDays");
        QCOMPARE(world.services.messageBox.shown.constLast(), QStringLiteral("已导入 2030 年的放假安排。"));
        // The label joins neighbouring years into ranges. 2027 to 2029 are missing, so 2030 stands
        // alone for now; adding a day in 2031 turns it into 2030–2031 further down.
        QVERIFY2(years->text().contains(QStringLiteral("2004–2026 年、2030 年")), qPrintable(years->text()));

        // By hand: 4 January 2031 worked for 元旦.
        auto* date = world.Find<QDateEdit>("dtpOfficialDay");
        date->setDate(QDate(2031, 1, 4));
        auto* kind = world.Find<QComboBox>("cboOfficialKind");
        kind->setFocus();
        // Jumps to the last entry, a day that is worked. It is stored with false as the second
        // field of OfficialDay.
        QTest::keyClick(kind, Qt::Key_End);
        QCOMPARE(kind->currentText(), QStringLiteral("班（调休上班）"));
        world.Type("txtOfficialName", QStringLiteral("元旦"));
        world.Click("cmdSetOfficialDay");
        const QList<OfficialDay> stored = *LoadOfficialYear(2031);
        QCOMPARE(stored, (QList<OfficialDay>{{QDate(2031, 1, 4), false, QStringLiteral("元旦")}}));
        QVERIFY(years->text().contains(QStringLiteral("2030–2031 年")));
        world.Click("cmdClearOfficialDay");
        QVERIFY(LoadOfficialYear(2031)->isEmpty());
        // Going back to a stored day shows what it is.
        date->setDate(QDate(2026, 2, 14));
        QCOMPARE(kind->currentIndex(), 1);
        QCOMPARE(world.Find<QLineEdit>("txtOfficialName")->text(), QStringLiteral("春节"));
    }

    void holidayPageAddsChangesAndDeletes() {
        World world;
        world.Open();
        world.ShowPage(2);
        auto* list = world.Find<QTreeWidget>("lvwDay");
        QCOMPARE(list->topLevelItemCount(), 8);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("春节"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("农历 1月1日"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("节气 清明"));
        QCOMPARE(list->topLevelItem(7)->text(0), QStringLiteral("除夕"));

        // An empty name is refused and adds nothing.
        world.Clear("txtDayName");
        world.Click("cmdAddDay");
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("请输入节日名称！")});
        QCOMPARE(list->topLevelItemCount(), 8);

        // A lunar holiday in a leap month, four days ahead.
        world.Type("txtDayName", QStringLiteral("阿婆's 生日"));
        auto* calendar = world.Find<QComboBox>("cboCalendar");
        calendar->setFocus();
        // The last entry is the lunar calendar. It has to be chosen before chkLeap is toggled,
        // because that box is disabled for Gregorian dates.
        QTest::keyClick(calendar, Qt::Key_End);
        auto* month = world.Find<QSpinBox>("txtMonth");
        month->setFocus();
        // Selecting the old number makes the typed one replace it instead of being joined to it.
        // The month comes before the day because the highest allowed day can depend on it.
        month->selectAll();
        QTest::keyClicks(month, QStringLiteral("4"));
        auto* day = world.Find<QSpinBox>("txtDay");
        day->setFocus();
        day->selectAll();
        QTest::keyClicks(day, QStringLiteral("30"));
        world.Toggle("chkLeap");
        auto* days = world.Find<QSpinBox>("txtRemindDays");
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("4"));
        world.Click("cmdAddDay");
        QCOMPARE(list->topLevelItemCount(), 9);
        // The new row becomes the current one, so it is found without knowing its place in the
        // list.
        QTreeWidgetItem* added = list->currentItem();
        QCOMPARE(added->text(0), QStringLiteral("阿婆's 生日"));
        QCOMPARE(added->text(1), QStringLiteral("农历 闰4月30日"));
        QCOMPARE(added->text(2), QStringLiteral("4"));

        // Change 元旦's warning, delete 劳动节.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        QCOMPARE(world.Find<QLineEdit>("txtDayName")->text(), QStringLiteral("元旦"));
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("10"));
        world.Click("cmdEditDay");
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("10"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(3)).center());
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("劳动节"));
        world.Click("cmdDeleteDay");
        // Eight at the start, one added and one deleted.
        QCOMPARE(list->topLevelItemCount(), 8);

        // Nothing is stored before "确定".
        QCOMPARE(LoadHolidays()->size(), 8);
        world.Click("cmdOK");
        QVERIFY(world.Closed());
        const QList<Holiday> stored = *LoadHolidays();
        QStringList names;
        for (const Holiday& holiday : stored)
            names.append(holiday.HolidayName);
        QVERIFY(!names.contains(QStringLiteral("劳动节")));
        QVERIFY(names.contains(QStringLiteral("阿婆's 生日")));
        QCOMPARE(stored.first().HolidayName, QStringLiteral("元旦"));
        QCOMPARE(stored.first().RemindDays, 10);
        // The name was already found above, so this loop cannot pass by meeting no matching
        // holiday.
        for (const Holiday& holiday : stored) {
            if (holiday.HolidayName == QStringLiteral("阿婆's 生日")) {
                QVERIFY(holiday.IsLunar);
                QVERIFY(holiday.IsLeapMonth);
                QCOMPARE(holiday.HolidayMonth, 4);
                QCOMPARE(holiday.HolidayDay, 30);
                QCOMPARE(holiday.RemindDays, 4);
            }
        }
    }

    void holidayChangesAreDroppedOnCancel() {
        World world;
        world.Open();
        world.ShowPage(2);
        auto* list = world.Find<QTreeWidget>("lvwDay");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        world.Click("cmdDeleteDay");
        world.Clear("txtDayName");
        // A very long name must get through the box and into the list without being cut.
        world.Type("txtDayName", QString(1000, QChar(u'长')));
        world.Click("cmdAddDay");
        QCOMPARE(list->currentItem()->text(0).size(), 1000);
        world.Click("cmdCancel");
        QVERIFY(world.Closed());
        // Both the deletion of 元旦 and the added row existed in the dialog alone, so the table
        // still has its eight rows with 元旦 first.
        QCOMPARE(LoadHolidays()->size(), 8);
        QCOMPARE(LoadHolidays()->first().HolidayName, QStringLiteral("元旦"));
    }

    void gregorianDayFollowsTheMonth() {
        World world;
        world.Open();
        world.ShowPage(2);
        auto* calendar = world.Find<QComboBox>("cboCalendar");
        auto* month = world.Find<QSpinBox>("txtMonth");
        auto* day = world.Find<QSpinBox>("txtDay");
        QCOMPARE(calendar->currentText(), QStringLiteral("公历"));
        QCOMPARE(month->value(), 1);
        world.Step("txtMonth", 1);
        // February allows 29, as a holiday has no year that could rule out the leap day.
        QCOMPARE(day->maximum(), 29);
        QVERIFY(!world.Find<QCheckBox>("chkLeap")->isEnabled());
        // Two steps on from February is April with 30 days.
        world.Step("txtMonth", 2);
        QCOMPARE(day->maximum(), 30);
        calendar->setFocus();
        QTest::keyClick(calendar, Qt::Key_End);
        // A lunar month has at most 30 days, whatever its number, and it can be a leap month, so
        // chkLeap becomes available.
        QCOMPARE(day->maximum(), 30);
        QVERIFY(world.Find<QCheckBox>("chkLeap")->isEnabled());
    }

    void settingsButtonOfTheMainWindowOpensTheDialog() {
        World world;
        // The notes are global, so they are cleared before the main window is made and again after
        // the inner block has destroyed it; none pass from one test to another.
        gNotes.Clear();
        {
            frmMain main;
            main.ShowWindow();
            auto* toolbar = main.findChild<QToolBar*>(QStringLiteral("tbrThis"));
            QAction* action = main.findChild<QAction*>(QStringLiteral("Setup"));
            QVERIFY(toolbar && action);
            QCOMPARE(action->text(), QStringLiteral("设置"));
            // Counts visible settings dialogs among the top-level windows. A closed one may still
            // exist until the event loop deletes it, so hidden ones are left out.
            auto dialogs = [] {
                QList<frmSetup*> found;
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* setup = qobject_cast<frmSetup*>(window); setup && setup->isVisible())
                        found.append(setup);
                }
                return found;
            };
            QVERIFY(dialogs().isEmpty());
            QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
            QCOMPARE(dialogs().size(), 1);
            // Hands the dialog that the toolbar opened to World, so that Click and Closed work on
            // it and it is deleted even if a later check fails.
            world.window = dialogs().first();
            // The dialog is not modal, so the toolbar can still be clicked; the second click has
            // to lead to the same window.
            QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
            QCOMPARE(dialogs().size(), 1);
            QCOMPARE(dialogs().first(), world.window.data());
            world.Click("cmdCancel");
            QVERIFY(world.Closed());
            main.close();
        }
        gNotes.Clear();
    }

    // Open is not used here, as it would create a dialog itself and bypass ShowSetupWindow, which
    // must return the dialog that is already open.
    void toolbarOpensOneDialogOnly() {
        World world;
        frmSetup* first = ShowSetupWindow();
        world.window = first;
        QVERIFY(first->isVisible());
        QCOMPARE(ShowSetupWindow(), first);
        first->CloseMe();
        QVERIFY(world.Closed());
        // The first dialog has been deleted by Closed, so this call has to make a new one and not
        // return the old pointer.
        world.window = ShowSetupWindow();
        QVERIFY(world.window != nullptr);
    }
};

// Supplies main with a QApplication and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSetupWindow)
#include "test_setupwindow.moc"
