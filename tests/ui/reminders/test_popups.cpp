#include "Fakes.h"
#include "FakesRemind.h"

#include "reminders/RemindCodes.h"
#include "reminders/RemindPopups.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "store/Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QDateTime kNow(QDate(2009, 3, 15), QTime(14, 31, 2));

using PopupMaker = std::function<RemindPopup*()>;

// A shown, active pop-up for a reminder due at 14:31, as the window manager hands it to the user.
struct ShownPopup {
    TestServices services;
    FakeNotifier notifier;
    ServiceGuard<INotifier> notifierGuard{&notifier};
    cRemindRef remind = std::make_shared<cRemind>();
    QPointer<RemindPopup> popup;

    explicit ShownPopup(const PopupMaker& make, const std::function<void(ShownPopup&)>& before = {}) {
        services.clock.now = kNow;
        if (!services.OpenDatabase())
            qFatal("no database");
        if (before)
            before(*this);
        remind->RemindText = QStringLiteral("开会");
        remind->RemindTime = cMoment::TimeOfDay(QTime(14, 31));
        popup = make();
        popup->ShowMe(remind);
        popup->activateWindow();
        if (!QTest::qWaitForWindowActive(popup))
            qFatal("the pop-up never became active");
    }
    ~ShownPopup() { delete popup.data(); }

    QComboBox* Minutes() const { return popup->findChild<QComboBox*>(QStringLiteral("cboMinutes")); }
    bool SnoozeChosen() const {
        return popup->findChild<QRadioButton*>(QStringLiteral("optSnooze"))->isChecked();
    }
    bool Snoozed() const {
        return remind->RemindTime.ToString() != cMoment::TimeOfDay(QTime(14, 31)).ToString();
    }
};

void AddStyles() {
    QTest::addColumn<PopupMaker>("make");
    QTest::newRow("plain") << PopupMaker([] { return new frmRemindShow; });
    QTest::newRow("picture") << PopupMaker([] { return new frmRemindShowPic; });
    QTest::newRow("drawn") << PopupMaker([] { return new frmRemindShowDraw(PopupDrawnPicture()); });
}
} // namespace

