#include "settings/Password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cstdint>

namespace {
const QLatin1String kMarker("sha256$");
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

bool IsLowerHex(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

// The salt and digest of a value in the exact hash shape; false for anything else.
bool SplitHash(const QString& stored, QByteArray* salt, QByteArray* digest) {
    if (!stored.startsWith(kMarker))
        return false;
    const QStringView rest = QStringView(stored).mid(kMarker.size());
    const qsizetype separator = rest.indexOf(QLatin1Char('$'));
    if (separator < 0)
        return false;
    const QStringView saltHex = rest.left(separator);
    const QStringView digestHex = rest.mid(separator + 1);
    if (saltHex.size() < qsizetype{2} * kSaltBytes || saltHex.size() % 2 != 0 ||
        digestHex.size() != qsizetype{2} * kDigestBytes || !IsLowerHex(saltHex) || !IsLowerHex(digestHex))
        return false;
    *salt = QByteArray::fromHex(saltHex.toLatin1());
    *digest = QByteArray::fromHex(digestHex.toLatin1());
    return true;
}

// SHA-256 of the salt followed by the password's UTF-8 bytes. Qt Core's own hash, so that checking a
// password at start-up loads no cryptography library.
QByteArray Digest(const QByteArray& salt, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// Whether two digests of kDigestBytes are equal, in a time that does not depend on where they differ.
bool SameDigest(const QByteArray& a, const QByteArray& b) {
    if (a.size() != kDigestBytes || b.size() != kDigestBytes)
        return false;
    std::uint8_t difference = 0;
    for (int i = 0; i < kDigestBytes; ++i)
        difference |= std::uint8_t(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

PasswordForm PasswordFormOf(const QString& stored) {
    if (stored.isEmpty())
        return PasswordForm::Empty;
    QByteArray salt;
    QByteArray digest;
    if (SplitHash(stored, &salt, &digest))
        return PasswordForm::Hash;
    return stored.startsWith(kMarker) ? PasswordForm::BrokenHash : PasswordForm::Plain;
}

QString MakePasswordHash(const QString& password) {
    // The system's random source (getrandom), as the salt of a stored secret needs.
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    const QByteArray digest = Digest(salt, password);
    if (digest.size() != kDigestBytes)
        return QString();
    return kMarker + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(digest.toHex());
}

bool CheckPassword(const QString& typed, const QString& stored) {
    switch (PasswordFormOf(stored)) {
    case PasswordForm::Empty:
        return typed.isEmpty();
    case PasswordForm::Plain:
        return typed == stored;
    case PasswordForm::BrokenHash:
        return false;
    case PasswordForm::Hash:
        break;
    }
    QByteArray salt;
    QByteArray expected;
    if (!SplitHash(stored, &salt, &expected))
        return false;
    return SameDigest(Digest(salt, typed), expected);
}
