/*
 * Runs the host window's start-up and reminder ticks against a settable clock and compares the
 * texts of the visible pop-ups. Each test builds a World first, then a frmAbout, and calls Load
 * before any Tick. The World must outlive the window, because it holds the database and the
 * services.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesRemind.h"
#include "WindowCleanup.h"

#include "app/frmAbout.h"
#include "app/mdMain.h"
#include "reminders/QtRemindUi.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/cReminds.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

namespace {
// The host window with the real pop-ups over a fresh database whose holidays are the usual ones.
struct World {
    TestServices services;
    RemindFakes fakes;
    QtRemindUi realUi;
    // The guards come after the objects they point to, so they are destroyed first.
    ServiceGuard<IRemindUi> uiGuard{&realUi};
    ServiceGuard<IAppHost> hostGuard{&services.host};

    explicit World(const QDateTime& now) {
        services.clock.now = now;
        if (!services.OpenDatabase())
            qFatal("no database");
        // These globals outlast a single test, so each World starts them from the same values.
        gBeepTime = 0;
        gIsUpForm = 0;
        ClearTodayReminds();
    }
    ~World() {
        // The destructor body runs before the members go, so leftover windows are deleted while
        // realUi and the database still exist.
        DeleteTopLevelWindows();
        ClearTodayReminds();
    }
};

// The texts of the reminder pop-ups on the screen.
QStringList Shown() {
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<RemindPopup*>(window);
        if (popup && popup->isVisible())
            texts.append(popup->findChild<QPlainTextEdit*>()->toPlainText());
    }
    // Qt promises no order for top-level widgets. Duplicates stay in the list, so a repeated
    // pop-up raises the count.
    texts.sort();
    return texts;
}

void Tick(frmAbout& host) {
    // Emits the timer's signal directly, so no test waits for a real interval.
    QVERIFY(QMetaObject::invokeMethod(host.findChild<QTimer*>(QStringLiteral("timRemind")), "timeout"));
}
} // namespace

class TestHolidayPopups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void startupAndTheFirstTickAfterMidnightShowTheHolidays() {
        World world(QDateTime(QDate(2009, 12, 29), QTime(23, 59, 50)));
        frmAbout host;
        host.Load();
        QCOMPARE(Shown(), QStringList{"距离元旦还有3天"});
        QCOMPARE(Shown().size(), 1);
        Tick(host);
        QCOMPARE(Shown().size(), 1);

        world.services.clock.now = QDateTime(QDate(2009, 12, 30), QTime(0, 0, 2));
        Tick(host);
        // The pop-up from 29 December is still open, and 30 December adds the one for 2 days.
        QCOMPARE(Shown(), (QStringList{"距离元旦还有2天", "距离元旦还有3天"}));
        Tick(host);
        QCOMPARE(Shown().size(), 2);
    }

    void aRestartOnTheSameDayShowsNothingAgain() {
        World world(QDateTime(QDate(2023, 1, 20), QTime(9, 0)));
        {
            frmAbout host;
            host.Load();
            // 除夕 2023 fell on 21 January, the day before 春节.
            QStringList expected{"距离春节还有2天", "距离除夕还有1天"};
            expected.sort();
            QCOMPARE(Shown(), expected);
        }
        // Shown counts visible pop-ups only, so hiding the old ones leaves just what the second
        // start opens.
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
        frmAbout again;
        again.Load();
        QVERIFY(Shown().isEmpty());
    }

    void daysWithoutHolidaysShowNothing() {
        World world(QDateTime(QDate(2009, 3, 15), QTime(9, 0)));
        frmAbout host;
        host.Load();
        Tick(host);
        QVERIFY(Shown().isEmpty());
    }
};

QTEST_MAIN(TestHolidayPopups)
#include "test_holidaypopups.moc"
