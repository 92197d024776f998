/*
 * Opens the program's windows on the current screen and checks that they fit. Misfit measures a
 * top-level window against the work area and returns a sentence about what is wrong, or an empty
 * string. ModalMisfit wraps it for windows whose opening call blocks, by queuing the check before
 * making the call. Child windows of the main window are measured against its document area
 * instead. A World comes first in each case that opens windows, because it supplies the services,
 * the fixed clock, the database and the program folder, and clears up at the end.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesWindows.h"
#include "WindowCleanup.h"

#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "contacts/frmNetworking.h"
#include "mainwindow/frmMain.h"
#include "memo/frmMemo.h"
#include "reminders/RemindCodes.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/frmAdd.h"
#include "reminders/frmDoSystem.h"
#include "settings/frmBackup.h"
#include "settings/frmLogin.h"
#include "settings/frmSetup.h"
#include "store/AutoRecord.h"
#include "store/frmTypeEdit.h"
#include "tasks/frmTaskEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>

// CTest runs this test on three screens (tests/ui/screen/CMakeLists.txt): 1366x768 at 100%, and 1920x1080 at
// 150% and 200%, which leave 1280x720 and 960x540 to lay windows out in.
namespace {
QString Size(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QString Place(const QRect& rect) {
    return QStringLiteral("%1 at (%2, %3)").arg(Size(rect.size())).arg(rect.x()).arg(rect.y());
}

QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What is wrong with the window on this screen, or nothing: its frame as it opened must lie within the work
// area, and so must its smallest frame, so that the user can always make it fit.
QString Misfit(QWidget* window) {
    const QRect work = WorkArea();
    // The frame includes the title bar and borders, the geometry does not. With a 400x300 inside
    // and a 416x339 frame the decoration is 16x39, which is added to the smallest inner size
    // below.
    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    // An explicit minimum size and the layout's hint can each be the larger, so the greater value
    // is taken for width and height separately.
    const QSize smallest = window->minimumSize().expandedTo(window->minimumSizeHint()) + decoration;
    qInfo("%s: smallest frame %s, opened as %s", qPrintable(window->objectName()), qPrintable(Size(smallest)),
          qPrintable(Place(window->frameGeometry())));
    QStringList problems;
    if (smallest.width() > work.width() || smallest.height() > work.height())
        problems.append(QStringLiteral("its smallest frame is %1").arg(Size(smallest)));
    // A frame that touches the edge of the work area still counts as inside; one pixel beyond it
    // does not.
    if (!work.contains(window->frameGeometry()))
        problems.append(QStringLiteral("it opened as %1").arg(Place(window->frameGeometry())));
    if (problems.isEmpty())
        return QString();
    return QStringLiteral("%1 does not fit the work area %2: %3")
        .arg(window->objectName(), Place(work), problems.join(QStringLiteral("; ")));
}

// Opens a modal window with `open`, checks it inside its own event loop and closes it again.
QString ModalMisfit(const std::function<void()>& open) {
    // This text is what the caller gets when the timer finds no active modal dialog.
    QString misfit = QStringLiteral("no modal window opened");
    // A zero timer fires on the next pass of an event loop, which is the dialog's own, because the
    // call to open() further down does not return while the dialog is up.
    QTimer::singleShot(0, [&misfit] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!QTest::qWaitForWindowExposed(dialog))
            misfit = QStringLiteral("%1 was never shown").arg(dialog->objectName());
        else
            misfit = Misfit(dialog);
        // Ends the dialog's event loop so that open() returns; without it the test would wait for
        // a user.
        dialog->done(QDialog::Rejected);
    });
    open();
    return misfit;
}

// What a case needs around its windows. Members are destroyed in reverse order, so the guard goes
// before the fake dialog it points to, and the destructor's body runs while all the services are
// still in place.
struct World {
    TestServices services;
    FakeFileDialog fileDialog;
    ServiceGuard<IFileDialog> fileDialogGuard{&fileDialog};

    World() {
        services.clock.now = QDateTime(QDate(2026, 12, 17), QTime(14, 30));
        // QVERIFY would merely return from the constructor and let the case go on without a
        // database, so a failure here ends the whole run.
        if (!services.OpenDatabase())
            qFatal("no database");
        QString error;
        if (!EnsureProgramFolder(&error))
            qFatal("no program folder: %s", qPrintable(error));
    }
    ~World() {
        // The cases create windows with new and leave them to this call. It has to come before the
        // services are destroyed, as windows may still use them while closing.
        DeleteTopLevelWindows();
        ClearTodayReminds();
    }
};
} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
        // Put in the log once per run, so that the sizes logged later can be read against the
        // right screen.
        qInfo("screen %s, work area %s, scale %s", qPrintable(Size(QGuiApplication::primaryScreen()->size())),
              qPrintable(Place(WorkArea())), qgetenv("QT_SCALE_FACTOR").constData());
    }

    // The main window, maximised, and each child window in its document area; the panel on the right scrolls
    // when the screen is lower than the panel.
    void mainWindowAndItsChildren() {
        World world;
        auto* main = new frmMain;
        main->ShowWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(main->isMaximized());
        QVERIFY2(Misfit(main).isEmpty(), qPrintable(Misfit(main)));
        // The panel on the right scrolls when it is taller than the window leaves it, and its scroll bar
        // takes room of its own rather than covering the panel's right edge.
        auto* scroll = main->findChild<QScrollArea*>(QStringLiteral("scrRight"));
        QVERIFY(scroll);
        QWidget* panel = scroll->widget();
        // Decides which outcome is right on this screen: a panel needing 700 pixels in a viewport
        // of 620 must have a visible scroll bar, one needing 500 must have none.
        const bool tall = panel->minimumSizeHint().height() > scroll->viewport()->height();
        qInfo("the panel needs %d of %d pixels in height", panel->minimumSizeHint().height(),
              scroll->viewport()->height());
        // The scroll bar appears or goes once layout events have run, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(scroll->verticalScrollBar()->isVisible(), tall);
        // The viewport's width excludes a scroll bar that takes its own room, so a panel wider
        // than this would lose its right edge.
        QTRY_VERIFY(scroll->viewport()->width() >= panel->width());
        // The scroll area's geometry is relative to its parent. Adding the parent's position gives
        // main window coordinates as long as that parent is a direct child of the main window.
        QVERIFY(main->rect().contains(scroll->geometry().translated(scroll->parentWidget()->pos())));
        auto* area = main->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
        const QSize room = area->viewport()->size();
        // Each object name is paired with the call that opens that window. The name is compared
        // with the active child afterwards, so a call that opens or activates another window fails
        // there.
        const std::pair<const char*, std::function<void()>> children[] = {
            {"frmDayRemind", [main] { main->OpenMyAffairs(QDateTime()); }},
            {"frmDayView", [main] { main->OpenScheduleGrid(QDateTime()); }},
            {"frmNetworkingList", [main] { main->OpenContacts(); }},
        };
        for (const auto& [name, open] : children) {
            open();
            QMdiSubWindow* sub = area->activeSubWindow();
            QVERIFY(sub && sub->widget());
            QCOMPARE(sub->widget()->objectName(), QLatin1String(name));
            // A subwindow's own size already includes its title bar and border, so no decoration
            // is added as in Misfit.
            const QSize smallest = sub->minimumSizeHint().expandedTo(sub->minimumSize());
            qInfo("%s: smallest %s in a document area of %s", name, qPrintable(Size(smallest)),
                  qPrintable(Size(room)));
            QVERIFY2(smallest.width() <= room.width() && smallest.height() <= room.height(),
                     qPrintable(QStringLiteral("%1 needs %2 in a document area of %3")
                                    .arg(QLatin1String(name), Size(smallest), Size(room))));
            // Each list in sight keeps room for a few rows.
            for (QAbstractItemView* list : sub->widget()->findChildren<QAbstractItemView*>()) {
                // Header views are item views too and are about one row high, so they would fail
                // the row count. Hidden lists have no meaningful height.
                if (!list->isVisible() || qobject_cast<QHeaderView*>(list))
                    continue;
                // Whole lines of text only: a viewport of 50 pixels with 16 pixel lines gives 3
                // and passes, one of 47 gives 2 and fails.
                const int rows = list->viewport()->height() / list->fontMetrics().height();
                QVERIFY2(rows >= 3, qPrintable(QStringLiteral("%1 of %2 has room for %3 rows")
                                                   .arg(list->objectName(), QLatin1String(name))
                                                   .arg(rows)));
            }
            // The child's geometry is relative to the viewport, hence a rectangle starting at the
            // origin.
            QVERIFY2(QRect(QPoint(0, 0), room).contains(sub->geometry()),
                     qPrintable(QStringLiteral("%1 lies at %2 in a document area of %3")
                                    .arg(QLatin1String(name), Place(sub->geometry()), Size(room))));
        }
    }

    // The memo's first place is the top right of the work area, off the toolbar's buttons.
    void memoOpensClearOfTheToolbar() {
        World world;
        auto* main = new frmMain;
        main->ShowWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        frmMemo* memo = frmMemo::ShowMemo();
        QVERIFY(QTest::qWaitForWindowExposed(memo));
        QVERIFY2(Misfit(memo).isEmpty(), qPrintable(Misfit(memo)));
        // It is the frame's corner that must meet the work area's corner, not that of the area
        // inside the frame.
        QCOMPARE(memo->frameGeometry().topRight(), WorkArea().topRight());
        auto* toolbar = main->findChild<QToolBar*>(QStringLiteral("tbrThis"));
        for (QAction* action : toolbar->actions()) {
            QWidget* button = toolbar->widgetForAction(action);
            // An action may have no widget, and a button that did not fit on the toolbar is
            // hidden; neither can be covered.
            if (!button || !button->isVisible())
                continue;
            // The memo's frame is in screen coordinates, so the button's rectangle is converted to
            // them before the two are compared.
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(!memo->frameGeometry().intersects(place),
                     qPrintable(QStringLiteral("the memo %1 covers %2 at %3")
                                    .arg(Place(memo->frameGeometry()), action->text(), Place(place))));
        }
    }

    void editorsAndDialogs() {
        World world;
        auto* main = new frmMain;
        main->ShowWindow();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        cAutoRecord().DoAutoRecord(kRemindAssortList, QStringLiteral("工作"));

        QStringList misfits;
        // Collects the complaints instead of stopping at the first, so one run names every window
        // that is too large for the screen.
        const auto note = [&misfits](const QString& misfit) {
            if (!misfit.isEmpty())
                misfits.append(misfit);
        };
        note(ModalMisfit([main] {
            frmAdd editor(main);
            editor.ShowMe(QDateTime(), 0);
        }));
        note(ModalMisfit([main] {
            frmAdd editor(main);
            // ShowMe blocks until the editor closes, so the page change is queued for its event
            // loop. With the editor as context, the call is dropped if the editor is destroyed
            // first.
            QTimer::singleShot(0, &editor, [&editor] { editor.Pages()->setCurrentIndex(1); });
            editor.ShowMe(QDateTime(), 0);
        }));
        note(ModalMisfit([main] {
            frmTaskEdit editor(main);
            editor.ShowMe(QDateTime(QDate(2026, 12, 17), QTime(14, 30)));
        }));
        note(ModalMisfit([main] {
            frmNetworking editor(main);
            editor.Add();
        }));
        note(ModalMisfit([main] {
            frmTypeEdit editor(main);
            editor.ShowMe(kRemindAssortList);
        }));

        frmSetup* setup = ShowSetupWindow();
        QVERIFY(QTest::qWaitForWindowExposed(setup));
        auto* pages = setup->findChild<QTabWidget*>(QStringLiteral("tabSetup"));
        // The setup window is opened once and measured again after each page is chosen, since the
        // page in front can change what the window needs.
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            note(Misfit(setup));
        }
        setup->hide();

        auto* backup = new frmBackup(main);
        backup->show();
        QVERIFY(QTest::qWaitForWindowExposed(backup));
        note(Misfit(backup));

        auto* login = new frmLogin;
        login->show();
        QVERIFY(QTest::qWaitForWindowExposed(login));
        note(Misfit(login));

        gCloseAuto = 1; // the countdown waits for the button
        auto* countdown = new frmDoSystem;
        countdown->ShowMe(1);
        QVERIFY(QTest::qWaitForWindowExposed(countdown));
        note(Misfit(countdown));
        countdown->CloseMe();
        // The flag is global and would carry over into later cases, so it is put back once the
        // countdown is closed.
        gCloseAuto = 0;

        auto* about = new frmAbout;
        // The window is opened through the first entry of its own system menu; nothing here calls
        // show().
        about->SystemMenu()->actions().constFirst()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        note(Misfit(about));

        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
    }

    void reminderPopups_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("plain") << 0;
        QTest::newRow("picture") << 1;
        QTest::newRow("drawn") << 2;
    }
    void reminderPopups() {
        QFETCH(int, style);
        World world;
        auto remind = std::make_shared<cRemind>();
        remind->RemindText = QStringLiteral("下午两点半在三楼会议室开项目周会，记得带上季度报告。");
        remind->RemindTime = cMoment::TimeOfDay(QTime(14, 30));
        remind->FiredLate = true;
        remind->WorkType = WorkType::Shutdown;
        // The three popup classes are different pointer types, so each is cast to the shared base
        // to give the conditional one type. Any style other than 0 or 1 means the drawn popup.
        RemindPopup* popup = style == 0 ? static_cast<RemindPopup*>(new frmRemindShow)
                             : style == 1
                                 ? static_cast<RemindPopup*>(new frmRemindShowPic)
                                 : static_cast<RemindPopup*>(new frmRemindShowDraw(PopupDrawnPicture()));
        popup->ShowMe(remind);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY2(Misfit(popup).isEmpty(), qPrintable(Misfit(popup)));
        popup->CloseMe();
    }
};

QTEST_MAIN(TestWindowFit)
#include "test_windowfit.moc"
