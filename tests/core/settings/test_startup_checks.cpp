/*
 * Checks two parts of starting the program against a test database and fake services: whether the
 * password box is passed, and which windows open. The password tests store a value under pw, call
 * AcceptStartupPassword and read pw back, since accepting a plain password also rewrites it as a
 * hash. The window test stores settings and reminders, closes the database, lets RunStartup do the
 * whole start and compares the calls the fake host recorded.
 */
#include "Fakes.h"

#include "app/mdMain.h"
#include "reminders/TodayReminds.h"
#include "reminders/clsRemind.h"
#include "settings/Password.h"
#include "settings/StartupChecks.h"
#include "store/Database.h"
#include "store/Setup.h"

#include <QtTest>

namespace {
const QDateTime kNow(QDate(2009, 3, 15), QTime(14, 30, 0));

// A once-only reminder at the moment given; one before kNow is missed until it is dealt with.
QString AddReminder(const QDateTime& at) {
    return clsRemind().Add(QStringLiteral(" "), at.time(), at.date(), 1, 1, QStringLiteral("交报告"), 0,
                           QStringLiteral("File:"), QString(), 0, QStringLiteral("0"), 0, QString());
}

// Makes every later write of pSetup fail, as a read-only or damaged table would.
void RefuseSetupWrites() {
    // Both triggers are needed so that a save fails whether it updates a row or inserts one.
    // Values a test relies on must be stored before this call. A failed QVERIFY here returns from
    // this helper only, not from the test that called it.
    QVERIFY(Execute(QStringLiteral("create trigger refuse_update before update on pSetup "
                                   "begin select raise(abort, 'read-only'); end")) >= 0);
    QVERIFY(Execute(QStringLiteral("create trigger refuse_insert before insert on pSetup "
                                   "begin select raise(abort, 'read-only'); end")) >= 0);
}
} // namespace

class TestStartupChecks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyStoredPasswordPassesAnEmptyBox() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        QVERIFY(!AcceptStartupPassword(QStringLiteral("x")));
        QVERIFY(AcceptStartupPassword(QString()));
        QCOMPARE(GetSetup(QStringLiteral("pw")), QString());
    }

    void plainPasswordIsAcceptedConvertedAndAcceptedAgain() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("pw"), QStringLiteral("Old'Pass")));
        QVERIFY(!AcceptStartupPassword(QStringLiteral("old'pass")));
        // Only an accepted password is converted: a refused one leaves the stored text untouched.
        QCOMPARE(GetSetup(QStringLiteral("pw")), QStringLiteral("Old'Pass"));

        QVERIFY(AcceptStartupPassword(QStringLiteral("Old'Pass")));
        const QString converted = GetSetup(QStringLiteral("pw"));
        QCOMPARE(PasswordFormOf(converted), PasswordForm::Hash);
        QVERIFY(!converted.contains(QLatin1String("Old")));

        // This time the stored hash is checked. A second conversion would draw a new salt and
        // change the text, which the comparison below would show.
        QVERIFY(AcceptStartupPassword(QStringLiteral("Old'Pass")));
        // A hash is not converted again.
        QCOMPARE(GetSetup(QStringLiteral("pw")), converted);
        QVERIFY(!AcceptStartupPassword(QStringLiteral("old'pass")));
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void failedConversionLetsTheUserInAndKeepsThePlainValue() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("pw"), QStringLiteral("plain")));
        RefuseSetupWrites();
        // Acceptance does not depend on the conversion: when the hash can't be saved, the right
        // password still passes and the plain value stays in place for the next start.
        QVERIFY(AcceptStartupPassword(QStringLiteral("plain")));
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QLatin1String("clsSetup")));
        QVERIFY(!services.messageBox.shown.first().contains(QLatin1String("plain")));
        QCOMPARE(GetSetup(QStringLiteral("pw")), QStringLiteral("plain"));
    }

    void storedPasswordIsTheHashForm() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(StoreStartupPassword(QStringLiteral("新密码")));
        QCOMPARE(PasswordFormOf(GetSetup(QStringLiteral("pw"))), PasswordForm::Hash);
        QVERIFY(AcceptStartupPassword(QStringLiteral("新密码")));
        QVERIFY(!AcceptStartupPassword(QString()));
    }

    void forgottenAffairsAtStart_data() {
        QTest::addColumn<QString>("showNoRemind");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QStringList>("expected");
        const QStringList shown = {"LoadHostWindow", "ShowMainWindow"};
        const QStringList affairs = shown + QStringList{"ShowMyAffairs"};
        QTest::newRow("on, missed, Min 0") << "1" << true << "0" << affairs;
        // Min 1 keeps the main window closed unless IsShowNoRemind is 1 and something was missed;
        // the main window then opens as well as My Affairs.
        QTest::newRow("on, missed, Min 1: shown from the tray") << "1" << true << "1" << affairs;
        QTest::newRow("on, nothing missed, Min 0") << "1" << false << "0" << shown;
        QTest::newRow("on, nothing missed, Min 1") << "1" << false << "1" << QStringList{"LoadHostWindow"};
        QTest::newRow("off, missed, Min 0") << "0" << true << "0" << shown;
        QTest::newRow("off, missed, Min 1") << "0" << true << "1" << QStringList{"LoadHostWindow"};
        // A null text leaves the setting unwritten, and the start then behaves as with 0.
        QTest::newRow("not stored, missed") << QString() << true << "1" << QStringList{"LoadHostWindow"};
    }
    void forgottenAffairsAtStart() {
        QFETCH(QString, showNoRemind);
        QFETCH(bool, missed);
        QFETCH(QString, min);
        QFETCH(QStringList, expected);
        TestServices services;
        services.clock.now = kNow;
        services.userSettings.values.insert(QStringLiteral("Min"), min);
        // No start window of the user's choice: My Affairs opens only for what was missed.
        services.userSettings.values.insert(QStringLiteral("TopShow"), QStringLiteral("0"));
        QVERIFY(services.OpenDatabase());
        if (!showNoRemind.isNull())
            QVERIFY(SetSetup(QStringLiteral("IsShowNoRemind"), showNoRemind));
        // One dealt with and one still to come never count; the one an hour ago does.
        const QString done = AddReminder(kNow.addSecs(-7200));
        // With kNow at 14:30, this one stands at 12:30 and the next at 15:30 of the same day; the
        // missed one is at 14:30 the day before.
        QVERIFY(clsRemind().SetIsDoRemind(done, 1));
        AddReminder(kNow.addSecs(3600));
        if (missed)
            AddReminder(kNow.addDays(-1));
        // RunStartup has to begin with no database open and find the settings and reminders
        // written above by itself.
        CloseDatabase();

        QVERIFY(RunStartup());
        QCOMPARE(services.host.calls, expected);
        // The list of today's reminders is global and outlives the test's services, so it is
        // emptied before the next row runs.
        ClearTodayReminds();
    }
};

QTEST_GUILESS_MAIN(TestStartupChecks)
#include "test_startup_checks.moc"
