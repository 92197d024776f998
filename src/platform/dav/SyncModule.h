#pragma once

#include "dav/DavServer.h"
#include "sync/SyncConfig.h"

#include <QString>
#include <QUrl>

#include <memory>

// Sync's network side (Qt Network with its TLS and Kerberos chain, and the Secret Service through
// QtKeychain) lives in a module of its own, loaded when a sync runs or its password is read or kept, so
// that a start without sync maps none of it. The module gives this.
class ISyncModule {
public:
    virtual ~ISyncModule() = default;
    // Whether the server's address may be used, with the reason when not.
    virtual bool CheckAddress(const QUrl& url, QString* error) = 0;
    // A client for that server, with that user and password.
    virtual std::unique_ptr<IDavServer> NewServer(const QUrl& url, const QString& user,
                                                  const QString& password) = 0;
    // The desktop's Secret Service.
    virtual ISyncSecrets& Secrets() = 0;
};

// The module's one entry point, by this name, unmangled: a new module object, owned by the caller.
using SyncModuleEntry = ISyncModule* (*)();
inline constexpr char kSyncModuleEntry[] = "QuillonNewSyncModule";
// The module's file name.
inline const QString kSyncModuleFile = QStringLiteral("quillon-sync.so");
