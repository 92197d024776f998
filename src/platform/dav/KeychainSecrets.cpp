/*
 * Reads and writes sync passwords in the desktop's password store, one entry for each pair of user
 * and address. Both methods put a job on the stack, set its key and let Wait run it, which turns
 * the asynchronous library into a blocking call. The result is then read from the finished job.
 */
#include "dav/KeychainSecrets.h"

#include "services/ErrorOut.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("Quillon 同步");

QString Key(const QString& url, const QString& user) {
    return user + QLatin1Char('@') + url;
}

// Runs a job to its end on a local event loop.
void Wait(QKeychain::Job& job) {
    // The job is a stack object, so it must not delete itself on finishing; its error and text are
    // also read after the loop has ended.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

std::optional<QString> KeychainSecrets::Password(const QString& url, const QString& user, QString* error) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(Key(url, user));
    Wait(job);
    // A missing entry is no failure: it gives an empty string, while nullopt means that the store
    // could not be read.
    if (job.error() == QKeychain::EntryNotFound)
        return QString();
    if (job.error() != QKeychain::NoError) {
        SetError(
            error,
            QStringLiteral("无法从桌面的密码库（Secret Service）读取同步密码：%1").arg(job.errorString()));
        return std::nullopt;
    }
    return job.textData();
}

bool KeychainSecrets::SetPassword(const QString& url, const QString& user, const QString& password,
                                  QString* error) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(Key(url, user));
    job.setTextData(password);
    Wait(job);
    if (job.error() != QKeychain::NoError) {
        SetError(
            error,
            QStringLiteral("无法把同步密码存入桌面的密码库（Secret Service）：%1").arg(job.errorString()));
        return false;
    }
    return true;
}
