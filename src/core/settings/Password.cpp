#include "settings/Password.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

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
    if (saltHex.size() < 2 * kSaltBytes || saltHex.size() % 2 != 0 || digestHex.size() != 2 * kDigestBytes ||
        !IsLowerHex(saltHex) || !IsLowerHex(digestHex))
        return false;
    *salt = QByteArray::fromHex(saltHex.toLatin1());
    *digest = QByteArray::fromHex(digestHex.toLatin1());
    return true;
}

// SHA-256 of the salt followed by the password's UTF-8 bytes; empty when the digest cannot be made.
QByteArray Digest(const QByteArray& salt, const QString& password) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context)
        return {};
    const QByteArray text = password.toUtf8();
    QByteArray digest(kDigestBytes, '\0');
    unsigned int length = 0;
    if (EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), salt.constData(), size_t(salt.size())) != 1 ||
        EVP_DigestUpdate(context.get(), text.constData(), size_t(text.size())) != 1 ||
        EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 ||
        length != kDigestBytes)
        return {};
    return digest;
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
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return QString();
    const QByteArray digest = Digest(salt, password);
    if (digest.isEmpty())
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
    const QByteArray actual = Digest(salt, typed);
    return actual.size() == kDigestBytes &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), kDigestBytes) == 0;
}
