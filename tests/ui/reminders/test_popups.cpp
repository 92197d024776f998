/*
 * Drives the reminder pop-ups as shown windows, with a fixed clock, a test database and a fake
 * notifier, and checks that they can be read, answered, snoozed and left open. ShownPopup carries
 * nearly all tests: it opens the services, lets the test adjust them, shows the pop-up and waits
 * until it is up and, unless told otherwise, active. The tests then act through keys, clicks or
 * the notification's callbacks and read the outcome from the shared reminder, where IsDoRemind 1
 * means acknowledged and a moved RemindTime means snoozed. AddStyles supplies the rows that run
 * one test body against the plain, picture and drawn pop-ups.
 */
#include "Contrast.h"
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
// Two seconds past the 14:31 due time of ShownPopup's reminder. Expected snoozes are worked out
// from this moment, so ten minutes give 14:41:02.
const QDateTime kNow(QDate(2009, 3, 15), QTime(14, 31, 2));

using PopupMaker = std::function<RemindPopup*()>;

// A shown pop-up for a reminder due at 14:31, made active as the window manager hands it to the user.
struct ShownPopup {
    // Members are destroyed in reverse order: the guard goes before the notifier it points to, and
    // the services go last. The destructor's body runs ahead of all that, so the pop-up is deleted
    // while its services still exist.
    TestServices services;
    FakeNotifier notifier;
    ServiceGuard<INotifier> notifierGuard{&notifier};
    cRemindRef remind = std::make_shared<cRemind>();
    QPointer<RemindPopup> popup;

    // `activate` false leaves the pop-up as it comes up: behind the window the user works in.
    explicit ShownPopup(const PopupMaker& make, const std::function<void(ShownPopup&)>& before = {},
                        bool activate = true) {
        services.clock.now = kNow;
        // qFatal ends the whole run. QVERIFY would only return from this constructor, and the test
        // would go on with a half-built fixture.
        if (!services.OpenDatabase())
            qFatal("no database");
        // Runs with the database open but before the reminder gets its text and time. A test may
        // write to the store, replace `remind` altogether or set WorkType and FiredLate here, but
        // a RemindText or RemindTime set here is overwritten below.
        if (before)
            before(*this);
        remind->RemindText = QStringLiteral("开会");
        remind->RemindTime = cMoment::TimeOfDay(QTime(14, 31));
        popup = make();
        popup->ShowMe(remind);
        if (!QTest::qWaitForWindowExposed(popup))
            qFatal("the pop-up never came up");
        if (!activate)
            return;
        // QApplication::focusWidget() is where many tests send their keys, and it needs an active
        // window to name a widget of the pop-up.
        popup->activateWindow();
        if (!QTest::qWaitForWindowActive(popup))
            qFatal("the pop-up never became active");
    }
    // Deletes the window outright, because an unanswered pop-up stays open when asked to close. If
    // the answer has already destroyed it, the QPointer is null and deleting null does nothing.
    ~ShownPopup() { delete popup.data(); }

    QComboBox* Minutes() const { return popup->findChild<QComboBox*>(QStringLiteral("cboMinutes")); }
    bool SnoozeChosen() const {
        return popup->findChild<QRadioButton*>(QStringLiteral("optSnooze"))->isChecked();
    }
    // Compares the due time's text with that of the 14:31 set by the constructor, so it turns true
    // once the reminder has been moved. How far it moved is left to the tests to check.
    bool Snoozed() const {
        return remind->RemindTime.ToString() != cMoment::TimeOfDay(QTime(14, 31)).ToString();
    }
};

