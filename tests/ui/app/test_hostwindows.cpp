/*
 * Drives the reminder pop-ups, the tray host window and the shut-down countdown as real widgets,
 * while clock, power, sound and shell are fakes. A test usually builds a World, adds reminders,
 * moves the fake clock and then runs a tick, directly or by firing the host's timer. The windows
 * that open are found among the application's top-level widgets and operated through their object
 * names. Today's list, the notes and the settings are globals shared by the whole process, so
 * World resets them. A window on the stack has to be declared after World, whose destructor
 * deletes the top-level windows still alive.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesRemind.h"
#include "FakesSync.h"
#include "FakesWindows.h"
#include "Version.h"
#include "WindowCleanup.h"

#include "app/QtAppHost.h"
#include "app/Scheduler.h"
#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "mainwindow/Notes.h"
#include "reminders/QtRemindUi.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "reminders/frmDoSystem.h"
#include "store/Setup.h"
#include "sync/SyncScheduler.h"
#include "widgets/mdNotify.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace {
const QDate kToday(2009, 3, 15);

// Everything a window test needs: fakes, a database, the real pop-up windows, no sound.
struct World {
    // Each guard below is declared after the object it is given, and members are destroyed in
    // reverse order, so a guard is gone before its object is.
    TestServices services;
    RemindFakes fakes;
    QtRemindUi realUi;
    ServiceGuard<IRemindUi> uiGuard{&realUi};
    FakePower power;
    ServiceGuard<IPower> powerGuard{&power};
    ServiceGuard<IAppHost> hostGuard{&services.host};

    World() {
        // Two seconds into 14:31, the minute many tests give their reminder, so that one is due at
        // the first tick.
        services.clock.now = QDateTime(kToday, QTime(14, 31, 2));
        if (!services.OpenDatabase())
            qFatal("no database");
        // Tests set gIsUpForm and gCloseAuto without putting them back; the next World clears them
        // here.
        gIsUpForm = 0;
        gCloseAuto = 0;
        gBeepTime = 0;
        // The tests share one date and nearly one time, so a tick time kept from the test before
        // could pass for a tick of this one.
        gLastTick = QDateTime();
    }
    ~World() {
        // The destructor's body runs before the members go, so leftover windows are deleted while
        // the fakes are still in place.
        DeleteTopLevelWindows();
        ClearTodayReminds();
        gNotes.Clear();
    }
    // Stores the reminder, then loads today's list again, which a tick works on. The default type
    // waits for its time; hostWindowLoad passes "A001" for one that fires during Load. The
    // apostrophe in the content would break an SQL statement that pasted it in unescaped.
    QString AddReminder(const QTime& time, qint16 formType, const QString& type = QStringLiteral(" ")) {
        const QString id =
            clsRemind().Add(type, time, kToday, 1, formType, QStringLiteral("开会 it's"), 0,
                            QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
        LoadTodayReminds();
        return id;
    }
    // The host window's tick, as its timer runs it.
    void Tick() { OnRemindTimer(); }
    // Changes the fake clock and nothing else: a test still has to tick, fire the timer or call
    // WakeScheduler before the new time is noticed.
    void MoveTo(const QTime& time) { services.clock.now = QDateTime(kToday, time); }
};

// Counts visible pop-ups only, so an answered one drops out once it is hidden, even if the object
// still exists. The order of topLevelWidgets is not defined, so first() is meaningful only while a
// single pop-up is open.
QList<RemindPopup*> Popups() {
    QList<RemindPopup*> popups;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<RemindPopup*>(window); popup && popup->isVisible())
            popups.append(popup);
    }
    return popups;
}

// Without `snooze` the options stay as they are, which leaves optKnow checked, and `minutes` is
// ignored. The click closes the pop-up, so callers look the windows up again instead of using the
// pointer afterwards.
void Answer(RemindPopup* popup, bool snooze, const QString& minutes = QString()) {
    if (snooze) {
        popup->findChild<QRadioButton*>(QStringLiteral("optSnooze"))->setChecked(true);
        popup->findChild<QComboBox*>(QStringLiteral("cboMinutes"))->setCurrentText(minutes);
    }
    QTest::mouseClick(popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
}

// Invokes the signal by name, because code outside QTimer cannot emit it. The connected slots run
// before this returns, with no waiting. The timer's own state does not change: it stays active,
// with its interval, unless a slot stops or restarts it.
void Fire(QTimer* timer) {
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}
} // namespace

// A failed QVERIFY or QCOMPARE returns from its slot at once; World and the windows on the stack
// are still destroyed then, so the next test starts from a reset state.
class TestHostWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        // A failure in initTestCase keeps Qt Test from running the tests at all, so none of them
        // meets a countdown window without its button type.
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    // The plain window puts an ASCII colon and a space before the time, the other two a full-width
    // colon, so the prefix belongs to the row. Style 9 has no window of its own and falls back to
    // the plain one.
    void dueReminderOpensThePopupOfItsStyle_data() {
        QTest::addColumn<int>("formType");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("plain") << 1 << "frmRemindShow"
                               << "提醒时间: ";
        QTest::newRow("picture") << 2 << "frmRemindShowPic"
                                 << "提醒时间：";
        QTest::newRow("drawn") << 3 << "frmRemindShowDraw"
                               << "提醒时间：";
        QTest::newRow("other value") << 9 << "frmRemindShow"
                                     << "提醒时间: ";
    }
    void dueReminderOpensThePopupOfItsStyle() {
        QFETCH(int, formType);
        QFETCH(QString, window);
        QFETCH(QString, prefix);
        World world;
        world.AddReminder(QTime(14, 31), qint16(formType));
        frmAbout host;
        host.Load();
        // Loading opens nothing, although the reminder has been due for two seconds: a reminder of
        // the ordinary type waits for the timer.
        QVERIFY(Popups().isEmpty());
        Fire(host.findChild<QTimer*>(QStringLiteral("timRemind")));
        QCOMPARE(Popups().size(), 1);
        RemindPopup* popup = Popups().first();
        QCOMPARE(popup->objectName(), window);
        QCOMPARE(popup->windowTitle(), QStringLiteral("提醒"));
        QCOMPARE(popup->findChild<QLabel*>(QStringLiteral("lblTime"))->text(),
                 prefix + QStringLiteral("14:31"));
        // The pop-up must not take the keyboard from the window the user is typing in.
        QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popup->findChild<QRadioButton*>(QStringLiteral("optKnow"))->isChecked());
        QCOMPARE(popup->findChild<QComboBox*>(QStringLiteral("cboMinutes"))->currentText(),
                 QStringLiteral("10"));
        // The same minute does not fire it twice.
        Fire(host.findChild<QTimer*>(QStringLiteral("timRemind")));
        QCOMPARE(Popups().size(), 1);
    }

    // A snooze counts from the moment of the answer and drops the seconds: ten minutes from
    // 14:31:02 give 14:41, not 14:41:02. So the tick at 14:40:59 opens nothing, and the one at
    // 14:41:01 fires although the full ten minutes end a second later.
    void snoozeFiresAgainAndShowsTheDate() {
        World world;
        world.AddReminder(QTime(14, 31), 1);
        world.Tick();
        QCOMPARE(Popups().size(), 1);
        Answer(Popups().first(), true, QStringLiteral("10"));
        QVERIFY(Popups().isEmpty());
        const cRemindRef remind = gReminds.Item(1);
        QCOMPARE(remind->IsNowShow, qint16(0));
        QCOMPARE(remind->RemindTime, cMoment::At(kToday, QTime(14, 41)));

        world.MoveTo(QTime(14, 40, 59));
        world.Tick();
        QVERIFY(Popups().isEmpty());
        world.MoveTo(QTime(14, 41, 1));
        world.Tick();
        QCOMPARE(Popups().size(), 1);
        // After a snooze the label carries the date as well; the first showing has the time alone.
        QCOMPARE(Popups().first()->findChild<QLabel*>(QStringLiteral("lblTime"))->text(),
                 QStringLiteral("提醒时间: 2009-03-15 14:41"));
        // The pop-up refers to the very entry of today's list, not to a copy, so an answer given
        // in it changes what the next tick sees.
        QCOMPARE(Popups().first()->Remind().get(), remind.get());
    }

    // The minutes end up between 1 and 1440, whatever was typed. As even the shortest snoozes move
    // the reminder from 14:31 to 14:32, the tick three seconds later, at 14:31:05, finds nothing
    // due, and firesNextTick is false in every row.
    void snoozeMinutesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("firesNextTick");
        QTest::newRow("typed 25") << "25" << 25 << false;
        QTest::newRow("not a number: a minute") << "abc" << 1 << false;
        QTest::newRow("zero: a minute") << "0" << 1 << false;
        QTest::newRow("negative: a minute") << "-5" << 1 << false;
        QTest::newRow("too large: a day") << "99999" << 1440 << false;
        QTest::newRow("fraction rounds") << "7.6" << 8 << false;
    }
    void snoozeMinutesText() {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QFETCH(bool, firesNextTick);
        World world;
        world.AddReminder(QTime(14, 31), 1);
        world.Tick();
        Answer(Popups().first(), true, text);
        // The fake clock stands still between the answer and this line, so the expected time can
        // be worked out from it exactly.
        QCOMPARE(gReminds.Item(1)->RemindTime,
                 cMoment::At(world.services.clock.now.addSecs(qint64(minutes) * 60)));
        world.services.clock.now = world.services.clock.now.addSecs(3);
        world.Tick();
        QCOMPARE(Popups().size(), firesNextTick ? 1 : 0);
    }

    // The answer reaches the row too, so a restart does not list the reminder as missed.
    void acknowledgingStoresTheAnswer() {
        World world;
        const QString id = world.AddReminder(QTime(14, 31), 2);
        world.Tick();
        SetTrayIcon(QIcon(QPixmap(4, 4)));
        Answer(Popups().first(), false);
        QCOMPARE(gReminds.Item(1)->IsDoRemind, qint16(1));
        // The line above looks at the list in memory, this one at a reminder fetched anew by its
        // id; an answer kept only in memory would pass the first and fail here.
        QCOMPARE(clsRemind().GetByID(id)->Item(1)->IsDoRemind, qint16(1));
        QVERIFY(Popups().isEmpty());
    }

    void answeringRestoresTheTrayIcon() {
        World world;
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillon.svg")));
        frmAbout host;
        host.Load();
        QVERIFY(TrayIcon());
        // Puts a different icon in first; without it the comparison below would hold even if
        // answering did nothing to the tray.
        SetTrayIcon(QIcon(QPixmap(4, 4)));
        world.AddReminder(QTime(14, 31), 1);
        world.Tick();
        Answer(Popups().first(), false);
        // QIcon has no equality operator; equal cache keys tell that both icons share the same
        // contents.
        QCOMPARE(TrayIcon()->icon().cacheKey(), QApplication::windowIcon().cacheKey());
        RemoveTrayIcon();
        QVERIFY(!TrayIcon());
    }

    // The sound plays on while the pop-up is shown; the answer, either one, ends it.
    void answeringStopsItsSound_data() {
        QTest::addColumn<bool>("snooze");
        QTest::newRow("acknowledged") << false;
        QTest::newRow("snoozed") << true;
    }
    void answeringStopsItsSound() {
        QFETCH(bool, snooze);
        World world;
        const QString sound = QStringLiteral("/media/会议 ding.wav");
        // Calls Add directly because AddReminder has no parameter for a sound. An empty id would
        // mean that nothing was stored.
        QVERIFY(!clsRemind()
                     .Add(QStringLiteral(" "), QTime(14, 31), kToday, 1, 1, QStringLiteral("开会"), 0,
                          QStringLiteral("File:"), sound, 0, QStringLiteral("0"), 0, QString())
                     .isEmpty());
        LoadTodayReminds();
        world.Tick();
        QCOMPARE(Popups().size(), 1);
        // Compares the whole log, so the sound has started once and has not been stopped while the
        // pop-up waits.
        QCOMPARE(world.fakes.log, QStringList{QStringLiteral("sound:") + sound});
        Answer(Popups().first(), snooze, QStringLiteral("5"));
        QCOMPARE(world.fakes.log,
                 (QStringList{QStringLiteral("sound:") + sound, QStringLiteral("stop-sound:") + sound}));
    }

    void minutesBoxTakingFocusSelectsSnooze() {
        World world;
        world.AddReminder(QTime(14, 31), 3);
        world.Tick();
        RemindPopup* popup = Popups().first();
        auto* box = popup->findChild<QComboBox*>(QStringLiteral("cboMinutes"));
        // The event is sent by hand: real focus depends on the window being active, and these
        // pop-ups are shown without activation.
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &focus);
        QVERIFY(popup->findChild<QRadioButton*>(QStringLiteral("optSnooze"))->isChecked());
        QVERIFY(!popup->findChild<QRadioButton*>(QStringLiteral("optKnow"))->isChecked());
    }

    void topmostOnlyWithIsUpForm_data() {
        QTest::addColumn<int>("isUpForm");
        QTest::newRow("on") << 1;
        QTest::newRow("off") << 0;
    }
    void topmostOnlyWithIsUpForm() {
        QFETCH(int, isUpForm);
        World world;
        // Has to be set before the tick, which creates the pop-up and with it the window flags.
        gIsUpForm = qint16(isUpForm);
        world.AddReminder(QTime(14, 31), 1);
        world.Tick();
        QCOMPARE(bool(Popups().first()->windowFlags() & Qt::WindowStaysOnTopHint), isUpForm == 1);
    }

    void popupFlashesEveryHalfSecond() {
        World world;
        world.AddReminder(QTime(14, 31), 1);
        world.Tick();
        RemindPopup* popup = Popups().first();
        auto* timer = popup->findChild<QTimer*>(QStringLiteral("timFlash"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 500);
        // No event loop runs between the two calls, so no real timeout can slip in and the count
        // is exactly 2.
        Fire(timer);
        Fire(timer);
        QCOMPARE(popup->FlashCount(), 2);
    }

    void drawnPopupIsShapedToItsPicture() {
        World world;
        frmRemindShowDraw shaped(PopupDrawnPicture());
        shaped.show();
        QCOMPARE(shaped.size(), QSize(460, 381));
        QVERIFY(!shaped.mask().isEmpty());
        // The mask tells which pixels belong to the window. One point outside the picture and one
        // inside it are checked, since a mask covering the full rectangle would pass the test for
        // emptiness too.
        QVERIFY(!shaped.mask().contains(QPoint(0, 0)));    // the cut-away corner
        QVERIFY(shaped.mask().contains(QPoint(230, 200))); // the middle of the picture

        // Without a picture no mask is set, which mask() reports as an empty region, and the
        // window stays a plain rectangle.
        frmRemindShowDraw unshaped{QImage()};
        unshaped.show();
        QVERIFY(unshaped.mask().isEmpty());
    }

    void hostWindowLoad() {
        World world;
        world.AddReminder(QTime(9, 0), 1, QStringLiteral("A001"));
        frmAbout host;
        host.Load();
        QCOMPARE(host.findChild<QLabel*>(QStringLiteral("lblVer"))->text(),
                 QStringLiteral("版本 " QUILLON_VERSION));
        auto* timer = host.findChild<QTimer*>(QStringLiteral("timRemind"));
        QVERIFY(timer->isActive());
        // Single-shot, because the sleep is worked out afresh after each tick instead of repeating
        // at a fixed rate.
        QVERIFY(timer->isSingleShot());
        // Nothing else is due today: the host sleeps the longest it may.
        QCOMPARE(timer->interval(), int(kMaxSchedulerSleepMs));
        // The host lives in the tray; its window appears only when the About entry asks for it.
        QVERIFY(!host.isVisible());
        // The start-up reminder fired while loading, whatever its time.
        QCOMPARE(Popups().size(), 1);
        QCOMPARE(TrayIcon()->toolTip(), QStringLiteral("Quillon"));
        QCOMPARE(TrayIcon()->contextMenu(), host.SystemMenu());
        // Offscreen there is no tray, as at logon before the panel is up: the icon is made visible all the
        // same, so that it appears when a tray comes.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(TrayIcon()->isVisible());
    }

    // Idle, the host sleeps until the next moment of work; a change of today's list wakes it sooner, and the
    // real timer then fires the reminder at once.
    void hostSleepsUntilTheNextDueMinute() {
        World world;
        world.AddReminder(QTime(14, 45), 1);
        frmAbout host;
        host.Load();
        auto* timer = host.findChild<QTimer*>(QStringLiteral("timRemind"));
        // 14:45 is almost 14 minutes away from 14:31:02, more than the longest sleep allowed, so
        // the cap applies.
        QCOMPARE(timer->interval(), int(kMaxSchedulerSleepMs));
        world.MoveTo(QTime(14, 44, 30));
        Fire(timer);
        // From 14:44:30 to 14:45:00 it is 30 seconds, now below the cap, so the timer is set to
        // end exactly on the reminder's minute.
        QCOMPARE(timer->interval(), 30 * 1000);
        QVERIFY(Popups().isEmpty());

        world.AddReminder(QTime(14, 44), 1);
        QVERIFY(timer->isActive());
        // The added reminder is already due at 14:44:30. Loading the list again must shorten the
        // sleep that is running, or the reminder would wait up to 30 seconds.
        QVERIFY(timer->interval() < 1000);
        QTRY_COMPARE(Popups().size(), 1);
        // The fake clock has not moved, so after firing the host is again 30 seconds away from the
        // 14:45 reminder.
        QCOMPARE(timer->interval(), 30 * 1000);
    }

    // The clock set forward to a reminder's minute (or the machine woken there): told so, the host looks at
    // once instead of when its timer's minute is up.
    void clockSetForwardIsSeenAtOnce() {
        World world;
        world.AddReminder(QTime(15, 10), 1);
        frmAbout host;
        host.Load();
        auto* timer = host.findChild<QTimer*>(QStringLiteral("timRemind"));
        QCOMPARE(timer->interval(), int(kMaxSchedulerSleepMs));
        world.MoveTo(QTime(15, 10, 1));
        // The jump covers 39 minutes, but the timer still holds the sleep worked out at 14:31:02
        // and knows nothing of the new time until it is woken.
        WakeScheduler();
        QTRY_COMPARE(Popups().size(), 1);
        QCOMPARE(Popups().first()->findChild<QLabel*>(QStringLiteral("lblTime"))->text(),
                 QStringLiteral("提醒时间: 15:10"));
    }

    void trayMenuAndClicks() {
        World world;
        frmAbout host;
        host.Load();
        QStringList captions;
        for (QAction* action : host.SystemMenu()->actions())
            captions.append(action->text());
        // The order matters to other tests too: they pick the entries by position, 0 for the About
        // box, 3 for the sync and 4 for quitting.
        QCOMPARE(captions, (QStringList{"关于...", "快速添加...", "显示(&S)", "立即同步", "退出(&X)"}));

        int shown = 0;
        host.showMain = [&shown] { ++shown; };
        host.OnTrayActivated(QSystemTrayIcon::Trigger);
        host.OnTrayActivated(QSystemTrayIcon::DoubleClick);
        host.OnTrayActivated(QSystemTrayIcon::Context);
        // Exactly one of the three activations may show the main window, so a double click that is
        // also reported as a single click does not show it twice.
        QCOMPARE(shown, 1);
        host.SystemMenu()->actions().at(2)->trigger();
        QCOMPARE(shown, 2);

        host.SystemMenu()->actions().at(0)->trigger();
        QVERIFY(host.isVisible());
        // A click on the bare area of the box hides it and, as the empty call list below shows,
        // does not quit.
        QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!host.isVisible());
        QVERIFY(world.services.host.calls.isEmpty());

        host.SystemMenu()->actions().at(4)->trigger();
        // The tray icon goes first, then the windows, and the process ends last. The fake host
        // only records these calls, so the test program lives on.
        QCOMPARE(world.services.host.calls,
                 (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
    }

    void trayMenuSyncsNowAndTheTooltipTellsHowItWent() {
        World world;
        FakeSyncRunner runner;
        FakeSyncSecrets secrets;
        ServiceGuard<ISyncRunner> runnerGuard(&runner);
        ServiceGuard<ISyncSecrets> secretsGuard(&secrets);
        SyncConfig config;
        config.url = QStringLiteral("http://127.0.0.1:5232/");
        SaveSyncConfig(config);
        // The scheduler takes up the saved configuration when it is reloaded, so this follows
        // SaveSyncConfig and the two guards that put the fakes in place.
        AppSyncScheduler().Reload();
        frmAbout host;
        host.Load();
        QAction* syncNow = host.SystemMenu()->actions().at(3);
        QCOMPARE(syncNow->text(), QStringLiteral("立即同步"));
        syncNow->trigger();
        QCOMPARE(runner.runs.size(), 1);
        // The fake runner has finished by the time trigger() returns, so the tooltip can be read
        // without waiting.
        QVERIFY2(world.services.host.trayTip.startsWith(QStringLiteral("上次同步：")),
                 qPrintable(world.services.host.trayTip));
        runner.fail = true;
        syncNow->trigger();
        QVERIFY(world.services.host.trayTip.contains(QStringLiteral("Connection refused")));
        // World does not reset the scheduler. It is put back to a configuration without a server
        // while the fake runner and secrets still exist.
        SaveSyncConfig(SyncConfig());
        AppSyncScheduler().Reload();
    }

    void quitClosesEveryWindowOnceHiddenOrShown() {
        World world;
        // Here the real host takes the fake one's place until `guard` goes, because the test is
        // about how it closes windows.
        QtAppHost host;
        ServiceGuard<IAppHost> guard(&host);
        struct CountingWindow : QWidget {
            int closes = 0;
            void closeEvent(QCloseEvent* event) override {
                ++closes;
                event->accept();
            }
        };
        CountingWindow hidden;
        CountingWindow shown;
        shown.show();
        QuitApp();
        // The window that was never shown must get its close event as well, since closing is where
        // a window can still save or clean up.
        QCOMPARE(hidden.closes, 1);
        QCOMPARE(shown.closes, 1);
        QVERIFY(QuitRequested());
        // Quitting takes effect once: a second call sends no further close events, so both counts
        // stay at 1.
        QuitApp();
        QCOMPARE(hidden.closes, 1);
        QCOMPARE(shown.closes, 1);
    }

    void closingTheAboutBoxQuits() {
        World world;
        frmAbout host;
        host.Load();
        host.SystemMenu()->actions().at(0)->trigger();
        // Closing the box is not the same as clicking it away: it runs the full quit sequence,
        // just like the last entry of the tray menu.
        host.close();
        QCOMPARE(world.services.host.calls,
                 (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
    }

    void webAndMailLabelsOpenThroughTheShell() {
        World world;
        frmAbout host;
        host.Load();
        host.SystemMenu()->actions().at(0)->trigger();
        QTest::mouseClick(host.findChild<QLabel*>(QStringLiteral("lblWeb")), Qt::LeftButton);
        QTest::mouseClick(host.findChild<QLabel*>(QStringLiteral("lblMail")), Qt::LeftButton);
        // The fake shell collects the addresses in the order of the clicks, so no browser or mail
        // program starts.
        QCOMPARE(world.fakes.shell.opened,
                 (QList<QUrl>{QUrl(frmAbout::WebAddress()),
                              QUrl(QStringLiteral("mailto:") + frmAbout::MailAddress())}));
        QVERIFY(host.isVisible()); // a link click does not hide the box
    }

    void countdownMessage_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("shut down") << 1 << "关闭电脑";
        QTest::newRow("restart") << 2 << "重新启动电脑";
        QTest::newRow("other") << 3 << "";
    }
    void countdownMessage() {
        QFETCH(int, mode);
        QFETCH(QString, text);
        // Message works from its arguments alone, so no World is needed. The `false` asks for the
        // countdown text; countdownWaitsWhenConfirmedByHand compares with the `true` one. For mode
        // 3 the action is empty and the exclamation mark follows the word before it directly.
        QCOMPARE(frmDoSystem::Message(qint16(mode), false),
                 QStringLiteral("根据您的设置，计算机将在30秒后自动") + text +
                     QStringLiteral("！\r\n请保存您正在进行的工作！如果取消操作请按“取消”按钮。"));
    }

    // `calls` is the full list of what the power service is asked, in order. Permission comes
    // first: when it is refused, the list ends after CanPowerOff and PowerOff is never called.
    // Mode 3 does not even ask.
    void countdownActs_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("byTimer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("shut down now") << 1 << true << false << QStringList{"CanPowerOff", "PowerOff"};
        QTest::newRow("shut down after 30 s") << 1 << true << true << QStringList{"CanPowerOff", "PowerOff"};
        QTest::newRow("restart after 30 s") << 2 << true << true << QStringList{"CanReboot", "Reboot"};
        QTest::newRow("mode 3 acts on nothing") << 3 << true << true << QStringList{};
        QTest::newRow("refused") << 1 << false << true << QStringList{"CanPowerOff"};
    }
    void countdownActs() {
        QFETCH(int, mode);
        QFETCH(bool, allowed);
        QFETCH(bool, byTimer);
        QFETCH(QStringList, calls);
        World world;
        world.power.allowed = allowed;
        gNotes.Add(QStringLiteral("k1"), QStringLiteral("买牛奶"), true);
        // The notes are written before the system is asked.
        world.fakes.sound.onPlay = nullptr;
        // Not deleted here: the window stays open after asking, and World's destructor removes it
        // with the other top-level windows.
        auto* window = new frmDoSystem;
        window->ShowMe(qint16(mode));
        QCOMPARE(window->windowTitle(), QStringLiteral("系统提醒"));
        auto* timer = window->findChild<QTimer*>(QStringLiteral("timThis"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 30000);
        // Showing the countdown writes nothing yet, so the file found further down comes from the
        // action itself.
        QVERIFY(!QFile::exists(NoteFilePath()));

        if (byTimer)
            Fire(timer);
        else
            QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdDo")), Qt::LeftButton);
        QCOMPARE(world.power.calls, calls);
        // Holds for every row, so the notes are saved even when the system refuses or the mode
        // does nothing.
        QVERIFY(QFile::exists(NoteFilePath()));
        // Fire leaves the timer running, so the window has to stop it. After a click on cmdDo a
        // running timer would otherwise ask the system a second time when the 30 seconds are over.
        QVERIFY(!timer->isActive());
        QVERIFY(window->isVisible()); // stays open after asking
    }

    void countdownCancelDoesNothing() {
        World world;
        gNotes.Add(QStringLiteral("k1"), QStringLiteral("买牛奶"), true);
        // The QPointer turns null when the window is deleted, which happens only once the event
        // loop runs; hence the QTRY_VERIFY after the click.
        QPointer<frmDoSystem> window = new frmDoSystem;
        window->ShowMe(1);
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        QTRY_VERIFY(window.isNull()); // closed and deleted
        QVERIFY(world.power.calls.isEmpty());
        QVERIFY(!QFile::exists(NoteFilePath()));
    }

    void countdownWaitsWhenConfirmedByHand() {
        World world;
        // With gCloseAuto at 1 no countdown starts: the window shows another text and waits for a
        // click, however long that takes. It must be set before ShowMe, which decides on the
        // timer.
        gCloseAuto = 1;
        auto* window = new frmDoSystem;
        window->ShowMe(2);
        QVERIFY(!window->findChild<QTimer*>(QStringLiteral("timThis"))->isActive());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblThis"))->text(),
                 frmDoSystem::Message(2, true));
        QVERIFY(world.power.calls.isEmpty());
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("cmdDo")), Qt::LeftButton);
        QCOMPARE(world.power.calls, (QStringList{"CanReboot", "Reboot"}));
    }

    void countdownUsesStyledButtons() {
        World world;
        frmDoSystem window;
        QWidget* button = window.findChild<QWidget*>(QStringLiteral("cmdDo"));
        QVERIFY(button);
        // The buttons are of another class, so tests look them up as plain QWidget and read the
        // text from the Caption property instead of text().
        QVERIFY(!qobject_cast<QPushButton*>(button));
        QCOMPARE(button->property("Caption").toString(), QStringLiteral("立即执行"));
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("cmdCancel"))->property("Caption").toString(),
                 QStringLiteral("取消"));
    }

    // The fourth and seventh arguments, 0 and 5, are where this reminder differs from those of
    // AddReminder, which passes 1 and 0. With them the tick opens the countdown in mode 1,
    // shutting down.
    void firingAPowerReminderOpensTheCountdown() {
        World world;
        const QString id =
            clsRemind().Add(QStringLiteral(" "), QTime(14, 31), kToday, 0, 1, QStringLiteral("下班"), 5,
                            QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
        QVERIFY(!id.isEmpty());
        LoadTodayReminds();
        world.Tick();
        frmDoSystem* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* countdown = qobject_cast<frmDoSystem*>(w))
                window = countdown;
        QVERIFY(window);
        QCOMPARE(window->Mode(), qint16(1));
        // Firing only opens the countdown; the system is asked nothing until the time is up or the
        // button is clicked.
        QVERIFY(world.power.calls.isEmpty());
    }
};

QTEST_MAIN(TestHostWindows)
#include "test_hostwindows.moc"
