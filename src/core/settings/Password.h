#pragma once

#include <QString>

// The start-up password as stored under the pSetup key "pw". Three forms:
//   empty            no password: only an empty typed text passes;
//   hash form        "sha256$<salt hex>$<digest hex>": a random salt of at least 16 bytes and the SHA-256
//                    digest of the salt followed by the password's UTF-8 bytes, both in lower-case hex;
//   plain form       any other value, as older databases hold it: compared exactly, case-sensitively.
// A value that begins with "sha256$" but is not exactly the hash form's shape is a damaged hash: it never
// passes, whatever is typed.
enum class PasswordForm { Empty, Hash, BrokenHash, Plain };

PasswordForm PasswordFormOf(const QString& stored);

// The hash form of `password` with a new random salt; the empty text when it could not be made,
// which a caller must never store as the password.
QString MakePasswordHash(const QString& password);

// Checks the typed text against the stored value by its form; digests are compared in constant time.
bool CheckPassword(const QString& typed, const QString& stored);