class TestPopups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void enterAfterActivationAcknowledges_data() { AddStyles(); }
    void enterAfterActivationAcknowledges() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        QCOMPARE(QApplication::focusWidget(), shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")));
        QVERIFY(!shown.SnoozeChosen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown.remind->IsDoRemind, qint16(1));
        QVERIFY(!shown.Snoozed());
        QVERIFY(!shown.popup || !shown.popup->isVisible());
    }

    void clickOnTheTextThenEnterAcknowledges_data() { AddStyles(); }
    void clickOnTheTextThenEnterAcknowledges() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        QWidget* text = shown.popup->findChild<QPlainTextEdit*>(QStringLiteral("txtRemind"));
        if (!text)
            text = shown.popup->findChild<QWidget*>(QStringLiteral("lblRemind"));
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(!shown.SnoozeChosen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown.remind->IsDoRemind, qint16(1));
        QVERIFY(!shown.Snoozed());
    }

    void clickInTheMinutesBoxChoosesSnooze() {
        ShownPopup shown([] { return new frmRemindShow; });
        QTest::mouseClick(shown.Minutes()->lineEdit(), Qt::LeftButton);
        QVERIFY(shown.SnoozeChosen());
        QTest::mouseClick(shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QCOMPARE(shown.remind->IsDoRemind, qint16(0));
        QCOMPARE(shown.remind->RemindTime.ToString(), cMoment::At(kNow.addSecs(10 * 60)).ToString());
    }

    // What is typed is taken as typed: the list's values only suggest.
    void typedMinutesSnoozeThatLong_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("6") << "6" << 6;
        QTest::newRow("a day") << "1440" << 1440;
        QTest::newRow("more than a day") << "9999" << 1440;
    }
    void typedMinutesSnoozeThatLong() {
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        ShownPopup shown([] { return new frmRemindShow; });
        QLineEdit* box = shown.Minutes()->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        QVERIFY(shown.SnoozeChosen());
        QTest::mouseClick(shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QCOMPARE(shown.remind->RemindTime.ToString(),
                 cMoment::At(kNow.addSecs(qint64(minutes) * 60)).ToString());
    }

    void tabIntoTheMinutesBoxChoosesSnooze() {
        ShownPopup shown([] { return new frmRemindShow; });
        for (int i = 0; i < 4 && !shown.Minutes()->isAncestorOf(QApplication::focusWidget()) &&
                        QApplication::focusWidget() != shown.Minutes();
             ++i) {
            QVERIFY(!shown.SnoozeChosen());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(shown.Minutes()->hasFocus() || shown.Minutes()->lineEdit()->hasFocus());
        QVERIFY(shown.SnoozeChosen());
    }

    void aLateReminderSaysSoAndNamesTheActionLeftOut_data() { AddStyles(); }
    void aLateReminderSaysSoAndNamesTheActionLeftOut() {
        QFETCH(PopupMaker, make);
        TestServices services;
        const cRemindRef remind = std::make_shared<cRemind>();
        remind->RemindTime = cMoment::TimeOfDay(QTime(9, 5));
        remind->WorkType = WorkType::Shutdown;
        remind->FiredLate = true;
        QPointer<RemindPopup> popup = make();
        popup->ShowMe(remind);
        const QString time = popup->findChild<QLabel*>(QStringLiteral("lblTime"))->text();
        QVERIFY2(time.contains(QStringLiteral("09:05 (已过时 09:05)")), qPrintable(time));
        QVERIFY2(time.contains(QStringLiteral("未执行: 关机")), qPrintable(time));
        delete popup.data();
    }

    void aNotificationGoesWithThePopupAndLeavesWithTheAnswer() {
        ShownPopup shown([] { return new frmRemindShow; },
                         [](ShownPopup& s) { s.remind->WorkType = WorkType::Shutdown; });
        QCOMPARE(shown.notifier.sent.size(), 1);
        const FakeNotifier::Sent& sent = shown.notifier.sent.first();
        QCOMPARE(sent.summary, QStringLiteral("提醒 14:31"));
        QCOMPARE(sent.body, QStringLiteral("开会"));
        QVERIFY(sent.critical);
        QVERIFY(!sent.withdrawn);
        // Activating it brings the pop-up to the front, even from behind another window.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        sent.onActivated();
        QVERIFY(QTest::qWaitForWindowActive(shown.popup));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(shown.notifier.sent.first().withdrawn);
    }

    void noNotificationWhenTurnedOffOrNoServiceAnswers_data() {
        QTest::addColumn<QString>("isNotify");
        QTest::addColumn<bool>("available");
        QTest::newRow("turned off") << "0" << true;
        QTest::newRow("no service") << "1" << false;
    }
    void noNotificationWhenTurnedOffOrNoServiceAnswers() {
        QFETCH(QString, isNotify);
        QFETCH(bool, available);
        ShownPopup shown([] { return new frmRemindShow; },
                         [&](ShownPopup& s) {
                             QVERIFY(SetSetup(QStringLiteral("IsNotify"), isNotify));
                             s.notifier.available = available;
                         });
        QVERIFY(shown.notifier.sent.isEmpty());
        QVERIFY(shown.services.messageBox.shown.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown.remind->IsDoRemind, qint16(1));
    }

    // "知道了" is stored, so the restart's list of missed reminders leaves it out; a snooze leaves it open.
    void anAnsweredReminderIsNotMissedAfterARestart_data() {
        QTest::addColumn<PopupMaker>("make");
        QTest::addColumn<bool>("snooze");
        QTest::addColumn<bool>("missed");
        QTest::newRow("plain, 知道了") << PopupMaker([] { return new frmRemindShow; }) << false << false;
        QTest::newRow("picture, 知道了") << PopupMaker([] { return new frmRemindShowPic; }) << false << false;
        QTest::newRow("drawn, 知道了")
            << PopupMaker([] { return new frmRemindShowDraw(PopupDrawnPicture()); }) << false << false;
        QTest::newRow("plain, snoozed") << PopupMaker([] { return new frmRemindShow; }) << true << true;
        QTest::newRow("drawn, snoozed")
            << PopupMaker([] { return new frmRemindShowDraw(PopupDrawnPicture()); }) << true << true;
    }
    void anAnsweredReminderIsNotMissedAfterARestart() {
        QFETCH(PopupMaker, make);
        QFETCH(bool, snooze);
        QFETCH(bool, missed);
        QString id;
        ShownPopup shown(make, [&](ShownPopup& s) {
            id = clsRemind().Add(QStringLiteral(" 000"), QTime(14, 31), kNow.date(), 1, 1,
                                 QStringLiteral("开会"), 0, QStringLiteral("File:"), QString(), 0,
                                 QStringLiteral("0"), 0, QString());
            QVERIFY(LoadTodayReminds());
            s.remind = gReminds.Item(RemindKey(id));
        });
        if (snooze)
            QTest::mouseClick(shown.popup->findChild<QRadioButton*>(QStringLiteral("optSnooze")),
                              Qt::LeftButton);
        QTest::mouseClick(shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QVERIFY(shown.services.messageBox.shown.isEmpty());

        // The next start, an hour later: only the store is asked.
        ClearTodayReminds();
        const std::optional<cReminds> listed = GetMissedReminds(kNow.addSecs(3600));
        QCOMPARE(listed.has_value() && listed->Contains(RemindKey(id)), missed);
    }

    void escapeAndTheCloseBoxLeaveThePopupUnanswered_data() { AddStyles(); }
    void escapeAndTheCloseBoxLeaveThePopupUnanswered() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(shown.popup->isVisible());
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            shown.popup->windowHandle());
        QVERIFY(shown.popup && shown.popup->isVisible());
        QCOMPARE(shown.remind->IsDoRemind, qint16(0));
        QVERIFY(!shown.Snoozed());
    }
};

QTEST_MAIN(TestPopups)
#include "test_popups.moc"
