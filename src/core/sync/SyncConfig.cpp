/*
 * Loads and saves the sync account through QSettings and decides whether a server address is
 * acceptable. Loading and saving must use the same organization, application, group and key names,
 * or a saved value is not found again. Values that are absent become empty text, false or the
 * default interval.
 */
#include "sync/SyncConfig.h"

#include "services/ErrorOut.h"

#include <QSettings>
#include <QUrl>

SyncConfig LoadSyncConfig() {
    QSettings settings(QStringLiteral("Quillon"), QStringLiteral("Quillon"));
    settings.beginGroup(QStringLiteral("Sync"));
    SyncConfig config;
    config.url = settings.value(QStringLiteral("Url")).toString();
    config.user = settings.value(QStringLiteral("User")).toString();
    bool ok = false;
    // Text that is no number clears ok, and zero or a negative number fails the second test.
    // "abc", "0" and "-5" all give 15.
    const int interval = settings.value(QStringLiteral("Interval"), kDefaultSyncInterval).toInt(&ok);
    config.interval = ok && interval > 0 ? interval : kDefaultSyncInterval;
    config.calendarUrl = settings.value(QStringLiteral("CalendarUrl")).toString();
    config.tasksUrl = settings.value(QStringLiteral("TasksUrl")).toString();
    config.addressBookUrl = settings.value(QStringLiteral("AddressBookUrl")).toString();
    config.actionsConfirmed = settings.value(QStringLiteral("ActionsConfirmed")).toBool();
    return config;
}

void SaveSyncConfig(const SyncConfig& config) {
    QSettings settings(QStringLiteral("Quillon"), QStringLiteral("Quillon"));
    settings.beginGroup(QStringLiteral("Sync"));
    settings.setValue(QStringLiteral("Url"), config.url);
    settings.setValue(QStringLiteral("User"), config.user);
    settings.setValue(QStringLiteral("Interval"), config.interval);
    settings.setValue(QStringLiteral("CalendarUrl"), config.calendarUrl);
    settings.setValue(QStringLiteral("TasksUrl"), config.tasksUrl);
    settings.setValue(QStringLiteral("AddressBookUrl"), config.addressBookUrl);
    settings.setValue(QStringLiteral("ActionsConfirmed"), config.actionsConfirmed);
    // Writes the values out now instead of leaving it to Qt's event loop.
    settings.sync();
}

bool CheckSyncAddress(const QString& text, QString* error) {
    const QUrl url(text.trimmed());
    // An address typed without a scheme, such as "example.com", parses as a path and has no host,
    // so it is refused here.
    if (!url.isValid() || url.host().isEmpty()) {
        SetError(error, QStringLiteral("服务器地址“%1”无效。").arg(text.trimmed()));
        return false;
    }
    if (url.scheme() == QLatin1String("https"))
        return true;
    // host() leaves out the port and the brackets around an IPv6 address, which is why the
    // comparison below uses the bare "::1".
    const QString host = url.host();
    if (url.scheme() == QLatin1String("http")) {
        if (host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) ||
            host == QLatin1String("::1"))
            return true;
        SetError(error,
                 QStringLiteral("服务器地址“%1”没有加密：只有本机的服务器可以用 http，其他服务器请用 https。")
                     .arg(text.trimmed()));
        return false;
    }
    SetError(error, QStringLiteral("服务器地址“%1”不是 http 或 https 地址。").arg(text.trimmed()));
    return false;
}
