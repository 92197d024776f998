/*
 * Drives the sync page of the settings dialog with synthetic key and mouse events, then checks
 * what reached the fake sync runner, the fake password store, the message box and the settings
 * file. A test builds its own World, adjusts the fakes, calls Open, and from then on types and
 * clicks by object name. Stored reads the settings back through a QSettings of its own, so the
 * checks see what was written and not what the widgets hold. Settings outlive a World, which is
 * why its constructor writes the defaults first.
 */
#include "Fakes.h"
#include "FakesControls.h"
#include "FakesSync.h"

#include "settings/frmSetup.h"
#include "sync/SyncConfig.h"
#include "sync/SyncScheduler.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {
// Fakes, a database, a fake server and password store, and the settings dialog on its " 同步 " page.
struct World {
    // Declaration order matters: the guards take the addresses of the fakes declared above them,
    // and destruction in reverse order removes the guards while the fakes still exist.
    TestServices services;
    FakeSyncRunner runner;
    FakeSyncSecrets secrets;
    ServiceGuard<ISyncRunner> runnerGuard{&runner};
    ServiceGuard<ISyncSecrets> secretsGuard{&secrets};
    QPointer<frmSetup> window;

    World() {
        if (!services.OpenDatabase())
            qFatal("no database");
        // Overwrites what an earlier test saved. Reload has to come after the save, so that the
        // scheduler starts from these defaults as well.
        SaveSyncConfig(SyncConfig());
        AppSyncScheduler().Reload();
    }
    // The dialog is deleted in the destructor's body, before any member goes, so its own
    // destructor still finds the fakes in place. If it was destroyed earlier the QPointer is null
    // and the delete does nothing.
    ~World() { delete window.data(); }
    void Open() {
        window = new frmSetup;
        window->ShowMe();
        QApplication::setActiveWindow(window);
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the settings dialog did not become active");
        QTabBar* tabs = Find<QTabWidget>("tabSetup")->tabBar();
        // Index 3 is the fourth tab. The number depends on the tab order, and the first test
        // checks that the click really lands on pageSync.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    }
    // Aborts the run when the name or type does not match, so callers may use the result without a
    // null check.
    template <class T> T* Find(const char* name) const {
        T* control = window->findChild<T*>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    void Type(const char* box, const QString& text) const {
        auto* control = Find<QLineEdit>(box);
        control->setFocus();
        // Ctrl+A selects the present text, so the keys that follow replace it. Without it they
        // would be added to a prefilled value.
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, text);
    }
    void Click(const char* button) const { QTest::mouseClick(Find<QWidget>(button), Qt::LeftButton); }
};

// A missing key also comes back as an empty string, so a comparison with QString() means "absent
// or empty".
QString Stored(const QString& key) {
    return QSettings(QStringLiteral("Quillon"), QStringLiteral("Quillon"))
        .value(QStringLiteral("Sync/") + key)
        .toString();
}
} // namespace

class TestSyncPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QString error;
        QVERIFY2(RegisterOrvButtonForTest(&error), qPrintable(error));
    }

    void theFieldsHaveLabelsAndTheDefaultInterval() {
        World world;
        world.Open();
        QCOMPARE(world.Find<QTabWidget>("tabSetup")->currentWidget(), world.Find<QWidget>("pageSync"));
        // A field counts as labelled when some label in the dialog has it as its buddy. The
        // field's name is the failure message, which shows which of the seven has none.
        for (const char* name : {"txtSyncUrl", "txtSyncUser", "txtSyncPassword", "cboSyncCalendar",
                                 "cboSyncTasks", "cboSyncAddressBook", "txtSyncInterval"}) {
            QWidget* field = world.Find<QWidget>(name);
            bool labelled = false;
            for (QLabel* label : world.window->findChildren<QLabel*>())
                labelled = labelled || label->buddy() == field;
            QVERIFY2(labelled, name);
        }
        QCOMPARE(world.Find<QSpinBox>("txtSyncInterval")->value(), 15);
        QCOMPARE(world.Find<QLineEdit>("txtSyncPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(world.Find<QPushButton>("cmdSyncNow")->text(), QStringLiteral("立即同步"));
    }

    void discoveryFillsTheChoicesAndOkSavesThem() {
        World world;
        // The first flag puts a collection among the calendars, the second among the task lists,
        // the third among the address books. 个人 has the first two and so appears in both combo
        // boxes.
        world.runner.collections = {
            {QStringLiteral("/alice/cal/"), QStringLiteral("个人"), true, true, false},
            {QStringLiteral("/alice/todo/"), QStringLiteral("待办"), false, true, false},
            {QStringLiteral("/alice/book/"), QStringLiteral("联系人"), false, false, true},
        };
        world.Open();
        world.Type("txtSyncUrl", QStringLiteral("https://dav.example.org/"));
        world.Type("txtSyncUser", QStringLiteral("alice"));
        world.Type("txtSyncPassword", QStringLiteral("s3cret"));
        world.Click("cmdSyncDiscover");
        QCOMPARE(world.runner.runs.size(), 1);
        // OK has not been clicked yet, so discovery must use the password as it stands in the box.
        QCOMPARE(world.runner.runs.first().password, QStringLiteral("s3cret"));
        QCOMPARE(world.Find<QLabel>("lblSyncStatus")->text(), QStringLiteral("找到 2 个日历、1 个通讯录。"));
        auto* calendars = world.Find<QComboBox>("cboSyncCalendar");
        auto* tasks = world.Find<QComboBox>("cboSyncTasks");
        QCOMPARE(calendars->count(), 2); // automatic, 个人
        QCOMPARE(tasks->count(), 3);     // automatic, 个人, 待办
        calendars->setFocus();
        // One step down from the automatic entry at index 0 reaches 个人; End in the tasks box
        // reaches its last entry, 待办.
        QTest::keyClick(calendars, Qt::Key_Down);
        tasks->setFocus();
        QTest::keyClick(tasks, Qt::Key_End);
        auto* interval = world.Find<QSpinBox>("txtSyncInterval");
        interval->setFocus();
        // One step up from the default 15 gives the 16 expected below.
        QTest::keyClick(interval, Qt::Key_Up);
        world.Click("cmdOK");

        QCOMPARE(Stored(QStringLiteral("Url")), QStringLiteral("https://dav.example.org/"));
        QCOMPARE(Stored(QStringLiteral("User")), QStringLiteral("alice"));
        QCOMPARE(Stored(QStringLiteral("Interval")), QStringLiteral("16"));
        QCOMPARE(Stored(QStringLiteral("CalendarUrl")), QStringLiteral("/alice/cal/"));
        QCOMPARE(Stored(QStringLiteral("TasksUrl")), QStringLiteral("/alice/todo/"));
        // The address book box was left on its automatic entry, which is stored as an empty
        // string.
        QCOMPARE(Stored(QStringLiteral("AddressBookUrl")), QString());
        // The password is in the Secret Service and nowhere in the settings file.
        QCOMPARE(world.secrets.passwords.value(QStringLiteral("alice@https://dav.example.org/")),
                 QStringLiteral("s3cret"));
        // Only key names are joined and searched; leaving out the first letter matches both
        // "Password" and "password".
        QVERIFY(!QSettings(QStringLiteral("Quillon"), QStringLiteral("Quillon"))
                     .allKeys()
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral("assword")));
    }

    void plainHttpToAnotherComputerIsRefused() {
        World world;
        world.Open();
        world.Type("txtSyncUrl", QStringLiteral("http://dav.example.org/"));
        world.Click("cmdOK");
        // The refusal leaves the dialog open and the stored address as World wrote it, empty.
        QVERIFY(world.window->isVisible());
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().contains(QStringLiteral("https")));
        QCOMPARE(Stored(QStringLiteral("Url")), QString());
    }

    void syncNowRunsOneSyncAndShowsTheResult() {
        World world;
        world.runner.result.summary.uploaded = 3;
        world.Open();
        // Plain http is accepted for the loopback address, unlike the remote host in the test
        // above.
        world.Type("txtSyncUrl", QStringLiteral("http://127.0.0.1:5232/"));
        world.Click("cmdSyncNow");
        QCOMPARE(world.runner.runs.size(), 1);
        QVERIFY2(world.Find<QLabel>("lblSyncStatus")
                     ->text()
                     .contains(QStringLiteral("上传 3，下载 0，删除 0，冲突 0")),
                 qPrintable(world.Find<QLabel>("lblSyncStatus")->text()));
        world.runner.fail = true;
        world.Click("cmdSyncNow");
        QVERIFY(world.Find<QLabel>("lblSyncStatus")->text().contains(QStringLiteral("Connection refused")));
    }

    void withoutASecretServiceThePasswordServesThisRun() {
        World world;
        // With the store unavailable, OK still goes through but shows one message that the
        // password serves this run.
        world.secrets.available = false;
        world.Open();
        world.Type("txtSyncUrl", QStringLiteral("https://dav.example.org/"));
        world.Type("txtSyncUser", QStringLiteral("alice"));
        world.Type("txtSyncPassword", QStringLiteral("typed"));
        world.Click("cmdOK");
        QCOMPARE(world.services.messageBox.shown.size(), 1);
        QVERIFY(world.services.messageBox.shown.first().contains(QStringLiteral("本次运行")));
        // Syncing through the scheduler and not the dialog's button shows that the typed password
        // is held beyond the dialog's text box.
        QVERIFY(AppSyncScheduler().SyncNow(QDateTime(QDate(2030, 1, 1), QTime(8, 0))));
        QCOMPARE(world.runner.runs.last().password, QStringLiteral("typed"));
    }
};

QTEST_MAIN(TestSyncPage)
#include "test_syncpage.moc"
