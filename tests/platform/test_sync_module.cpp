// The program's sync runner loads the network side from its module only when a sync, a discovery or a
// password needs it, and fails each call with the reason when the module is not there. No request leaves
// this machine.
#include "MappedObjects.h"
#include "dav/SyncAccount.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
SyncAccount Account(const QString& url) {
    SyncAccount account;
    account.url = QUrl(url);
    account.user = QStringLiteral("alice");
    return account;
}
} // namespace

class TestSyncModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First: once loaded, the module stays in this process.
    void theNetworkIsLoadedByTheFirstSyncOnly() {
        QVERIFY(!Mapped(QStringLiteral("libQt6Network.so")));
        LazySyncRunner runner(QStringLiteral(SYNC_MODULE_FOLDER));
        QVERIFY(!runner.Loaded());

        // An address the module refuses: loaded, asked, and nothing sent.
        QString error;
        QVERIFY(!runner.Run(Account(QStringLiteral("ftp://example.org/dav/")), nullptr, &error));
        QVERIFY(runner.Loaded());
        QVERIFY(Mapped(QStringLiteral("quillon-sync.so")));
        QVERIFY(Mapped(QStringLiteral("libQt6Network.so")));
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QStringLiteral("同步模块")), qPrintable(error));
        error.clear();
        QVERIFY(!runner.Discover(Account(QStringLiteral("http://example.org/dav/")), &error));
        QVERIFY2(!error.isEmpty() && !error.contains(QStringLiteral("同步模块")), qPrintable(error));
    }

    void aMissingModuleFailsEachCallWithTheReason() {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        LazySyncRunner runner(empty.path());
        const QString path = empty.filePath(QStringLiteral("quillon-sync.so"));
        const QString reason = QStringLiteral("同步模块 %1 无法载入：").arg(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u'^' + QRegularExpression::escape(reason)));

        QString error;
        QVERIFY(!runner.Run(Account(QStringLiteral("https://dav.example.org/")), nullptr, &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        error.clear();
        QVERIFY(!runner.Discover(Account(QStringLiteral("https://dav.example.org/")), &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        error.clear();
        QVERIFY(
            !runner.Password(QStringLiteral("https://dav.example.org/"), QStringLiteral("alice"), &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        error.clear();
        QVERIFY(!runner.SetPassword(QStringLiteral("https://dav.example.org/"), QStringLiteral("alice"),
                                    QStringLiteral("pw"), &error));
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QVERIFY(!runner.Loaded());
    }
};

QTEST_GUILESS_MAIN(TestSyncModule)
#include "test_sync_module.moc"