// Each lambda is wrapped in PopupMaker because QTest compares a cell's type with its column's at
// run time, and a bare lambda has a type of its own. The pop-up itself is made inside the test,
// after the services are up, not while the rows are built.
void AddStyles() {
    QTest::addColumn<PopupMaker>("make");
    QTest::newRow("plain") << PopupMaker([] { return new frmRemindShow; });
    QTest::newRow("picture") << PopupMaker([] { return new frmRemindShowPic; });
    QTest::newRow("drawn") << PopupMaker([] { return new frmRemindShowDraw(PopupDrawnPicture()); });
}
// The text of `text` against what lies behind it: the lowest contrast ratio between its ink and the pixels it
// covers, as the window draws them with and without it (the window keeps its layout meanwhile).
double WorstContrast(QWidget* window, QWidget* text, const QColor& ink, QString* where) {
    const QImage with = window->grab().toImage();
    QSizePolicy policy = text->sizePolicy();
    // Without this the layout would close the gap left by the hidden text. Other widgets would
    // then move, and their pixels would count as differences between the two images.
    policy.setRetainSizeWhenHidden(true);
    text->setSizePolicy(policy);
    text->hide();
    const QImage without = window->grab().toImage();
    text->show();
    const QRect area = QRect(text->mapTo(window, QPoint(0, 0)), text->size()) & with.rect();
    // The highest contrast ratio there is, black on white, so it is a fitting start for a search
    // for the minimum.
    double worst = 21;
    int covered = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A pixel that is the same in both images is not covered by the text. For the others
            // the given ink is compared, not the drawn pixel: the smoothed edge of a letter is a
            // blend of ink and background and would report a lower ratio than the text colour has.
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            ++covered;
            const double ratio = ContrastRatio(ink, without.pixelColor(x, y));
            if (ratio < worst) {
                worst = ratio;
                *where = QStringLiteral("%1 on %2 at (%3, %4)")
                             .arg(ink.name(), without.pixelColor(x, y).name())
                             .arg(x)
                             .arg(y);
            }
        }
    }
    // Text that changes no pixel scores 0 and so fails the caller's limit of 4.5. Returning the
    // starting value of 21 would let a label that draws nothing pass.
    return covered > 0 ? worst : 0;
}
} // namespace

