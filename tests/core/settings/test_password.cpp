/*
 * Pins down the text form of stored passwords and which typed text each form lets pass. A stored
 * value may be empty, plain text, a well-formed hash or a broken hash. Plain text is compared as
 * it stands, a hash by digesting the typed text with the salt held inside the stored value, and a
 * broken hash passes nothing. PasswordFormOf and CheckPassword have to agree on which form a value
 * has.
 */
#include "settings/Password.h"

#include <QRegularExpression>
#include <QtTest>

class TestPassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hashHasTheMarkerSaltAndDigest() {
        const QString hashed = MakePasswordHash(QStringLiteral("secret"));
        // Sixteen bytes of salt and thirty-two of digest, each byte as two lower-case hex digits,
        // after a marker that ends in a dollar sign.
        static const QRegularExpression shape(QStringLiteral("^sha256\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
        QVERIFY2(shape.match(hashed).hasMatch(), qPrintable(hashed));
        QVERIFY(!hashed.contains(QLatin1String("secret")));
        QCOMPARE(PasswordFormOf(hashed), PasswordForm::Hash);
    }

    void twoHashesOfOnePasswordDifferAndBothCheck() {
        const QString first = MakePasswordHash(QStringLiteral("开门 it's"));
        const QString second = MakePasswordHash(QStringLiteral("开门 it's"));
        // The salt differs from call to call, so two hashes can't be compared as text; a check has
        // to digest again with the salt of the stored value.
        QVERIFY(first != second);
        QVERIFY(CheckPassword(QStringLiteral("开门 it's"), first));
        QVERIFY(CheckPassword(QStringLiteral("开门 it's"), second));
    }

    void hashIsOfTheSaltThenTheUtf8Bytes() {
        // Worked by hand: the digest of the salt's bytes followed by the password's UTF-8 bytes.
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        // Two characters give six UTF-8 bytes, so 22 bytes are digested here; the four bytes of
        // UTF-16 would give another digest and the check below would fail.
        const QByteArray digest =
            QCryptographicHash::hash(salt + QStringLiteral("密码").toUtf8(), QCryptographicHash::Sha256);
        const QString stored = QStringLiteral("sha256$") + QString::fromLatin1(salt.toHex()) +
                               QLatin1Char('$') + QString::fromLatin1(digest.toHex());
        QVERIFY(CheckPassword(QStringLiteral("密码"), stored));
        QVERIFY(!CheckPassword(QStringLiteral("密"), stored));
    }

    void check_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        const QString hashed = MakePasswordHash(QStringLiteral("Secret"));
        // An empty stored value means no password: only empty typed text matches it.
        QTest::newRow("empty stored, empty typed") << QString() << QString() << true;
        QTest::newRow("empty stored, text typed") << QString() << QStringLiteral("x") << false;
        QTest::newRow("hash, right") << hashed << QStringLiteral("Secret") << true;
        QTest::newRow("hash, other case") << hashed << QStringLiteral("secret") << false;
        QTest::newRow("hash, empty typed") << hashed << QString() << false;
        QTest::newRow("hash, the stored text typed") << hashed << hashed << false;
        QTest::newRow("plain, right") << QStringLiteral("Secret") << QStringLiteral("Secret") << true;
        QTest::newRow("plain, other case") << QStringLiteral("Secret") << QStringLiteral("SECRET") << false;
        QTest::newRow("plain, trailing blank")
            << QStringLiteral("Secret") << QStringLiteral("Secret ") << false;
        QTest::newRow("plain, apostrophe") << QStringLiteral("it's") << QStringLiteral("it's") << true;
        // The marker needs its dollar sign, so text that merely starts with sha256 is still a
        // plain password.
        QTest::newRow("plain that mentions sha256")
            << QStringLiteral("sha256 is my password") << QStringLiteral("sha256 is my password") << true;
    }
    void check() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QCOMPARE(CheckPassword(typed, stored), passes);
    }

    void brokenHashNeverPasses_data() {
        QTest::addColumn<QString>("stored");
        const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
        const QString digest(64, QLatin1Char('a'));
        QTest::newRow("marker only") << QStringLiteral("sha256$");
        QTest::newRow("no digest") << QStringLiteral("sha256$") + salt;
        QTest::newRow("empty digest") << QStringLiteral("sha256$") + salt + QLatin1Char('$');
        QTest::newRow("short salt") << QStringLiteral("sha256$0011$") + digest;
        QTest::newRow("odd salt") << QStringLiteral("sha256$") + salt + QLatin1Char('0') + QLatin1Char('$') +
                                         digest;
        // QByteArray::fromHex skips characters that are not hex, so a bad digit has to be found in
        // the text; decoding alone would not report it.
        QTest::newRow("bad hex in salt")
            << QStringLiteral("sha256$zz112233445566778899aabbccddeeff$") + digest;
        QTest::newRow("bad hex in digest")
            << QStringLiteral("sha256$") + salt + QLatin1Char('$') + digest.left(63) + QLatin1Char('g');
        QTest::newRow("upper-case hex")
            << QStringLiteral("sha256$") + salt.toUpper() + QLatin1Char('$') + digest;
        // 62 digits here and 66 in the next row are whole bytes, 31 and 33, so only the fixed
        // length of a SHA-256 digest rules them out.
        QTest::newRow("short digest")
            << QStringLiteral("sha256$") + salt + QLatin1Char('$') + digest.left(62);
        QTest::newRow("long digest") << QStringLiteral("sha256$") + salt + QLatin1Char('$') + digest + "aa";
        QTest::newRow("third part") << QStringLiteral("sha256$") + salt + QLatin1Char('$') + digest + "$x";
    }
    void brokenHashNeverPasses() {
        QFETCH(QString, stored);
        QCOMPARE(PasswordFormOf(stored), PasswordForm::BrokenHash);
        // A broken hash must not fall back to plain comparison: typing the stored text itself
        // would then match.
        QVERIFY(!CheckPassword(stored, stored));
        QVERIFY(!CheckPassword(QString(), stored));
        QVERIFY(!CheckPassword(QStringLiteral("x"), stored));
    }

    void valueStoredByEarlierVersionsStillChecks() {
        // Made by OpenSSL, as earlier versions stored it: stored passwords keep working.
        const QString stored =
            QStringLiteral("sha256$3f9a0c51d2e87b64a1c05e92f7d3b8e6$"
                           "b1eb6e475cd443aa8a9d93884d2c06595528a62cafa04fc15baa5670dd664503");
        QCOMPARE(PasswordFormOf(stored), PasswordForm::Hash);
        QVERIFY(CheckPassword(QStringLiteral("开门 it's"), stored));
        // Only the apostrophe differs: U+2019 takes three UTF-8 bytes where the ASCII one takes
        // one.
        QVERIFY(!CheckPassword(QStringLiteral("开门 it’s"), stored));
    }

    void longerSaltIsStillTheHashForm() {
        const QByteArray salt(32, '\x5a');
        const QByteArray digest = QCryptographicHash::hash(salt + "pw", QCryptographicHash::Sha256);
        const QString stored = QStringLiteral("sha256$") + QString::fromLatin1(salt.toHex()) +
                               QLatin1Char('$') + QString::fromLatin1(digest.toHex());
        // The salt is 64 hex digits here against the 32 that MakePasswordHash writes: a longer
        // salt is accepted, while 4 or 33 digits count as broken.
        QCOMPARE(PasswordFormOf(stored), PasswordForm::Hash);
        QVERIFY(CheckPassword(QStringLiteral("pw"), stored));
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "test_password.moc"
