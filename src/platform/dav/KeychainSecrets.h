#pragma once

#include "sync/SyncConfig.h"

// The desktop's Secret Service through QtKeychain, without a fallback to a plain file: without a Secret
// Service the password is kept nowhere and the caller asks for it.
class KeychainSecrets final : public ISyncSecrets {
public:
    std::optional<QString> Password(const QString& url, const QString& user, QString* error) override;
    bool SetPassword(const QString& url, const QString& user, const QString& password,
                     QString* error) override;
};
