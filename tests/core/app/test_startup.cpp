#include "Fakes.h"

#include "app/mdMain.h"
#include "store/Database.h"
#include "store/Setup.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// A host whose window closing calls QuitApp again, as closing the hidden host window does.
class ReenteringHost final : public IAppHost {
public:
    QStringList calls;
    bool AskPassword() override { return true; }
    void LoadHostWindow() override {}
    bool TrayAvailable() const override { return true; }
    void ShowMainWindow() override {}
    void ShowMyAffairs(const QDate&) override {}
    void ShowScheduleGrid(const QDate&) override {}
    void RemoveTrayIcon() override { calls.append(QStringLiteral("RemoveTrayIcon")); }
    void SetTrayTip(const QString&) override {}
    void CloseAllWindows() override {
        calls.append(QStringLiteral("CloseAllWindows"));
        QuitApp();
    }
    void ExitProcess(int) override {
        calls.append(QStringLiteral("ExitProcess"));
        exited = true;
    }
    bool ExitRequested() const override { return exited; }
    bool exited = false;
};
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startupOrder_data() {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("topShow");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QStringList>("expected");
        const QStringList shown = {"LoadHostWindow", "ShowMainWindow"};
        QTest::newRow("defaults") << QString() << QString() << true << shown;
        QTest::newRow("TopShow 0") << "0"
                                   << "0" << true << shown;
        QTest::newRow("TopShow 1") << "0"
                                   << "1" << true << (shown + QStringList{"ShowMyAffairs"});
        QTest::newRow("TopShow 2") << "0"
                                   << "2" << true << (shown + QStringList{"ShowScheduleGrid"});
        QTest::newRow("TopShow 3") << "0"
                                   << "3" << true << (shown + QStringList{"ShowMyAffairs"});
        QTest::newRow("TopShow other") << "0"
                                       << "9" << true << (shown + QStringList{"ShowMyAffairs"});
        QTest::newRow("Min 1: tray only") << "1"
                                          << "2" << true << QStringList{"LoadHostWindow"};
        QTest::newRow("Min 1 without a tray") << "1"
                                              << "2" << false << (shown + QStringList{"ShowScheduleGrid"});
        QTest::newRow("Min 2 shows") << "2"
                                     << "0" << true << shown;
    }
    void startupOrder() {
        QFETCH(QString, min);
        QFETCH(QString, topShow);
        QFETCH(bool, tray);
        QFETCH(QStringList, expected);
        TestServices services;
        if (!min.isNull())
            services.userSettings.values.insert(QStringLiteral("Min"), min);
        if (!topShow.isNull())
            services.userSettings.values.insert(QStringLiteral("TopShow"), topShow);
        services.host.trayAvailable = tray;

        QVERIFY(RunStartup());
        QCOMPARE(services.host.calls, expected);
        QVERIFY(gConn().isOpen());
        QVERIFY(services.messageBox.shown.isEmpty());
    }

    void passwordPromptComesBeforeEverythingElse() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1")));
        CloseDatabase();

        services.host.passwordPassed = false;
        QVERIFY(!RunStartup());
        QCOMPARE(services.host.calls, QStringList{"AskPassword"});

        services.host.calls.clear();
        services.host.passwordPassed = true;
        QVERIFY(RunStartup());
        QCOMPARE(services.host.calls, (QStringList{"AskPassword", "LoadHostWindow", "ShowMainWindow"}));
    }

    void passwordIsAskedOnlyForExactlyOne() {
        TestServices services;
        QVERIFY(services.OpenDatabase());
        QVERIFY(SetSetup(QStringLiteral("IsSetupPassword"), QStringLiteral("1 ")));
        CloseDatabase();
        QVERIFY(RunStartup());
        QVERIFY(!services.host.calls.contains(QStringLiteral("AskPassword")));
    }

    void startupMakesAnOpenFolderAndDatabasePrivate() {
        TestServices services;
        const QString data = services.folder.Path() + QStringLiteral("/data");
        QVERIFY(QDir().mkpath(data));
        QFile file(data + QStringLiteral("/dat.db"));
        QVERIFY(file.open(QIODevice::WriteOnly)); // an empty file is an empty database
        file.close();
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(services.folder.Path(), open));
        QVERIFY(QFile::setPermissions(data, open));
        QVERIFY(QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ReadGroup | QFile::ReadOther));

        QVERIFY(RunStartup());
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                            QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(services.folder.Path()) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(data) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(file.fileName()) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(file.fileName()) & QFile::WriteOwner);
    }

    void databaseThatCannotOpenShowsMessageAndQuits() {
        TestServices services;
        QVERIFY(QDir().mkpath(services.folder.Path() + QStringLiteral("/data")));
        QFile file(services.folder.Path() + QStringLiteral("/data/dat.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        QVERIFY(!RunStartup());
        QCOMPARE(services.messageBox.shown.size(), 1);
        QVERIFY(services.messageBox.shown.first().contains(QLatin1String("dat.db")));
        QCOMPARE(services.host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess(0)"}));
    }

    void setupFlagsLoadWithDefaultsAndLeadingNumbers() {
        TestServices services;
        QVERIFY(RunStartup());
        QCOMPARE(gBeepTime, qint16(1));
        QCOMPARE(gBeepStartTime, qint16(8));
        QCOMPARE(gBeepEndTime, qint16(18));
        QCOMPARE(gCloseAuto, qint16(0));
        QCOMPARE(gIsUpForm, qint16(0));

        services.userSettings.values = {
            {"BeepTime", "0"}, {"BeepStartTime", "abc"}, {"BeepEndTime", "12abc"}, {"CloseAuto", "1"}};
        QVERIFY(SetSetup(QStringLiteral("IsUpForm"), QStringLiteral("1")));
        LoadSetupFlags();
        QCOMPARE(gBeepTime, qint16(0));
        QCOMPARE(gBeepStartTime, qint16(0));
        QCOMPARE(gBeepEndTime, qint16(12));
        QCOMPARE(gCloseAuto, qint16(1));
        QCOMPARE(gIsUpForm, qint16(1));
    }

    void quitAppClosesEachWindowOnceWhenReentered() {
        TestServices services;
        ReenteringHost host;
        ServiceGuard<IAppHost> guard(&host);
        QuitApp();
        QCOMPARE(host.calls, (QStringList{"RemoveTrayIcon", "CloseAllWindows", "ExitProcess"}));
        // A later quit (the event loop ending) finds nothing left to close.
        QuitApp();
        QCOMPARE(host.calls.size(), 3);
    }

    void autoRunGoesThroughTheService() {
        TestServices services;
        QVERIFY(!IsAutoRun());
        QVERIFY(SetAutoRun(true));
        QVERIFY(IsAutoRun());
        QVERIFY(SetAutoRun(false));
        QVERIFY(!IsAutoRun());
        services.autoStart.failWith = QStringLiteral("磁盘已满");
        QVERIFY(!SetAutoRun(true));
        QCOMPARE(services.messageBox.shown, QStringList{QStringLiteral("磁盘已满")});
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
