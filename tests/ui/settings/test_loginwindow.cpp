/*
 * Drives the login prompt with simulated keys and clicks, and checks the outcome through Passed,
 * the recorded message boxes, the recorded host calls and the stored settings. Each test opens a
 * fresh database through World and stores the password it needs before confirming. The last test
 * goes through QtAppHost::AskPassword instead, where the prompt runs modally and has to be
 * answered from a timer.
 */
#include "Fakes.h"
#include "FakesControls.h"

#include "app/QtAppHost.h"
#include "settings/Password.h"
#include "settings/StartupChecks.h"
#include "settings/frmLogin.h"
#include "store/Database.h"
#include "store/Setup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace {
// The host calls expected when the prompt is left without passing. Tests compare the whole list,
// so a different order or a repeated call fails too.
const QStringList kQuit = {"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"};

struct World {
    TestServices services;
    World() {
        if (!services.OpenDatabase())
            qFatal("no database");
    }
};

// The prompt shown and active, as start-up shows it.
void Show(frmLogin& login) {
    login.show();
    QApplication::setActiveWindow(&login);
    // Focus checks and typed keys depend on an active window. A failing QVERIFY here returns from
    // this helper only; the calling test is marked failed but runs on.
    QVERIFY(QTest::qWaitForWindowActive(&login));
}

QLineEdit* PasswordBox(const QWidget& login) {
    return login.findChild<QLineEdit*>(QStringLiteral("txtPw"));
}

void Confirm(const QWidget& login) {
    QTest::mouseClick(login.findChild<QWidget*>(QStringLiteral("cmdOK")), Qt::LeftButton);
}
} // namespace

class TestLoginWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void promptHasItsCaptionLabelAndButtons() {
        World world;
        frmLogin login;
        Show(login);
        QCOMPARE(login.windowTitle(), QStringLiteral("登录"));
        QVERIFY(login.isModal());
        // Equal minimum and maximum sizes mean the user cannot resize the prompt.
        QCOMPARE(login.minimumSize(), login.maximumSize());
        // Qt::Tool shares its bits with Qt::Popup and Qt::Dialog, so the masked type is compared
        // as a whole instead of testing a single bit.
        QVERIFY((login.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
        QLabel* label = nullptr;
        for (QLabel* candidate : login.findChildren<QLabel*>()) {
            if (candidate->text() == QStringLiteral("密码(&P):"))
                label = candidate;
        }
        QVERIFY(label);
        // The buddy link is what makes the label's &P shortcut move the focus to the password box.
        QCOMPARE(label->buddy(), PasswordBox(login));
        QCOMPARE(PasswordBox(login)->echoMode(), QLineEdit::Password);
        QCOMPARE(QApplication::focusWidget(), PasswordBox(login));
        QCOMPARE(login.findChild<QWidget*>(QStringLiteral("cmdOK"))->property("Caption").toString(),
                 QStringLiteral("确定"));
        QCOMPARE(login.findChild<QWidget*>(QStringLiteral("cmdCancel"))->property("Caption").toString(),
                 QStringLiteral("退出"));
        QVERIFY(login.findChild<QLabel*>(QStringLiteral("lblVer"))->text().isEmpty());
        // The background picture is drawn: the top left corner is the picture's sky, not the window colour.
        const QImage shown = login.grab().toImage();
        // A neutral grey has equal red and blue, so the margin of 60 cannot be met by a plain grey
        // window background.
        QVERIFY(shown.pixelColor(2, 2).blue() > shown.pixelColor(2, 2).red() + 60);
    }

    void wrongPasswordAsksAgainWithItsTextSelected() {
        World world;
        // The stored password differs from the first attempt only in the case of one letter, so
        // this also checks that case matters.
        QVERIFY(SetSetup(QStringLiteral("pw"), MakePasswordHash(QStringLiteral("Right"))));
        frmLogin login;
        Show(login);
        QTest::keyClicks(PasswordBox(login), QStringLiteral("right"));
        QCOMPARE(PasswordBox(login)->displayText(), QStringLiteral("*****"));
        Confirm(login);
        QCOMPARE(world.services.messageBox.shown, QStringList{QStringLiteral("无效的密码，请重试!")});
        QVERIFY(login.isVisible());
        QVERIFY(!login.Passed());
        QCOMPARE(QApplication::focusWidget(), PasswordBox(login));
        // The selection is what lets the next typing replace the wrong text. Without it the box
        // would hold "rightRight" further down.
        QCOMPARE(PasswordBox(login)->selectedText(), QStringLiteral("right"));
        // Any number of tries; the next typing replaces the wrong text.
        for (int i = 0; i < 5; ++i)
            Confirm(login);
        // One message from the first attempt plus five from the loop.
        QCOMPARE(world.services.messageBox.shown.size(), 6);
        QTest::keyClicks(PasswordBox(login), QStringLiteral("Right"));
        QCOMPARE(PasswordBox(login)->text(), QStringLiteral("Right"));
        Confirm(login);
        QVERIFY(login.Passed());
        QVERIFY(!login.isVisible());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(world.services.host.calls.isEmpty());
        // "ight" is common to "right" and "Right", so one search shows that no message repeats
        // either the typed or the stored password.
        for (const QString& message : world.services.messageBox.shown)
            QVERIFY(!message.contains(QLatin1String("ight")));
    }

    void enterInThePasswordBoxConfirms() {
        World world;
        frmLogin login;
        Show(login);
        // This test stores no password, so the empty entry is accepted. The key goes to the box
        // itself and the OK button is never clicked.
        QTest::keyClick(PasswordBox(login), Qt::Key_Return);
        QVERIFY(login.Passed());
        QVERIFY(world.services.messageBox.shown.isEmpty());
    }

    void plainPasswordPassesOnceAndIsHashedAfterwards() {
        World world;
        // Stored as plain text, not as a hash. The apostrophe would end an SQL string literal
        // early if it were pasted into a statement unescaped.
        QVERIFY(SetSetup(QStringLiteral("pw"), QStringLiteral("alt'es")));
        {
            frmLogin login;
            Show(login);
            QTest::keyClicks(PasswordBox(login), QStringLiteral("alt'es"));
            Confirm(login);
            QVERIFY(login.Passed());
        }
        const QString stored = GetSetup(QStringLiteral("pw"));
        // The first successful login has replaced the plain text by a hash, which the second
        // prompt then has to accept.
        QCOMPARE(PasswordFormOf(stored), PasswordForm::Hash);
        frmLogin again;
        Show(again);
        QTest::keyClicks(PasswordBox(again), QStringLiteral("alt'es"));
        Confirm(again);
        QVERIFY(again.Passed());
        // Logging in against a hash must leave the stored value exactly as it was.
        QCOMPARE(GetSetup(QStringLiteral("pw")), stored);
    }

    // A damaged stored digest can be matched by no typing: the prompt says so and how to reset it, lets
    // nobody in, and the steps it gives do reset it.
    void damagedDigestSaysHowToResetAndLetsNobodyIn_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        const QString whole = MakePasswordHash(QStringLiteral("Right"));
        QTest::newRow("digest cut short, the password typed") << whole.left(whole.size() - 3) << "Right";
        QTest::newRow("digest cut short, nothing typed") << whole.left(whole.size() - 3) << QString();
        // Here the typed text equals the stored text. It would pass if a broken digest were
        // compared as a plain password.
        QTest::newRow("marker only, the stored text typed") << "sha256$"
                                                            << "sha256$";
        // The marker "sha256$" takes indexes 0 to 6, so index 8 is the second character after it.
        // replace works in place, hence the copy of whole.
        QTest::newRow("salt damaged") << QString(whole).replace(8, 1, QLatin1Char('Z')) << "Right";
    }
    void damagedDigestSaysHowToResetAndLetsNobodyIn() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        World world;
        // Set to 1 so that the later check of this setting proves the reset changed it.
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        QVERIFY(SetSetup(QStringLiteral("pw"), stored));
        frmLogin login;
        Show(login);
        QTest::keyClicks(PasswordBox(login), typed);
        Confirm(login);
        // The second attempt shows that the refusal and its message repeat, giving two messages in
        // all.
        Confirm(login);
        QVERIFY(!login.Passed());
        QVERIFY(login.isVisible());
        QVERIFY(world.services.host.calls.isEmpty());
        QCOMPARE(world.services.messageBox.shown.size(), 2);
        const QString message = world.services.messageBox.shown.first();
        QVERIFY2(message.contains(QStringLiteral("已损坏")), qPrintable(message));
        QVERIFY2(message.contains(DatabasePath()), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("README")), qPrintable(message));
        QCOMPARE(world.services.messageBox.icons.first(), IMessageBox::Icon::Warning);

        // The statement the message gives resets it: no prompt at the next start, and no password.
        const QRegularExpressionMatch step =
            QRegularExpression(QStringLiteral("\"(delete from pSetup [^\"]*)\"")).match(message);
        QVERIFY2(step.hasMatch(), qPrintable(message));
        // Runs the statement just as the message words it, minus the quotes, so advice that does
        // not work fails the test.
        QVERIFY(Execute(step.captured(1)) >= 0);
        QVERIFY(GetSetup(QStringLiteral("IsSetupPassword")) != QLatin1String("1"));
        // The box still holds the typed text. With no password stored an empty entry passes, even
        // in this prompt, which was opened before the reset.
        PasswordBox(login)->clear();
        Confirm(login);
        QVERIFY(login.Passed());
    }

    void everyOtherWayOutQuits_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("退出") << "cmdCancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Esc") << "escape";
    }
    void everyOtherWayOutQuits() {
        QFETCH(QString, way);
        World world;
        QVERIFY(SetSetup(QStringLiteral("pw"), MakePasswordHash(QStringLiteral("x"))));
        frmLogin login;
        Show(login);
        // The right password is typed but not confirmed, so leaving must not count as a login.
        QTest::keyClicks(PasswordBox(login), QStringLiteral("x"));
        if (way == QLatin1String("cmdCancel"))
            QTest::mouseClick(login.findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        else if (way == QLatin1String("close"))
            QVERIFY(login.close());
        else
            QTest::keyClick(PasswordBox(login), Qt::Key_Escape);
        QVERIFY(!login.Passed());
        QVERIFY(!login.isVisible());
        // Each way out must give the full quit sequence exactly once.
        QCOMPARE(world.services.host.calls, kQuit);
    }

    void startupAsksThroughTheRealPrompt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passed");
        QTest::newRow("right password") << "geheim" << true;
        // The null string marks the row that closes the prompt; the timer callback tests for it
        // with isNull.
        QTest::newRow("left with the close box") << QString() << false;
    }
    void startupAsksThroughTheRealPrompt() {
        QFETCH(QString, typed);
        QFETCH(bool, passed);
        World world;
        QVERIFY(SetSetup(QStringLiteral("pw"), MakePasswordHash(QStringLiteral("geheim"))));
        bool answered = false;
        // Queued before AskPassword, which does not return until the prompt is finished. The
        // callback runs once the prompt's own event loop is turning, so the locals captured by
        // reference are still alive.
        QTimer::singleShot(0, this, [&] {
            auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
            // A failure here leaves only the callback, and answered stays false.
            QVERIFY(login);
            answered = true;
            if (typed.isNull()) {
                login->close();
                return;
            }
            QTest::keyClicks(PasswordBox(*login), typed);
            Confirm(*login);
        });
        QtAppHost host;
        QCOMPARE(host.AskPassword(), passed);
        // Shows that a prompt really opened, so the result did not come about without asking.
        QVERIFY(answered);
        // AskPassword is called on the real host, while the quit calls are recorded by the fake
        // one in services.
        QCOMPARE(world.services.host.calls, passed ? QStringList() : kQuit);
    }
};

QTEST_MAIN(TestLoginWindow)
#include "test_loginwindow.moc"