// QTest pairs each slot with the one of the same name ending in _data and runs the body once per
// row. Each body builds its own services and pop-up, so a single row can be run alone.
class TestPopups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each text of each style, a late reminder's longer time line too, reads at 4.5:1 or more on what is
    // behind it: the picture, the answer panel, the text box or the button.
    void everyTextReadsOnItsBackground_data() { AddStyles(); }
    void everyTextReadsOnItsBackground() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make, [](ShownPopup& popup) {
            popup.remind->FiredLate = true;
            popup.remind->WorkType = WorkType::Shutdown;
        });
        RemindPopup* popup = shown.popup;
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QStringList checked;
        // Texts drawn straight onto what lies behind them.
        for (QWidget* text : popup->findChildren<QWidget*>()) {
            const auto* label = qobject_cast<QLabel*>(text);
            const auto* option = qobject_cast<QRadioButton*>(text);
            // Hidden widgets and empty labels change no pixels and would score 0, so they are left
            // out before measuring.
            if (!text->isVisible() || (!label && !option) || (label && label->text().isEmpty()))
                continue;
            QString where;
            const double ratio =
                WorstContrast(popup, text, text->palette().color(text->foregroundRole()), &where);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 reads at %2:1: %3")
                                                  .arg(text->objectName())
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(where)));
            checked.append(text->objectName());
        }
        // Texts in boxes and on the button, over their own background.
        for (QWidget* box : popup->findChildren<QWidget*>()) {
            // These widgets paint their own background, so the two palette colours are enough and
            // no images are compared. The text of the minutes box is covered too, through the line
            // edit inside the combo box.
            QPalette::ColorRole ink = QPalette::Text;
            QPalette::ColorRole paper = QPalette::Base;
            if (qobject_cast<QPushButton*>(box)) {
                ink = QPalette::ButtonText;
                paper = QPalette::Button;
            } else if (!qobject_cast<QPlainTextEdit*>(box) && !qobject_cast<QLineEdit*>(box)) {
                continue;
            }
            if (!box->isVisible())
                continue;
            const double ratio = ContrastRatio(box->palette().color(ink), box->palette().color(paper));
            QVERIFY2(
                ratio >= 4.5,
                qPrintable(QStringLiteral("%1 reads at %2:1").arg(box->objectName()).arg(ratio, 0, 'f', 2)));
            checked.append(box->objectName());
        }
        // The loops check whatever they find, so a control that was renamed or hidden would simply
        // drop out of them. Asking for the names afterwards turns that into a failure. The
        // reminder's own text counts under either of two names, since it may sit in a text box or
        // in a label.
        for (const char* name : {"lblTime", "optSnooze", "optKnow", "cmdOK"})
            QVERIFY2(checked.contains(QLatin1String(name)), name);
        QVERIFY(checked.contains(QStringLiteral("txtRemind")) ||
                checked.contains(QStringLiteral("lblRemind")));
    }

    void enterAfterActivationAcknowledges_data() { AddStyles(); }
    void enterAfterActivationAcknowledges() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        // The button has the focus as soon as the window is active, which is what lets Enter alone
        // acknowledge the reminder.
        QCOMPARE(QApplication::focusWidget(), shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")));
        QVERIFY(!shown.SnoozeChosen());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown.remind->IsDoRemind, qint16(1));
        QVERIFY(!shown.Snoozed());
        // Once answered, the pop-up may already be destroyed or only hidden; both count as gone.
        // The QPointer makes the first case testable.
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
        // The key goes to whichever widget the click has left with the focus, so Enter has to
        // acknowledge from there as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shown.remind->IsDoRemind, qint16(1));
        QVERIFY(!shown.Snoozed());
    }

    // A pop-up comes up without taking the focus, so the user's click into its minutes box reaches a window
    // that is not active yet; the window manager activates it only afterwards (a window without a frame, the
    // drawn style, always so). Either way the click chooses snooze.
    void clickInTheMinutesBoxChoosesSnooze_data() {
        QTest::addColumn<PopupMaker>("make");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("onTheText");
        const auto add = [](const char* style, const PopupMaker& make) {
            QTest::addRow("%s, inactive, its text", style) << make << false << true;
            QTest::addRow("%s, inactive, its arrow", style) << make << false << false;
            QTest::addRow("%s, active, its text", style) << make << true << true;
            QTest::addRow("%s, active, its arrow", style) << make << true << false;
        };
        add("plain", [] { return new frmRemindShow; });
        add("picture", [] { return new frmRemindShowPic; });
        add("drawn", [] { return new frmRemindShowDraw(PopupDrawnPicture()); });
    }
    void clickInTheMinutesBoxChoosesSnooze() {
        QFETCH(PopupMaker, make);
        QFETCH(bool, active);
        QFETCH(bool, onTheText);
        QWidget other; // the window the user works in
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        ShownPopup shown(make, {}, active);
        if (!active) {
            // Where the platform activates every new window anyway, the user's window is taken back.
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        // Makes sure the row really starts from the state it names, since platforms differ in
        // whether they activate a new window.
        QCOMPARE(QApplication::activeWindow(), active ? static_cast<QWidget*>(shown.popup.data()) : &other);
        QVERIFY(!shown.SnoozeChosen());

        QComboBox* box = shown.Minutes();
        // The line edit inside the box takes its own mouse events, so text and arrow are separate
        // targets. The arrow is hit 6 pixels in from the right edge and halfway down: in a box of
        // 80 by 24 pixels that is the point (74, 12).
        if (onTheText) {
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        } else {
            // The arrow opens the list; closing it without a choice still leaves snooze chosen.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            if (QWidget* list = QApplication::activePopupWidget())
                list->close();
        }
        QVERIFY(shown.SnoozeChosen());

        // The window manager activates the window after the click; "确定" then snoozes.
        shown.popup->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.popup));
        // Asked again because activation can move the focus, and that must not undo the choice
        // made by the click.
        QVERIFY(shown.SnoozeChosen());
        QTest::mouseClick(shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QCOMPARE(shown.remind->IsDoRemind, qint16(0));
        // The box is left at its preset, so the expected snooze is 600 seconds from the clock's
        // 14:31:02, which is 14:41:02.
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
        // A snooze is capped at one day: 9999 is taken as 1440 minutes, and the reminder is next
        // due on 16 March at 14:31:02.
        QTest::newRow("more than a day") << "9999" << 1440;
    }
    void typedMinutesSnoozeThatLong() {
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        ShownPopup shown([] { return new frmRemindShow; });
        QLineEdit* box = shown.Minutes()->lineEdit();
        QTest::mouseClick(box, Qt::LeftButton);
        // Clears the preset first, or the typed digits would join it: "6" typed behind "10" would
        // read as 106.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
        QVERIFY(shown.SnoozeChosen());
        QTest::mouseClick(shown.popup->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
        QCOMPARE(shown.remind->RemindTime.ToString(),
                 cMoment::At(kNow.addSecs(qint64(minutes) * 60)).ToString());
    }

    // A part of a control outside the drawn outline would let the click through to the window beneath.
    void theDrawnOutlineHoldsEveryAnswerControl() {
        ShownPopup shown([] { return new frmRemindShowDraw(PopupDrawnPicture()); });
        const QRegion outline = shown.popup->mask();
        // mask() returns an empty region for a window that has no shape set. That case gets a
        // failure of its own here, before any control is blamed for it.
        QVERIFY(!outline.isEmpty());
        for (const char* name : {"optSnooze", "cboMinutes", "optKnow", "cmdOK"}) {
            auto* control = shown.popup->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            // The mask is in the pop-up's coordinates, so the control's rectangle is mapped there,
            // even if it sits in a nested panel. Whatever remains after subtracting the outline
            // sticks out, and a single pixel is enough to fail.
            const QRect place(control->mapTo(shown.popup.data(), QPoint(0, 0)), control->size());
            QVERIFY2((QRegion(place) - outline).isEmpty(), name);
        }
    }

    // Minutes typed into the box, or stepped with the arrow keys, are a snooze, whichever way the cursor got
    // there.
    void typingMinutesChoosesSnooze_data() { AddStyles(); }
    void typingMinutesChoosesSnooze() {
        QFETCH(PopupMaker, make);
        {
            // The inner scope destroys this pop-up with its database and notifier guard before the
            // second fixture is built, so the two sets of services do not overlap.
            ShownPopup shown(make);
            QLineEdit* text = shown.Minutes()->lineEdit();
            // The focus arrives the way a window's activation puts it back, which is no choice of the user's.
            text->setFocus(Qt::ActiveWindowFocusReason);
            QVERIFY(text->hasFocus());
            QVERIFY(!shown.SnoozeChosen());
            // With everything selected, the typed digits replace the preset instead of being added
            // to it. The line then reads 25, and the reminder moves from 14:31 to 14:56:02.
            text->selectAll();
            QTest::keyClicks(text, QStringLiteral("25"));
            QVERIFY(shown.SnoozeChosen());
            QTest::keyClick(text, Qt::Key_Return);
            QCOMPARE(shown.remind->IsDoRemind, qint16(0));
            QCOMPARE(shown.remind->RemindTime.ToString(), cMoment::At(kNow.addSecs(25 * 60)).ToString());
        }
        ShownPopup stepped(make);
        QLineEdit* text = stepped.Minutes()->lineEdit();
        text->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(text->hasFocus());
        QVERIFY(!stepped.SnoozeChosen());
        QTest::keyClick(text, Qt::Key_Down);
        QVERIFY(stepped.SnoozeChosen());
        // Which value the Down key leads to depends on the list, so the expected time is worked
        // out from what the box now shows. toInt() gives 0 for text that is not a number, and the
        // next check catches that.
        const int minutes = stepped.Minutes()->currentText().toInt();
        QVERIFY(minutes > 0);
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(stepped.remind->RemindTime.ToString(), cMoment::At(kNow.addSecs(minutes * 60)).ToString());
    }

    void tabIntoTheMinutesBoxChoosesSnooze_data() { AddStyles(); }
    void tabIntoTheMinutesBoxChoosesSnooze() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        // Tab is pressed four times at most, so a box that cannot be reached ends in a failure and
        // not in an endless loop. At each stop before the box, snooze must still be unchosen. The
        // box counts as reached whether the combo box or the line edit inside it holds the focus.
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
        // ShownPopup would set the due time back to 14:31, so this test builds its own services
        // and reminder. It only reads the label's text after ShowMe, so it does not wait for the
        // window to appear.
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
        // A reference to the notifier's own entry, so what happens to the notification later can
        // be seen through it.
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
        // Calls the callback that came with the notification directly, in place of a click on the
        // desktop.
        sent.onActivated();
        QVERIFY(QTest::qWaitForWindowActive(shown.popup));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(shown.notifier.sent.first().withdrawn);
    }

    // "知道了" and "稍后提醒" on the notification answer the pop-up as its own buttons do, and close it; a
    // snooze there takes the box's first offer, whatever was typed into the box meanwhile.
    void answeredFromTheNotification_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<QString>("due");
        QTest::newRow("知道了") << QStringLiteral("知道了") << true << QStringLiteral("14:31");
        QTest::newRow("稍后提醒") << QStringLiteral("稍后提醒") << false << QStringLiteral("14:41");
    }
    void answeredFromTheNotification() {
        QFETCH(QString, caption);
        QFETCH(bool, acknowledged);
        QFETCH(QString, due);
        ShownPopup shown([] { return new frmRemindShow; });
        QCOMPARE(shown.notifier.sent.size(), 1);
        const FakeNotifier::Sent& sent = shown.notifier.sent.first();
        QStringList captions;
        for (const NotificationAction& action : sent.actions)
            captions << action.caption;
        QCOMPARE(captions, (QStringList{QStringLiteral("知道了"), QStringLiteral("稍后提醒")}));
        // A value the snooze must not use: with it the reminder would be due at 15:01, while the
        // expected 14:41 is the due minute plus the first offer of ten.
        shown.Minutes()->setCurrentText(QStringLiteral("30"));
        QVERIFY(sent.Choose(caption));
        // The pop-up may be destroyed only when the event loop runs again, so the check is retried
        // for a while. The reminder is held by a shared pointer and can still be read after the
        // window is gone.
        QTRY_VERIFY(!shown.popup);
        QCOMPARE(shown.remind->IsDoRemind, qint16(acknowledged ? 1 : 0));
        QCOMPARE(shown.remind->RemindTime.HourMinute(), due);
        QVERIFY(shown.notifier.sent.first().withdrawn);
    }

    void noNotificationWhenTurnedOffOrNoServiceAnswers_data() {
        QTest::addColumn<QString>("isNotify");
        QTest::addColumn<bool>("available");
        // Each row has a single reason for silence: turned off while a service answers, or turned
        // on while none does.
        QTest::newRow("turned off") << "0" << true;
        QTest::newRow("no service") << "1" << false;
    }
    void noNotificationWhenTurnedOffOrNoServiceAnswers() {
        QFETCH(QString, isNotify);
        QFETCH(bool, available);
        ShownPopup shown([] { return new frmRemindShow; },
                         [&](ShownPopup& s) {
                             // A failed QVERIFY returns from this lambda only. The constructor
                             // still goes on to show the pop-up, but the test is recorded as
                             // failed.
                             QVERIFY(SetSetup(QStringLiteral("IsNotify"), isNotify));
                             s.notifier.available = available;
                         });
        QVERIFY(shown.notifier.sent.isEmpty());
        // Having no notification is not reported to the user as an error, and the pop-up can still
        // be answered as usual below.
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
            // Stores the reminder, loads the day and swaps `remind` for the loaded entry, so that
            // the answer concerns a reminder the store knows. The text and time the constructor
            // sets afterwards are the same as those stored here.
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
        // An hour on it is 15:31:02. A reminder snoozed to 14:41 is past by then and still open,
        // so it is listed, while an acknowledged one is not.
        const std::optional<cReminds> listed = GetMissedReminds(kNow.addSecs(3600));
        QCOMPARE(listed.has_value() && listed->Contains(RemindKey(id)), missed);
    }

    void escapeAndTheCloseBoxLeaveThePopupUnanswered_data() { AddStyles(); }
    void escapeAndTheCloseBoxLeaveThePopupUnanswered() {
        QFETCH(PopupMaker, make);
        ShownPopup shown(make);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(shown.popup->isVisible());
        // Sends the close request as the window system does for the close box. With synchronous
        // delivery it has been handled when the call returns, so the next check sees its effect
        // and not the state before it.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
            shown.popup->windowHandle());
        QVERIFY(shown.popup && shown.popup->isVisible());
        QCOMPARE(shown.remind->IsDoRemind, qint16(0));
        QVERIFY(!shown.Snoozed());
    }
};

QTEST_MAIN(TestPopups)
#include "test_popups.moc"
