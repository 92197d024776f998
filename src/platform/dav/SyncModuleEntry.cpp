// The sync module's entry point: HTTP through Qt Network and the Secret Service, made when a sync first
// needs them.
#include "dav/KeychainSecrets.h"
#include "dav/QtDavClient.h"
#include "dav/SyncModule.h"

namespace {
class QtSyncModule final : public ISyncModule {
public:
    bool CheckAddress(const QUrl& url, QString* error) override {
        return QtDavClient::CheckAddress(url, error);
    }
    std::unique_ptr<IDavServer> NewServer(const QUrl& url, const QString& user,
                                          const QString& password) override {
        return std::make_unique<QtDavClient>(url, user, password);
    }
    ISyncSecrets& Secrets() override { return secrets_; }

private:
    KeychainSecrets secrets_;
};
} // namespace

extern "C" Q_DECL_EXPORT ISyncModule* QuillonNewSyncModule() {
    return new QtSyncModule;
}
